// The ghost's own pictures for the content set: the "Rec" indicator and the ghost mouse with
// its clicks, each a sequence folder "-<name>" of one image below the given folder.
#pragma once

#include <string>

// False when an image could not be written.
bool WriteGhostContentImages(const std::string& resourcesFolder);
