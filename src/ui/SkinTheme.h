// Themes prepare new windows and make the look objects of buttons, texts and framed windows.
// Themes are registered objects, so skins can be stored in files and listed by name.
#pragma once

#include "object/Object.h"
#include "object/ResourceList.h"
#include "ui/JWindow.h"

class CJWindow;
class CFrame;
class CJFrameDecoration;
class CJFramedWindow;

class CSkinTheme : public CObject {
  DECLARE_CLASS_INFO(CSkinTheme, CObject)

 public:
  virtual void InitWindow(CJWindow* window, CJWindow* parent) = 0;
  // Null: the window draws with the shared textures.
  virtual CFrame* GetWindowTexture(CJWindow* window);
  // The look of a framed window, owned by it; null: the classic look.
  virtual CJFrameDecoration* CreateFrameLook(CJFramedWindow* window);
};

class CJWindowClassicTheme : public CSkinTheme {
  DECLARE_CLASS_INFO(CJWindowClassicTheme, CSkinTheme)

 public:
  // A child takes its parent's font.
  void InitWindow(CJWindow* window, CJWindow* parent) override;
  CJFrameDecoration* CreateFrameLook(CJFramedWindow* window) override;
};

// The shared classic theme, made on first use.
CSkinTheme* GetDefaultTheme();

// The program's skins: theme objects stored in files of type "JWindowSkin".
CResourceList<CSkinTheme>& GetSkinList();

// A parentless window whose theme is a skin of the list, for building windows with that skin
// (they take their parent's theme). An empty list gives no theme at all.
class CJSkinnedWindow : public CJWindow {
 public:
  explicit CJSkinnedWindow(int32_t index);
};
