/*
 * Stores associations as two kinds of small text file and reads them back from there. An
 * extension's mime package names a mime type and keeps the program identifier in its comment
 * element; the identifier's desktop entry claims the same mime type, which is what links the two.
 * The entry also keeps each value unchanged on a prefixed line of its own, since the Exec line
 * made from a command is not converted back. Writes depend on GetUserDataFolder giving a folder,
 * and RefreshDesktopDatabases is a separate step for after them.
 */
#include "port/ShellAssociation.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "port/FileSystem.h"
#include "port/Process.h"

namespace port {

namespace {

// A value that would break the file it is written into (a line break in a desktop entry,
// markup in the mime package) is refused rather than escaped into something else.
bool IsStorable(const std::string& text) {
  for (char c : text) {
    // A line break inside a value would end its line in the entry early, and ReadEntry would give
    // back only the first part.
    if (c == '\n' || c == '\r' || c == '\0') return false;
  }
  return true;
}

// Makes text fit for a file name or mime type: "My.App 2" becomes "my-app-2". The original cannot
// be recovered from the result, so the package stores the identifier itself as well.
std::string Lowered(const std::string& text) {
  std::string out;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    out.push_back(std::isalnum(u) ? static_cast<char>(std::tolower(u)) : '-');
  }
  return out;
}

std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    // clang-format off
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
    // clang-format on
  }
  return out;
}

