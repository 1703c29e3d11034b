// What the editors answer for the game below them, installed at program load.
#include "editor/ArrayEditors.h"
#include "editor/LevelEditorWindow.h"
#include "editor/ObjectPointerEditor.h"
#include "editor/ObjectReferenceEditor.h"
#include "editor/PreviewRows.h"
#include "editor/PropertyEditors.h"
#include "editor/PropertyWindow.h"
#include "editor/ResourceReferenceEditor.h"
#include "game/BoardServices.h"
#include "game/manager/GameManager.h"
#include "object/PropertyWindow.h"
#include "object/StaticInit.h"

// The first call makes object deletion reach the property history, which must not keep entries on
// an object that is gone. The other calls take no arguments and can run before an editor window
// exists.
void InstallEditorHooks() {
  SetObjectDeletedHandler(&ForgetObjectInPropertyHistory);
  InstallScalarPropertyEditors();
  InstallObjectReferenceEditor();
  InstallResourceReferenceEditor();
  InstallObjectPointerEditor();
  InstallArrayEditors();
  InstallPreviewRows();
  InstallLevelEditorHooks();
}

namespace {

// Constructing this object passes the installer on, so no other code here calls it.
const CStaticInitCall s_InstallEditorHooks(&InstallEditorHooks);

}  // namespace
