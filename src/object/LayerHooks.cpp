// What the object model answers for the folders below it, installed at program load.
#include "core/ObjectFileNames.h"
#include "object/Object.h"
#include "object/StaticInit.h"

namespace {

bool SaveObjectToFile(CObject* object, const DString& fileName) { return object->SaveToFile(fileName, 0); }

void InstallObjectHooks() { SetObjectFileSaver(&SaveObjectToFile); }

const CStaticInitCall s_InstallObjectHooks(&InstallObjectHooks);

}  // namespace
