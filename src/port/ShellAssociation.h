// File-type associations of the desktop, kept where freedesktop desktops look for them:
// a shared-mime-info package per extension under $XDG_DATA_HOME/mime/packages and a
// desktop entry per program identifier under $XDG_DATA_HOME/applications. Each value is
// read back the way it was written, so a write that would change nothing can be told
// apart from one that did.
#pragma once

#include <string>

namespace port {

// The folder the association files go below: $XDG_DATA_HOME, else ~/.local/share; empty
// when neither is usable (HOME unset, relative or the root), and nothing is associated.
std::string GetUserDataFolder();

// The identifier an extension (".abc") is associated with; false when none is stored.
bool ReadExtensionAssociation(const std::string& extension, std::string& identifier);
bool WriteExtensionAssociation(const std::string& extension, const std::string& identifier);

// The named value ("command" or "icon") of a program identifier's desktop entry.
bool ReadProgramValue(const std::string& identifier, const std::string& name, std::string& value);
bool WriteProgramValue(const std::string& identifier, const std::string& name, const std::string& value);

// Asks the desktop's databases to read the files again (when their tools are installed).
void RefreshDesktopDatabases();

// The desktop entry's file and the mime type made from an identifier (for tests).
std::string ProgramEntryPath(const std::string& identifier);
std::string MimeTypeOf(const std::string& identifier);

}  // namespace port
