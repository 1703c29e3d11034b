// Frame overlays: small stored objects that draw over a picture (texts, texts spelled in
// letter images, images, window and button look-alikes from a skin, position markers, and a
// choice between two overlays by a text), and the options object that lists them for one
// picture. Texts pass through substitutions ("%s[Score]" and the like) before drawing.
// Markers and buttons draw only in editor previews (show-markers on).
#pragma once

#include <utility>
#include <vector>

#include "core/DString.h"
#include "object/Object.h"
#include "object/PairProperty.h"
#include "object/ResourceList.h"
#include "object/StringProperty.h"
#include "object/VisitorBase.h"

class CFrame;
class CFrameInterface;
class CFrameOverlayOptions;
class CJButton;

// Placeholders and their replacements, applied pair by pair, ignoring case.
class CStringSubstitutions {
 public:
  void Add(const DString& placeholder, const DString& replacement);
  // The number in decimal with the thousands separator.
  void Add(const DString& placeholder, int32_t value);
  void Apply(DString& text) const;
  static void ApplyOne(DString& text, const DString& placeholder, const DString& replacement);
  int32_t GetCount() const { return int32_t(m_Pairs.size()); }

 private:
  std::vector<std::pair<DString, DString>> m_Pairs;
};

struct CFrameOverlayContext {
  CFrameInterface* m_pTarget = nullptr;
  const CStringSubstitutions* m_pSubstitutions = nullptr;
  CFrameOverlayOptions* m_pOptions = nullptr;
  bool m_bShowMarkers = false;
};

class CFrameOverlayOverlay : public CObject {
  DECLARE_CLASS_INFO(CFrameOverlayOverlay, CObject)

 public:
  CFrameOverlayOverlay();
  ~CFrameOverlayOverlay() override;
  virtual void Draw(const CFrameOverlayContext& context) = 0;

  float m_fOpacity = 1.0f;

