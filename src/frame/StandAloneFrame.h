// Stand-alone frames: single images used as assets by name (window skins, backgrounds,
// icons). Each carries its own build options, which decide the processing chain it is built
// with, the compression of its cache and the blit type it is drawn with. They live in
// resource lists of their own: the engine's "Frames" list over "Resources", and the game's
// "User Interface Textures" list over "Resources/Editor UI/Textures", which the game starts
// and gives a chain of its own.
//
// A build option changed in the level editor saves the frame's side file and rebuilds the
// frame at once; anywhere else (and while a file is read) only the value changes.
#pragma once

#include <cstdint>

#include "frame/Frame.h"
#include "frame/FrameProcessStep.h"
#include "object/ResourceList.h"
#include "object/VisitorBase.h"

class CBlitType;

// Bits of the build options.
enum : uint32_t {
  kStandAloneLossLess = 0x001,
  kStandAloneRunLengthEncode = 0x002,
  kStandAloneChangeBitDepth = 0x004,
  kStandAloneCropColor0 = 0x008,
  kStandAloneDither = 0x010,
  kStandAloneRLEAllCopy = 0x020,
  kStandAloneCenterHotSpot = 0x040,
  kStandAloneLoadBlackBiased = 0x080,
  kStandAloneBlendedWithBlack = 0x100,
};

class CStandAloneFrame : public CFrame {
  DECLARE_CLASS_INFO(CStandAloneFrame, CFrame)

 public:
  CStandAloneFrame();
  ~CStandAloneFrame() override;

  // Builds with the chain the options make of chain (the default frame chain when null), the
  // frame's cache options and, for "RLE All Copy", no fill runs; the process-wide settings are
  // put back afterwards whatever the result.
  bool BuildFromSource(const char* folder, const char* name, CFrameProcessStep* chain, int32_t unused,
                       uint32_t fileSystemFlags) override;
  // A frame read as "Load Black Biased" draws with "Blend Black Bias".
  void AfterRead(CObjectSlot* replacementSlot) override;

  // The chain a build from source runs: a copy of source (the default frame chain when null)
  // changed by the options. out is cleared first.
  void MakeBuildChain(const CFrameProcessStep* source, CFrameProcessStep& out) const;
  // Inside the level editor: saves the frame to its file and rebuilds it from source.
  void OnPropertyChanged();

  // The blit type of the index; "Transparent Mask" for an index that names none.
  CBlitType* GetBlitType() const;
  int32_t GetBlitTypeIndex() const { return m_BlitTypeIndex; }
  uint32_t GetFlags() const { return m_Flags; }
  bool HasFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }
  uint32_t GetJPEGQuality() const { return m_JPEGQuality; }

  static void RegisterProperties(ClassInfo* info);

 private:
  // False when the flag already has that value.
  bool ChangeFlag(uint32_t flag, bool on);
  template <uint32_t Flag>
  static void SetFlag(void* object, uint32_t value);
  static void SetLoadBlackBiased(void* object, uint32_t value);
  static void SetJPEGQuality(void* object, uint32_t value);
  static void SetBlitTypeIndex(void* object, int32_t index);

  uint32_t m_Flags = kStandAloneRunLengthEncode | kStandAloneCropColor0 | kStandAloneDither |
                     kStandAloneChangeBitDepth | kStandAloneBlendedWithBlack;
  uint32_t m_JPEGQuality = 80;
  int32_t m_BlitTypeIndex = 0;
};

// The index of a blit type's name in the blit-type name list, -1 when absent.
int32_t FindBlitTypeIndex(const char* name);

class CStandAloneFrameList : public CResourceList<CFrame> {
 public:
  // itemClass: the class of frames made for items without a side file.
  explicit CStandAloneFrameList(ClassInfo* itemClass);
  ~CStandAloneFrameList() override;

  // The list's items are built through this chain from now on.
  void SetChain(const CFrameProcessStep* chain);
  // Loads or builds folder/name through the list's chain (the default frame chain until one
  // is set); null when the build fails.
  CObject* CreateItem(const char* folder, const char* name);
  CObject* CreateObjectFromFile(const char* folder, const char* name, CObject** outObject) override;
  // An item's properties are saved into its side file "<name>.txt", which the load reads
  // first; the image beside it is never written over with object text.
  bool GetFilePathOfObject(CObject* object, DString& out) override;
  uintptr_t GetRegistryTag() override { return reinterpret_cast<uintptr_t>(GetPreviewFactory()); }

  static ItemPreviewFactory GetPreviewFactory();
  const CFrameProcessStep& GetChain() const { return m_Chain; }
  bool IsChainInitialised() const { return m_bChainInitialised != 0; }

 private:
  CFrameProcessStep m_Chain;
  ClassInfo* m_pItemClass;  // not owned
  uint8_t m_bChainInitialised = 0;
};

// Draws the item frame with its blit type ("Transparent Mask" for a frame of another class).
class CStandAloneFramePreview : public CVisitorBase {
 public:
  CStandAloneFramePreview(CResourceListBase* list, int32_t index);

  void Draw(CFrameInterface* frame, int32_t x, int32_t y) override;
  void Update(float) override {}
  // The frame's bounds; all 0 without a frame.
  void GetBounds(CRect& bounds) override;

 private:
  CFrame* m_pFrame;  // not owned
};

// The engine's "Frames" list, handed to the start-up at program load.
CStandAloneFrameList& GetStandAloneFrameList();
// The game's "User Interface Textures" list; the game starts it.
CStandAloneFrameList& GetUserInterfaceTextureList();
