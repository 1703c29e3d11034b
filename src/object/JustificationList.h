// The text justifications overlays and props choose from: 0 "Justify Left", 1 "Justify
// Center", 2 "Justify Right".
#pragma once

#include "object/NamedList.h"

CStaticArrayList& GetJustificationList();
