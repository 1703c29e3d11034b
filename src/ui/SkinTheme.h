// Themes prepare new windows and make the look objects of buttons, texts and framed windows.
// Themes are registered objects, so skins can be stored in files and listed by name.
#pragma once

#include "object/Object.h"
#include "object/ResourceList.h"
#include "ui/JWindow.h"

class CJWindow;
class CFrame;
class CJButton;
class CJFrameDecoration;
class CJFramedWindow;
class CJStaticText;
class COffsetClippedProxyFrame;

// How a button looks: drawn and sized by its theme's look, owned by the button.
class CJButtonLook {
 public:
  explicit CJButtonLook(CJButton* button) : m_pButton(button) {}
  virtual ~CJButtonLook() = default;
  CJButtonLook(const CJButtonLook&) = delete;
  CJButtonLook& operator=(const CJButtonLook&) = delete;
  virtual bool Query(int32_t value) {
    (void)value;
    return false;
  }
  virtual void Draw(COffsetClippedProxyFrame* target);
  virtual void SizeToTitle();

 protected:
  CJButton* m_pButton;  // not owned
};

// A static text's look; the text draws itself.
class CJTextLook {
 public:
  explicit CJTextLook(CJStaticText* text) : m_pText(text) {}
  virtual ~CJTextLook() = default;
  CJTextLook(const CJTextLook&) = delete;
  CJTextLook& operator=(const CJTextLook&) = delete;

 protected:
  CJStaticText* m_pText;  // not owned
};

class CSkinTheme : public CObject {
  DECLARE_CLASS_INFO(CSkinTheme, CObject)

 public:
  virtual void InitWindow(CJWindow* window, CJWindow* parent) = 0;
  // Null: the window draws with the shared textures.
  virtual CFrame* GetWindowTexture(CJWindow* window);
  // The looks of buttons, static texts and framed windows, owned by them; null: the classic
  // look.
  virtual CJButtonLook* CreateButtonLook(CJButton* button);
  virtual CJTextLook* CreateTextLook(CJStaticText* text);
  virtual CJFrameDecoration* CreateFrameLook(CJFramedWindow* window);
};

class CJWindowClassicTheme : public CSkinTheme {
  DECLARE_CLASS_INFO(CJWindowClassicTheme, CSkinTheme)

 public:
  // A child takes its parent's font.
  void InitWindow(CJWindow* window, CJWindow* parent) override;
  CJButtonLook* CreateButtonLook(CJButton* button) override;
  CJTextLook* CreateTextLook(CJStaticText* text) override;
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
