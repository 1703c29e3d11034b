// "Local.txt": the translation table loaded, every constant localised, and texts that it
// lacks looked up (which appends them to the file).
#include "FuzzSupport.h"
#include "core/DString.h"
#include "core/LocalizedString.h"

namespace {

CLocalizedString g_Play("Play");
CLocalizedString g_Back("Back", "menu button");
CLocalizedString g_TwoLines("Line one\ntwo");

void WriteSeeds(const std::string& folder) {
  fuzz::WriteFile("Local.txt", "");
  LocalizationTable.Load("Local.txt", false);
  for (const char* text : {"Play", "Quit", "Line one\ntwo"}) {
    DString string(text);
    LocalizationTable.Lookup(string, text[0] == 'Q' ? "menu button" : nullptr, 0);
  }
  fuzz::WriteSeed(folder, "appended.txt", fuzz::ReadFile("Local.txt"));
  fuzz::WriteSeed(folder, "translated.txt",
                  "ENGLISH: Play[END]\r\nLOCALIZED: Jouer[END] anything\r\n\r\n\r\n"
                  "english: Back[END] (menu button)\r\nLOCALIZED: Retour[END]\r\n\r\n"
                  "ENGLISH: Line one\r\ntwo[END]\r\nLOCALIZED: Ligne un\r\ndeux[END]\r\n");
  LocalizationTable.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile("Local.txt", data, size);
  fuzz::Run([&] {
    // Loading localises every constant of the program already.
    if (LocalizationTable.Load("Local.txt", (size & 1) != 0)) {
      DString missing("Not in the table");
      LocalizationTable.Lookup(missing, "fuzz", 0);
      DString play("Play");
      LocalizationTable.Lookup(play, nullptr, 0);
    }
  });
  fuzz::Run([] { LocalizationTable.Clear(); });
  return 0;
}
