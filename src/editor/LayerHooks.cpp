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
#include "game/elements/Falcons.h"
#include "game/elements/ShapeHintEye.h"
#include "game/elements/Trap.h"
#include "game/elements/TrashCan.h"
#include "game/manager/GameManager.h"
#include "object/PropertyWindow.h"
#include "object/StaticInit.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PropServices.h"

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
  int32_t GetPropLayer() override { return GetGameManager().m_PropLayer; }
  bool IsShowDecalsOn() override { return GetGameManager().m_bShowDecals != 0; }
  bool IsShowShapesOn() override { return GetGameManager().m_bShowShapes != 0; }
  bool IsShowParticlesOn() override { return GetGameManager().m_bShowParticles != 0; }
  // The grid templates lie where the glyph editor's board is, whichever layout is showing.
  bool GetEditorLevelOrigin(FPoint& out) override {
    CPlayfieldLayout* layout = GetLayoutByName(DString("EditorGlyphs"));
    CProp* level = layout ? layout->FindPropByName(DString("edit level")) : nullptr;
    if (!level) return false;
    const CIntPair& at = level->GetInitialPositionRef();
    out = FPoint{static_cast<float>(at.x), static_cast<float>(at.y)};
    return true;
  }
  bool OnMouseDown(uint32_t buttons, const FPoint& point) override {
    return GetGameManager().OnMouseDown(buttons, point);
  }
  bool OnMouseUp(uint32_t buttons, const FPoint& point) override {
    return GetGameManager().OnMouseUp(buttons, point);
  }
  bool OnMouseMove(const FPoint& point, const FPoint& delta) override {
    return GetGameManager().OnMouseMove(point, delta);
  }
  bool OnMouseDoubleClick(uint32_t buttons, const FPoint& point) override {
    return GetGameManager().OnMouseDoubleClick(buttons, point);
  }
  bool OnMouseWheel(int32_t delta, const FPoint& point) override {
    return GetGameManager().OnMouseWheel(delta, point);
  }
  void GetShapeHintValues(float& maxDistance, float& perAngle, float& trashMaxDistance) override {
    CPropTazelShapeHintEye* eye = FindVisibleShapeHintEye();
    maxDistance = eye ? eye->GetMaxDistance() : 0.0f;
    perAngle = eye ? eye->GetDistancePerAngle() : 0.0f;
    trashMaxDistance = eye ? eye->GetMaxTrashDistance() : 0.0f;
  }
  void SetShapeHintDrawn(bool drawn) override {
    if (CPropTazelShapeHintEye* eye = FindVisibleShapeHintEye()) eye->SetPulsing(drawn);
  }
  bool GetTrashDropPoint(FPoint& out) override {
    if (!FindVisibleTrashCan()) return false;
    out = GetTrashCanPosition();
    return true;
  }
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
