/*
 * Lets a shape editing tool work on one prop's shape without being part of the window tree. Input
 * arrives as screen points, is dropped when no prop is held, and otherwise goes to the tool as
 * integer points. The tool maps those points back through ToShapeCoordinates. Its editable shape
 * has the host as source, so reads go through GetShape and changes return through the two-argument
 * SetShape.
 */
#include "game/manager/GlyphShapeEditHost.h"

#include "frame/DirtyRectFrame.h"
#include "frame/ProxyFrame.h"
#include "game/manager/GameManager.h"
#include "platform/ScreenFrame.h"
#include "script/PropShape.h"
#include "ui/Shape2DEditorTool.h"

// The shape editor tool with no place in the window tree: its window position is the screen
// point, and its menu goes on the game's root window.
class CGlyphShapeTool : public CShape2DEditorTool {
 public:
  explicit CGlyphShapeTool(CShapeEditHost* host) : CShape2DEditorTool(nullptr), m_pHost(host) {}
  void ScreenToShape(CShapePoint& out, CJPoint position) override {
    out = m_pHost->ToShapeCoordinates(FPoint{float(position.x), float(position.y)});
  }
  CJWindow* GetContextMenuOwner() override {
    CJWindow* root = GetGlyphEditorRootWindow();
    return root ? root->GetRoot() : nullptr;
  }

 private:
  CShapeEditHost* m_pHost;
};

namespace {

// The casts cut toward zero, so 12.9 becomes 12 and -0.5 becomes 0.
CJPoint ToJPoint(const FPoint& point) { return CJPoint{int32_t(point.x), int32_t(point.y)}; }

}  // namespace

CShapeEditHost::CShapeEditHost() : m_pTool(std::make_unique<CGlyphShapeTool>(this)) {}

// The tool is a member and outlives this body, so its shape must let go of the host before the
// host's parts are destroyed.
CShapeEditHost::~CShapeEditHost() {
  m_pTool->GetEditableShape().SetSource(nullptr);
  m_Prop.Set(nullptr);
}

CPropShape* CShapeEditHost::GetProp() const { return static_cast<CPropShape*>(m_Prop.Get()); }

const CShape2D& CShapeEditHost::GetShape() {
  static const CShape2D s_Empty(1, 1);
  CPropShape* prop = GetProp();
  return prop ? prop->GetShape() : s_Empty;
}

void CShapeEditHost::SetShape(const CShape2D& shape, int32_t newStep) {
  CPropShape* prop = GetProp();
  if (!prop) return;
  // Saved before the prop changes, so the undo point holds the shape from before the step. Later
  // changes of the same step pass zero and add none.
  if (newStep) GetGameManager().SaveUndoPoint(CGameManager::UNDO_NONE);
  // The undo point may have replaced nothing, but a glyph swap elsewhere can have taken it.
  prop = GetProp();
  if (prop) prop->SetShape(shape);
}

void CShapeEditHost::SetShape(CPropShape* prop) {
  m_Prop.Set(prop);
  // The source follows the prop: attached while one is set, detached on null.
  m_pTool->GetEditableShape().SetSource(prop ? this : nullptr);
}

CShapePoint CShapeEditHost::ToShapeCoordinates(const FPoint& point) const {
  const FPoint level = GetGameManager().GetLevelOrigin();
  FPoint at{0.0f, 0.0f};
  if (CPropShape* prop = GetProp()) prop->GetPosition(at);
  // With a point at x 150, a level origin of 20 and a prop at 30, the shape coordinate is 100.
  return CShapePoint{point.x - level.x - at.x, point.y - level.y - at.y};
}

bool CShapeEditHost::MouseDown(int32_t button, const FPoint& point) {
  if (!HasShape()) return false;
  return m_pTool->OnMouseDown(button, ToJPoint(point));
}

bool CShapeEditHost::MouseUp(int32_t button, const FPoint& point) {
  if (!HasShape()) return false;
  return m_pTool->OnMouseUp(button, ToJPoint(point));
}

bool CShapeEditHost::MouseMove(const FPoint& point, const FPoint& delta) {
  if (!HasShape()) return false;
  int32_t cursor = 0;
  return m_pTool->OnMouseMove(ToJPoint(point), ToJPoint(delta), cursor);
}

bool CShapeEditHost::Wheel(int32_t delta, const FPoint& point) {
  if (!HasShape()) return false;
  return m_pTool->OnMouseWheel(delta, ToJPoint(point));
}

bool CShapeEditHost::Key(int32_t code) {
  if (!HasShape()) return false;
  return m_pTool->OnKeyDown(code);
}

void CShapeEditHost::Draw(CDirtyRectFrame* frame) {
  if (!frame || !HasShape()) return;
  // The tool draws at the negated offset its mapping gives (level plus prop) at scale 1.
  COffsetClippedProxyFrame target(frame);
  m_pTool->Draw(&target);
}

void CShapeEditHost::DrawHandles() { Draw(GetCurrentDirtyRectFrame()); }

int32_t CShapeEditHost::CursorAt(const FPoint& point) {
  if (!HasShape()) return 0;
  return m_pTool->GetCursorAt(ToJPoint(point));
}

CEditableShape2D& CShapeEditHost::GetEditableShape() { return m_pTool->GetEditableShape(); }

CJPopupMenu* CShapeEditHost::GetOpenMenu() const { return m_pTool->GetOpenMenu(); }
