/*
 * Reads each desktop setting before writing it, so a repeated call with the same text writes
 * nothing and answers 2. A value that cannot be read counts as different and is written. The
 * setters do not call NotifyAssociationChanged themselves; that is left to the caller after its
 * changes.
 */
#include "platform/FileTypeRegistry.h"

#include <string>

#include "port/ShellAssociation.h"

namespace {

int32_t SetProgramValue(const DString& identifier, const char* name, const DString& value) {
  std::string current;
  if (port::ReadProgramValue(identifier.GetText(), name, current) && current == value.GetText()) return 2;
  return port::WriteProgramValue(identifier.GetText(), name, value.GetText()) ? 1 : 0;
}

}  // namespace

int32_t AssociateExtension(const DString& extension, const DString& programIdentifier) {
  // The extension must bring its dot: "abc" answers 0 before anything is read or written, ".abc"
  // goes on.
  if (extension.GetText()[0] != '.') return 0;
  std::string current;
  if (port::ReadExtensionAssociation(extension.GetText(), current) &&
      current == programIdentifier.GetText()) {
    return 2;
  }
  return port::WriteExtensionAssociation(extension.GetText(), programIdentifier.GetText()) ? 1 : 0;
}

int32_t SetOpenCommand(const DString& programIdentifier, const DString& command) {
  return SetProgramValue(programIdentifier, "command", command);
}

int32_t SetDefaultIcon(const DString& programIdentifier, const DString& icon) {
  return SetProgramValue(programIdentifier, "icon", icon);
}

void NotifyAssociationChanged() { port::RefreshDesktopDatabases(); }
