// The audio objects of "Audio.txt": the tuning data and the props name these rather than the
// bare sounds where a sound heard again and again wants some life (a pitch that wanders, a
// rising series, a pick from variants) or another level.
#include <string>
#include <vector>

#include "ContentKit.h"
#include "platform/sound/AudioObjects.h"

namespace content {

namespace {

struct SAudioPlan {
  const char* m_Name;
  const char* m_Class;
  std::vector<std::pair<const char*, std::string>> m_Properties;
  std::vector<const char*> m_Set;  // for the sets: the audio they choose from
};

// Variants first: the sets name them.
const SAudioPlan kAudio[] = {
    // The click of every shape put down, a little higher or lower each time.
    {"Game/Shape Placed Varied",
     "CAudioRandomFrequency",
     {{"Audio", "Game/Shape Placed"},
      {"Lower Pitch Ratio Limit", "0.93"},
      {"Higher Pitch Ratio Limit", "1.07"}}},
    // The pieces of a power build rise in pitch, one after the other.
    {"Game/Piece Made 2", "CAudioAdjustFrequency", {{"Audio", "Game/Piece Made"}, {"Pitch Ratio", "1.1225"}}},
    {"Game/Piece Made 3", "CAudioAdjustFrequency", {{"Audio", "Game/Piece Made"}, {"Pitch Ratio", "1.2599"}}},
    {"Game/Piece Made Rising",
     "CAudioSeriesFromSet",
     {},
     {"Game/Piece Made", "Game/Piece Made 2", "Game/Piece Made 3"}},
    // A worm's bites: three kinds, never the same twice running.
    {"Worms/Munch Low", "CAudioAdjustFrequency", {{"Audio", "Worms/Munch"}, {"Pitch Ratio", "0.84"}}},
    {"Worms/Munch High", "CAudioAdjustFrequency", {{"Audio", "Worms/Munch"}, {"Pitch Ratio", "1.19"}}},
    {"Worms/Munching", "CAudioShuffledFromSet", {}, {"Worms/Munch", "Worms/Munch Low", "Worms/Munch High"}},
    // Breaking pieces and squashed worms, each at a volume of its own.
    {"Game/Piece Broken Soft",
     "CAudioRandomVolume",
     {{"Audio", "Game/Piece Broken"},
      {"Lower Volume Ratio Limit", "0.6"},
      {"Higher Volume Ratio Limit", "1.0"}}},
    {"Worms/Squish Deep", "CAudioAdjustFrequency", {{"Audio", "Worms/Squish"}, {"Pitch Ratio", "0.8"}}},
    {"Worms/Squished", "CAudioRandomFromSet", {}, {"Worms/Squish", "Worms/Squish Deep"}},
    // The menus' buttons click under the music, not over it.
    {"UI/Button Click", "CAudioAdjustVolume", {{"Audio", "UI/Button Switch"}, {"Volume", "0.6"}}},
};

}  // namespace

void WriteAudioFiles() {
  std::string text;
  for (const SAudioPlan& plan : kAudio) {
    text += std::string("Name=") + plan.m_Name + "\r\n" + plan.m_Class + "\r\n{\r\n";
    for (const auto& [property, value] : plan.m_Properties)
      text += std::string("\t") + property + "=" + value + "\r\n";
    if (!plan.m_Set.empty()) {
      text += "\tAudio Set=Array\r\n\t{\r\n\t\tItem Count=" + std::to_string(plan.m_Set.size()) + "\r\n";
      for (const char* audio : plan.m_Set) text += std::string("\t\tAudio=") + audio + "\r\n";
      text += "\t}\r\n";
    }
    text += "}\r\n";
  }
  WriteBytes("Audio.txt", text);
}

void CheckAudioObjects() {
  CAudioList& list = GetAudioList();
  for (const SAudioPlan& plan : kAudio) {
    const int32_t index = list.Find(plan.m_Name);
    CAudio* audio = index >= 0 ? list.GetAt(index) : nullptr;
    if (!audio || std::string(audio->GetClassInfo()->GetName()) != plan.m_Class)
      Fail(std::string("the audio object ") + plan.m_Name + " did not load");
    else if (auto* set = dynamic_cast<CAudioSet*>(audio)) {
      bool whole = set->GetSetCount() == plan.m_Set.size();
      for (uint32_t i = 0; i < set->GetSetCount(); ++i) whole = whole && set->GetSetAt(i) > 0;
      if (!whole) Fail(std::string("the audio set ") + plan.m_Name + " lost its entries");
    }
  }
}

}  // namespace content
