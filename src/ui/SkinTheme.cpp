/*
 * Supplies the look objects for controls: the base theme answers null to each request, while the
 * classic theme allocates a new look bound to the asking control. The shared theme and the skin
 * list are function-local statics behind accessors.
 */
#include "ui/SkinTheme.h"

#include "ui/FramedWindow.h"
#include "ui/JWindow.h"

IMPLEMENT_ABSTRACT_CLASS(CSkinTheme, 0.0f, nullptr);
IMPLEMENT_CLASS(CJWindowClassicTheme, 0.0f, nullptr);

CFrame* CSkinTheme::GetWindowTexture(CJWindow*) { return nullptr; }
CJFrameDecoration* CSkinTheme::CreateFrameLook(CJFramedWindow*) { return nullptr; }
CJButtonLook* CSkinTheme::CreateButtonLook(CJButton*) { return nullptr; }
CJTextLook* CSkinTheme::CreateTextLook(CJStaticText*) { return nullptr; }
CJButtonLook* CJWindowClassicTheme::CreateButtonLook(CJButton* button) { return new CJButtonLook(button); }
CJTextLook* CJWindowClassicTheme::CreateTextLook(CJStaticText* text) { return new CJTextLook(text); }
CJFrameDecoration* CJWindowClassicTheme::CreateFrameLook(CJFramedWindow* window) {
  return new CJClassicFrameDecoration(window);
}

void CJWindowClassicTheme::InitWindow(CJWindow* window, CJWindow* parent) {
  if (parent) window->SetFont(parent->GetFont());
}

CSkinTheme* GetDefaultTheme() {
  // Held by pointer and not deleted at exit, so windows destroyed during static teardown can still
  // use it.
  static CJWindowClassicTheme* s_pTheme = new CJWindowClassicTheme;
  return s_pTheme;
}

CResourceList<CSkinTheme>& GetSkinList() {
  static CResourceList<CSkinTheme> s_List("JWindowSkin");
  return s_List;
}

CJSkinnedWindow::CJSkinnedWindow(int32_t index) : CJWindow(nullptr) {
  CResourceList<CSkinTheme>& list = GetSkinList();
  if (list.GetCount() == 0) {
    SetTheme(nullptr);
    return;
  }
  // An index past the end falls back to the first skin: with 3 skins, index 5 gives skin 0.
  SetTheme(list.GetAt(index < list.GetCount() ? index : 0));
}
