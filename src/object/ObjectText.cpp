#include "object/ObjectText.h"

DString LastFileOpened("Program.EXE");
