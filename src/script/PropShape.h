// A vector shape on a layer: a closed path of lines and curves, relative to the prop's
// position, filled with a colour or a texture and outlined with a colour or a texture, each
// optionally additive. The editor moves, rotates, scales and re-centres it.
#pragma once

#include <cstdint>

#include "blit/Clip.h"
#include "blit/Color.h"
#include "object/PairProperty.h"
#include "script/Prop.h"
#include "vector/Shape2D.h"

class CFrameInterface;

class CPropShape : public CProp {
  DECLARE_CLASS_INFO(CPropShape, CProp)
 public:
  CPropShape();
  ~CPropShape() override;

  void Draw() override;
  void DrawEditorIcon() override;
  bool HitTestRect(const CRect& rect) override;
  bool HitTestPoint(const CIntPair& point) override;
  bool IsRecordedForGhost() override { return false; }
  virtual CShape2D& GetShape() { return m_Shape; }
  virtual void SetShape(const CShape2D& shape) { m_Shape.CopyFrom(shape); }

  void Rotate(float radians);
  void Scale(float factor);
  void Recentre();
  bool IsDegenerate() const;
  void DrawShape(CFrameInterface* frame);
  // (-1, -1, 0, 0) when neither fill nor outline shows.
  CRect GetDrawnBounds();
  bool IsOffScreen();

  static const CShape2D& GetDefaultShape();

  CShape2D m_Shape{1, 10};
  int32_t m_FillTexture = 0;
  CColor m_FillColour;
  CIntPair m_TextureOffset{0, 0};
  uint8_t m_bTextureRelativeToProp = 1;
  uint8_t m_bAdditiveFill = 0;
  uint8_t m_bReflectInsteadOfWrap = 0;
  int32_t m_OutlineTexture = 0;
  float m_fOutlineWidth = 1.0f;
  CColor m_OutlineColour;
  uint8_t m_bAdditiveOutline = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
  // Draws (or, with draw off, only measures) each visible part; false when none shows.
  bool RenderParts(CFrameInterface* frame, bool draw, bool forHitTest, CRect* bounds, const CIntPair* probe);
};
