// Three small props: the credits scrolling up through a rectangle from a text file, the
// channel logo loaded from a picture beside the game (retried until it appears), and a note
// for level designers shown only while the level editor is open.
#pragma once

#include <cstdint>
#include <memory>

#include "core/DString.h"
#include "frame/Frame.h"
#include "script/Prop.h"
#include "vector/FrameReference.h"

class CPropCredits : public CProp {
  DECLARE_CLASS_INFO(CPropCredits, CProp)
 public:
  CPropCredits() { ConstructOwnProperties(); }
  ~CPropCredits() override { DestructOwnProperties(); }

  void AfterRead(CObjectSlot* replacementSlot) override;
  void Update(float seconds) override;
  void Draw() override;
  void DrawEditorIcon() override;

  // Made from "Cache/Credits.bin" once per prop.
  CFrameReferenceList* GetCreditsList();
  void SetScrollSpeed(float speed);

  int32_t m_Font = 0;
  int32_t m_AlternateFont = 0;
  int32_t m_ClipLeft = 100, m_ClipRight = 300, m_ClipTop = 100, m_ClipBottom = 300;
  float m_fScrollSpeed = 20.0f;  // pixels per second

 private:
  static void RegisterProperties(ClassInfo* info);
  std::unique_ptr<CFrameReferenceList> m_pCredits;
};

class CPropChannelLogo : public CProp {
  DECLARE_CLASS_INFO(CPropChannelLogo, CProp)
 public:
  CPropChannelLogo() { ConstructOwnProperties(); }
  ~CPropChannelLogo() override { DestructOwnProperties(); }

  void AfterRead(CObjectSlot* replacementSlot) override;
  void Update(float seconds) override;
  void Draw() override;
  bool IsRecordedForGhost() override { return false; }

  // The start-up picture, "Channel1.jpg"; a failed load leaves the frame empty.
  void LoadStartupPicture();
  CFrame& GetLogoFrame() { return m_Logo; }

 private:
  bool LoadLogo(const char* path);

  CFrame m_Logo;
  bool m_bSecondPictureLoaded = false;
};

class CPropDesignNote : public CProp {
  DECLARE_CLASS_INFO(CPropDesignNote, CProp)
 public:
  CPropDesignNote() { ConstructOwnProperties(); }
  ~CPropDesignNote() override { DestructOwnProperties(); }

  void Update(float) override {}
  void Draw() override;
  void DrawEditorIcon() override;
  bool HitTestPoint(const CIntPair& point) override;

  int32_t GetPanelWidth() const { return m_PanelWidth; }
  int32_t GetPanelHeight() const { return m_PanelHeight; }

  DString m_Lines[4];

 private:
  static void RegisterProperties(ClassInfo* info);
  int32_t m_PanelWidth = 64;
  int32_t m_PanelHeight = 64;
};