// Decodes in a single pass, so "&amp;lt;" gives "&lt;" and is not decoded a second time. An
// ampersand that starts none of the four entities is copied as it stands.
std::string XmlUnescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      static const std::pair<const char*, char> kEntities[] = {
          {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
      bool matched = false;
      for (const auto& [entity, ch] : kEntities) {
        if (text.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
          out.push_back(ch);
          i += std::char_traits<char>::length(entity) - 1;
          matched = true;
          break;
        }
      }
      if (matched) continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& text) {
  // With an empty folder the paths would start at the root, as /mime or /applications, so nothing
  // is written.
  if (GetUserDataFolder().empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  HostFile file;
  if (!file.Open(path.c_str(), "wb")) return false;
  bool ok = file.Write(text.data(), text.size()) == text.size();
  // Close comes first in the condition so that it runs after a short write too, and its own
  // failure also counts.
  return file.Close() && ok;
}

std::string ExtensionPackagePath(const std::string& extension) {
  // Drops the leading dot, so ".abc" ends in "abc.xml". substr(1) throws on an empty string; the
  // callers turn away extensions shorter than two characters first.
  return GetUserDataFolder() + "/mime/packages/trovel-" + Lowered(extension.substr(1)) + ".xml";
}

// One argument of a desktop entry's Exec line: quoted, with the characters that stay
// special inside quotes escaped, and '%' doubled so no field code is made by accident.
// The value's own escapes come first when it is read (a backslash is "\\" there), so
// each backslash of the quoting is written doubled: '"' becomes \\" and '\' four.
std::string DesktopQuoted(const std::string& argument) {
  std::string out = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$') {
      out += "\\\\";
      out.push_back(c);
    } else if (c == '\\') {
      out += "\\\\\\\\";
    } else if (c == '%') {
      out += "%%";
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

// A command in the Windows form ("program" "%1") as an Exec line: each argument is one
// word, and "%1" becomes the desktop's file field code. Words split as Windows splits a
// command line: backslashes are literal except before a quote, where \" is a quote
// inside the word and each \\ before it one backslash.
std::string CommandToExec(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, inWord = false;
  for (size_t i = 0; i < command.size(); ++i) {
    char c = command[i];
    if (c == '\\') {
      // run is the first position after the backslashes. For three of them and a quote, count is
      // 3: one backslash is added, the odd one makes the quote literal, and i moves onto that
      // quote. With an even count i stops just before the quote, which then opens or closes
      // quoting as usual.
      size_t run = command.find_first_not_of('\\', i);
      if (run == std::string::npos) run = command.size();
      size_t count = run - i;
      bool beforeQuote = run < command.size() && command[run] == '"';
      word.append(beforeQuote ? count / 2 : count, '\\');
      inWord = true;
      if (beforeQuote && count % 2 == 1) {
        word.push_back('"');
        i = run;
      } else {
        i = run - 1;
      }
    } else if (c == '"') {
      quoted = !quoted;
      // Set by the quote itself, so an empty pair of quotes still yields an empty argument.
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  std::string exec;
  for (const std::string& w : words) {
    if (!exec.empty()) exec += ' ';
    // The field code has to stay outside DesktopQuoted, which would double its percent sign. So
    // "/opt/run" "%1" becomes "/opt/run" %f.
    exec += w == "%1" ? std::string("%f") : DesktopQuoted(w);
  }
  return exec;
}

using EntryValues = std::map<std::string, std::string>;

bool ReadEntry(const std::string& identifier, EntryValues& values) {
  std::string text;
  if (!ReadWholeFile(ProgramEntryPath(identifier), text)) return false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    size_t equals = line.find('=');
    if (line.rfind("X-Trovel-", 0) != 0 || equals == std::string::npos) continue;
    // The prefix is 9 characters long and has no equals sign, so equals is at least 9 here. The
    // split is at the first one, so a value may contain more of them.
    values[line.substr(9, equals - 9)] = line.substr(equals + 1);
  }
  return true;
}

// Builds the whole entry anew from the map. The map is sorted by name, so the same values give the
// same text each time.
bool WriteEntry(const std::string& identifier, const EntryValues& values) {
  std::string text = "[Desktop Entry]\nType=Application\nName=" + identifier +
                     "\nNoDisplay=true\nMimeType=" + MimeTypeOf(identifier) + ";\n";
  auto command = values.find("command");
  if (command != values.end()) text += "Exec=" + CommandToExec(command->second) + "\n";
  auto icon = values.find("icon");
  if (icon != values.end()) text += "Icon=" + icon->second + "\n";
  for (const auto& [name, value] : values) text += "X-Trovel-" + name + "=" + value + "\n";
  return WriteWholeFile(ProgramEntryPath(identifier), text);
}

}  // namespace

std::string GetUserDataFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative path is ignored and HOME is tried instead.
  if (data != nullptr && data[0] == '/') return data;
  // Unset, relative or the root itself: no place of the user's own, so no association.
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return std::string();
  std::string folder = home;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::error_code ec;
  // Trailing slashes are gone by now, so a HOME of "//" has become "/" and is refused as well. The
  // error_code form reports a failed check as false instead of throwing.
  if (folder == "/" || !std::filesystem::is_directory(folder, ec)) return std::string();
  return folder + "/.local/share";
}

std::string MimeTypeOf(const std::string& identifier) { return "application/x-" + Lowered(identifier); }

std::string ProgramEntryPath(const std::string& identifier) {
  return GetUserDataFolder() + "/applications/trovel-" + Lowered(identifier) + ".desktop";
}

bool ReadExtensionAssociation(const std::string& extension, std::string& identifier) {
  if (extension.size() < 2) return false;
  std::string text;
  if (!ReadWholeFile(ExtensionPackagePath(extension), text)) return false;
  size_t start = text.find("<comment>");
  size_t end = text.find("</comment>");
  // Escaping leaves no '<' in a stored identifier, so the first closing tag is the real end of it.
  // The 9 below is the length of the opening tag.
  if (start == std::string::npos || end == std::string::npos || end < start) return false;
  identifier = XmlUnescaped(text.substr(start + 9, end - start - 9));
  return true;
}

bool WriteExtensionAssociation(const std::string& extension, const std::string& identifier) {
  if (extension.size() < 2 || !IsStorable(extension) || !IsStorable(identifier)) return false;
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" +
      MimeTypeOf(identifier) +
      "\">\n"
      "    <comment>" +
      XmlEscaped(identifier) +
      "</comment>\n"
      "    <glob pattern=\"*" +
      XmlEscaped(extension) +
      "\" case-sensitive=\"false\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n";
  return WriteWholeFile(ExtensionPackagePath(extension), text);
}

bool ReadProgramValue(const std::string& identifier, const std::string& name, std::string& value) {
  EntryValues values;
  if (!ReadEntry(identifier, values)) return false;
  auto found = values.find(name);
  if (found == values.end()) return false;
  value = found->second;
  return true;
}

bool WriteProgramValue(const std::string& identifier, const std::string& name, const std::string& value) {
  if (!IsStorable(identifier) || !IsStorable(value)) return false;
  EntryValues values;
  // The result is ignored because a missing entry just means starting from an empty map. Reading
  // first keeps the other values: setting "icon" leaves "command" in place.
  ReadEntry(identifier, values);
  values[name] = value;
  return WriteEntry(identifier, values);
}

void RefreshDesktopDatabases() {
  const std::string folder = GetUserDataFolder();
  if (folder.empty()) return;
  SpawnRequest mime;
  mime.program = "update-mime-database";
  mime.arguments = {folder + "/mime"};
  mime.hidden = true;
  // The outcome of either tool is not looked at; the association files are already written whether
  // or not it runs.
  SpawnProcess(mime, nullptr);
  SpawnRequest desktop;
  desktop.program = "update-desktop-database";
  desktop.arguments = {folder + "/applications"};
  desktop.hidden = true;
  SpawnProcess(desktop, nullptr);
}

}  // namespace port