 protected:
  // The translation of a stored text with the context's substitutions applied.
  static DString Substituted(const CStringPair& text, const CFrameOverlayContext& context);
  void DescribeAs(DString& out, const DString& detail);

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CConditionalFrameOverlay : public CFrameOverlayOverlay {
  DECLARE_CLASS_INFO(CConditionalFrameOverlay, CFrameOverlayOverlay)

 public:
  CConditionalFrameOverlay();
  ~CConditionalFrameOverlay() override;
  void Draw(const CFrameOverlayContext& context) override;
  void GetDescription(DString& out, const char* prefixToRemove) override;

  DString m_StringToCheck;
  CFrameOverlayOverlay* m_pWhenNotEmpty = nullptr;
  CFrameOverlayOverlay* m_pWhenEmpty = nullptr;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CFrameOverlayJWindowOverlay : public CFrameOverlayOverlay {
  DECLARE_CLASS_INFO(CFrameOverlayJWindowOverlay, CFrameOverlayOverlay)

 public:
  CFrameOverlayJWindowOverlay();
  ~CFrameOverlayJWindowOverlay() override;
  void Draw(const CFrameOverlayContext& context) override;
  void GetDescription(DString& out, const char* prefixToRemove) override;

  int32_t m_SkinTheme = 0;
  CIntPair m_Position{0, 0};
  CIntPair m_Size{100, 100};
  uint8_t m_bTransparentBackground = 0;
  CStringPair m_Title;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CFrameOverlayJButtonOverlay : public CFrameOverlayOverlay {
  DECLARE_CLASS_INFO(CFrameOverlayJButtonOverlay, CFrameOverlayOverlay)

 public:
  CFrameOverlayJButtonOverlay();
  ~CFrameOverlayJButtonOverlay() override;
  void Draw(const CFrameOverlayContext& context) override;
  void GetDescription(DString& out, const char* prefixToRemove) override;

  int32_t m_SkinTheme = 0;
  CIntPair m_Position{0, 0};
  CStringPair m_Title;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CFrameOverlayTextOverlay : public CFrameOverlayOverlay {
  DECLARE_CLASS_INFO(CFrameOverlayTextOverlay, CFrameOverlayOverlay)

 public:
  CFrameOverlayTextOverlay();
  ~CFrameOverlayTextOverlay() override;
  void Draw(const CFrameOverlayContext& context) override;
  void GetDescription(DString& out, const char* prefixToRemove) override;

  CStringPair m_TextString;
  int32_t m_TextFont = 0;
  CIntPair m_BoundsLeft{0, 0};
  uint32_t m_BoundsWidth = 350;
  uint32_t m_BoundsHeight = 0;  // 0: unlimited
  uint32_t m_PixelsBetweenLines = 2;
  int32_t m_Justification = 0;
  uint8_t m_bCenterVertically = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CFrameOverlayTextMadeOfImagesOverlay : public CFrameOverlayOverlay {
  DECLARE_CLASS_INFO(CFrameOverlayTextMadeOfImagesOverlay, CFrameOverlayOverlay)

 public:
  CFrameOverlayTextMadeOfImagesOverlay();
  ~CFrameOverlayTextMadeOfImagesOverlay() override;
  void Draw(const CFrameOverlayContext& context) override;
  void GetDescription(DString& out, const char* prefixToRemove) override;

  CStringPair m_TextString;
  int32_t m_PictureOfAnA = 0;
  int32_t m_SpaceBetweenLetters = 2;
  CIntPair m_BoundsLeft{0, 0};
  uint32_t m_BoundsWidth = 350;
  int32_t m_Justification = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CFrameOverlayFrameOverlay : public CFrameOverlayOverlay {
  DECLARE_CLASS_INFO(CFrameOverlayFrameOverlay, CFrameOverlayOverlay)

 public:
  CFrameOverlayFrameOverlay();
  ~CFrameOverlayFrameOverlay() override;
  void Draw(const CFrameOverlayContext& context) override;
  void GetDescription(DString& out, const char* prefixToRemove) override;

  int32_t m_Image = 0;
  CIntPair m_Position{0, 0};

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CFrameOverlayPositionMarker : public CFrameOverlayOverlay {
  DECLARE_CLASS_INFO(CFrameOverlayPositionMarker, CFrameOverlayOverlay)

 public:
  CFrameOverlayPositionMarker();
  ~CFrameOverlayPositionMarker() override;
  void Draw(const CFrameOverlayContext& context) override;
  void GetDescription(DString& out, const char* prefixToRemove) override;

  DString m_ID;
  CStringPair m_Title;
  CIntPair m_Position{300, 300};
  CIntPair m_Size{10, 10};

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CFrameOverlayButton : public CFrameOverlayPositionMarker {
  DECLARE_CLASS_INFO(CFrameOverlayButton, CFrameOverlayPositionMarker)

 public:
  CFrameOverlayButton();
  ~CFrameOverlayButton() override;
  void Draw(const CFrameOverlayContext& context) override;
  // A real control at the overlay's place; the caller owns it.
  CJButton* CreateButton(const CStringSubstitutions* substitutions, bool checkState);

  int32_t m_SkinTheme = 0;
  int32_t m_NormalImage = 0;
  int32_t m_HoverImage = 0;
  int32_t m_PressedImage = 0;
  uint8_t m_bGetPositionFromImages = 0;
  uint8_t m_bIsCheckBox = 0;
  CStringPair m_ToolTip;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CFrameOverlayOptions : public CObject {
  DECLARE_CLASS_INFO(CFrameOverlayOptions, CObject)

 public:
  CFrameOverlayOptions();
  ~CFrameOverlayOptions() override;

  void DrawOverlays(CFrameInterface* target, const CStringSubstitutions* substitutions, bool showMarkers);
  CFrameOverlayPositionMarker* FindMarker(const DString& id);
  CFrameOverlayPositionMarker* MarkerAt(const CIntPair& point);
  // Appends an overlay, which the options then own.
  void AddOverlay(CFrameOverlayOverlay* overlay);
  uint32_t GetOverlayCount() const { return m_OverlayCount; }
  CFrameOverlayOverlay* GetOverlay(uint32_t i) const { return i < m_OverlayCount ? m_pOverlays[i] : nullptr; }

  int32_t m_TextFont = 0;
  int32_t m_FrameToPreviewOn = 0;
  uint32_t m_OverlayCount = 0;
  uint32_t m_OverlayCapacity = 0;
  CFrameOverlayOverlay** m_pOverlays = nullptr;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// "Frame Overlay Options": the options objects in "Resources", files of type "FOO". Its items'
// previews show the overlays, markers on, over the options' preview picture.
class CFrameOverlayOptionsList : public CResourceList<CFrameOverlayOptions> {
 public:
  CFrameOverlayOptionsList() : CResourceList<CFrameOverlayOptions>("FOO") {}
  uintptr_t GetRegistryTag() override;
};
CFrameOverlayOptionsList& GetFrameOverlayOptionsList();

// Rebuilt every third of a second, so edits to the options show while they are made.
class CFrameOverlayPreview : public CVisitorBase {
 public:
  CFrameOverlayPreview(CResourceListBase* list, int32_t index);
  ~CFrameOverlayPreview() override;
  void Draw(CFrameInterface* frame, int32_t x, int32_t y) override;
  void Update(float seconds) override;
  void GetBounds(CRect& bounds) override;
  CFrame* GetPreviewFrame() const { return m_pFrame; }

 private:
  void Build();
  CFrame* m_pFrame = nullptr;  // owned
  float m_Countdown = 0.33333f;
};

// Draws the options' overlays over a picture with texts substituted; substitutions may be
// null. The splash and the screen's picture display draw with markers off.
void DrawFrameOverlays(CFrameOverlayOptions* options, CFrameInterface* target,
                       const CStringSubstitutions* substitutions, bool showMarkers);
