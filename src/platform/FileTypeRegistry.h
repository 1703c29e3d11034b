// Associating a file extension with a program identifier in the desktop: the extension's
// identifier, the identifier's open command and its icon. Each answers 0 on failure, 1
// when it wrote the value and 2 when the value already was what it would write.
#pragma once

#include <cstdint>

#include "core/DString.h"

int32_t AssociateExtension(const DString& extension, const DString& programIdentifier);
int32_t SetOpenCommand(const DString& programIdentifier, const DString& command);
int32_t SetDefaultIcon(const DString& programIdentifier, const DString& icon);
// Tells the desktop that associations changed.
void NotifyAssociationChanged();
