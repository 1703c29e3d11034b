// The asset browser's cell for a window skin: a small live sample, a framed window "Window"
// holding a button, a check box, a static text and a text edit, drawn with the skin and
// rebuilt four times a second so that a skin being edited shows its changes.
#pragma once

#include "object/VisitorBase.h"

class CJFramedWindow;
class CSkinTheme;

class CBrowseSkinView : public CVisitorBase {
 public:
  CBrowseSkinView(CResourceListBase* list, int32_t index);
  ~CBrowseSkinView() override;

  void Draw(CFrameInterface* frame, int32_t x, int32_t y) override;
  void Update(float seconds) override;
  // The sample with 50 pixels on every side.
  void GetBounds(CRect& bounds) override;

  CJFramedWindow* GetSample() const { return m_pSample; }
  int32_t GetBuildCount() const { return m_Builds; }

 private:
  void Build();

  CSkinTheme* m_pSkin = nullptr;        // not owned: it belongs to its list
  CJFramedWindow* m_pSample = nullptr;  // owned
  float m_RebuildTimer = 0.0f;          // seconds
  int32_t m_Builds = 0;
};

CVisitorBase* MakeSkinView(CResourceListBase* list, int32_t index);
