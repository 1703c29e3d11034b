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

namespace {

// The board's view of the game manager. It reaches the manager only when asked, so the
// manager is made on first use, after every registration it relies on.
class CGameManagerForBoard : public CTazelGameManagerView {
 public:
  int32_t GetCurrentGridType() override { return GetGameManager().GetCurrentGridType(); }
  float GetBoardScale() override { return GetGameManager().GetBoardScale(); }
  int32_t GetLevelSetIndex() override { return GetGameManager().GetLevelSetIndex(); }
  void SetLevelSetIndex(int32_t index) override { GetGameManager().SetLevelSetIndex(index); }
  CTazelObeliskView* GetObelisk() override { return GetGameManager().GetObelisk(); }
  CTazelLevelPropView* GetLevelProp() override { return GetGameManager().GetLevelProp(); }
  CTazelTrapView* GetTrap() override { return GetGameManager().GetTrap(); }
  CPropTazelShapeConveyor* GetConveyor() override { return GetGameManager().GetConveyor(); }
  CTazelLevelTextView* GetLevelText() override { return GetGameManager().GetLevelText(); }
  void StartCurrentLevel() override { GetGameManager().StartCurrentLevel(); }
  int32_t GetMode() override { return GetGameManager().GetMode(); }
  void SetMode(int32_t mode) override { GetGameManager().SetMode(mode); }
  bool IsTrapActive() override { return GetGameManager().IsTrapActive(); }
};

}  // namespace

void InstallEditorHooks() {
  SetGameManagerView(GetGameManagerBoardView());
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

const CStaticInitCall s_InstallEditorHooks(&InstallEditorHooks);

}  // namespace

CTazelGameManagerView* GetGameManagerBoardView() {
  static CGameManagerForBoard s_View;
  return &s_View;
}
