// Themes prepare new windows and make the look objects of buttons, texts and framed windows.
// Themes are registered objects, so skins can be stored in files and listed by name.
#pragma once

#include "object/Object.h"

class CJWindow;
class CFrame;
class CResourceList;

class CSkinTheme : public CObject {
  DECLARE_CLASS_INFO(CSkinTheme, CObject)

 public:
  virtual void InitWindow(CJWindow* window, CJWindow* parent) = 0;
  // Null: the window draws with the shared textures.
  virtual CFrame* GetWindowTexture(CJWindow* window);
};

class CJWindowClassicTheme : public CSkinTheme {
  DECLARE_CLASS_INFO(CJWindowClassicTheme, CSkinTheme)

 public:
  // A child takes its parent's font.
  void InitWindow(CJWindow* window, CJWindow* parent) override;
};

// The shared classic theme, made on first use.
CSkinTheme* GetDefaultTheme();
