// The shape edit host: the glyph editor's owner of the shape being edited. It is the shape
// source of a shape editor tool that lives outside the window tree: the tool's mouse, wheel
// and keys come from the game manager in screen points, which the host turns into the edited
// prop's shape coordinates (minus the level prop's position and the prop's). Every change
// the tool reports goes back to the prop; one that starts a new step saves an undo point
// first. The host holds its prop weakly, so a prop deleted elsewhere leaves it empty.
#pragma once

#include <cstdint>
#include <memory>

#include "core/MathTables.h"
#include "object/PointerToBeNulled.h"
#include "vector/EditableShape2D.h"

class CDirtyRectFrame;
class CGlyphShapeTool;
class CJPopupMenu;
class CPropShape;

class CShapeEditHost : public CShape2DSource {
 public:
  CShapeEditHost();
  ~CShapeEditHost() override;
  CShapeEditHost(const CShapeEditHost&) = delete;
  CShapeEditHost& operator=(const CShapeEditHost&) = delete;

  const CShape2D& GetShape() override;
  void SetShape(const CShape2D& shape, int32_t newStep) override;

  // Null lets go of the prop.
  void SetShape(CPropShape* prop);
  CPropShape* GetProp() const;
  bool HasShape() const { return GetProp() != nullptr; }
  void ReleaseShape() { SetShape(static_cast<CPropShape*>(nullptr)); }

  // The screen point in the edited prop's shape coordinates.
  CShapePoint ToShapeCoordinates(const FPoint& point) const;

  // Buttons as the shape tool counts them: 0 left, 1 right. True when the tool took it.
  bool MouseDown(int32_t button, const FPoint& point);
  bool MouseUp(int32_t button, const FPoint& point);
  bool MouseMove(const FPoint& point, const FPoint& delta);
  bool Wheel(int32_t delta, const FPoint& point);
  bool Key(int32_t code);
  // The handles over the frame, in screen coordinates.
  void Draw(CDirtyRectFrame* frame);
  void DrawHandles();
  // A toolkit cursor slot.
  int32_t CursorAt(const FPoint& point);

  CEditableShape2D& GetEditableShape();
  CJPopupMenu* GetOpenMenu() const;

 private:
  CWeakObjectPointer m_Prop;
  std::unique_ptr<CGlyphShapeTool> m_pTool;
};
