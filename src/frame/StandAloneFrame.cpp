#include "frame/StandAloneFrame.h"

#include <string>

#include "blit/BlitDispatch.h"
#include "blit/BlitType.h"
#include "blit/BlitTypeReferenceProperty.h"
#include "blit/Clip.h"
#include "core/Application.h"
#include "core/DString.h"
#include "core/FileUtils.h"
#include "core/ObjectFileNames.h"
#include "frame/FrameCacheSettings.h"
#include "frame/RunLengthEncode.h"
#include "object/BoolProperty.h"
#include "object/ClassInfo.h"
#include "object/IntProperty.h"
#include "object/NamedList.h"
#include "object/StartupLists.h"
#include "object/StaticInit.h"

IMPLEMENT_CLASS(CStandAloneFrame, 9.0f, &CStandAloneFrame::RegisterProperties);

namespace {

// Every run of "RLE All Copy" frames is transparent or literal: no fill run is this long.
constexpr uint32_t kNoFillLength = 64;
// What the cache settings return to after every build.
constexpr uint32_t kStandardCacheJPEGQuality = 65;

bool g_bRebuilding = false;

const char kRunLengthHelp[] =
    "This controls if the image is held in memory in a compressed format.  Images with tanslucency must be "
    "RLE to "
    "see the tanslucency.           Images that are designed to wrap (like window background textures) or "
    "that draw "
    "directly to the screen (like a load spinner) cannont be RLE encoded.";
const char kRLEAllCopyHelp[] =
    "This forces a frame that is RLEed to have no Fills in it.  Fills are   when the same pixel is repeated "
    "many "
    "times.  Things like JWindow Skin Alpha channels should set this so that they get the correct texture.  "
    " ";
const char kLossLessHelp[] =
    "This controls if the image is saved with lossy or loss less   compression.  Lossy compression makes a "
    "lower "
    "quality image   and a smaller file size, Loss Less is perfect quality but a   larger file size.";
const char kJPEGQualityHelp[] =
    "This controls the quality of the lossy compression.  A higher number makes a higher quality image with "
    "a "
    "larger file size.  A lower number will make a lower quality image with a smaller file size.";

const char* const kObsoleteNames[] = {
    "Loss Less",         "JPEG Quality",          "Quality",        "Image Quality", "Dither",
    "Remove Dead Alpha", "Remove Black Blending", "Final Bit Depth"};

void SetStep(CFrameProcessStep& chain, int32_t kind, bool on) {
  if (on) {
    chain.AddStep(kind);
  } else {
    chain.RemoveStep(kind);
  }
}

CStandAloneFrame* AsStandAloneFrame(void* object) { return static_cast<CStandAloneFrame*>(object); }

}  // namespace

int32_t FindBlitTypeIndex(const char* name) { return GetBlitTypeList()->Find(name); }

CStandAloneFrame::CStandAloneFrame() {
  ConstructOwnProperties();
  m_BlitTypeIndex = FindBlitTypeIndex("Transparent Mask");
}

CStandAloneFrame::~CStandAloneFrame() { DestructOwnProperties(); }

CBlitType* CStandAloneFrame::GetBlitType() const {
  CBlitType* blitType = GetBlitTypeById(m_BlitTypeIndex);
  // An index that a binary file could not resolve is -1: keep drawing.
  return blitType != nullptr ? blitType : GetTransparentMaskBlitType();
}

void CStandAloneFrame::MakeBuildChain(const CFrameProcessStep* source, CFrameProcessStep& out) const {
  out.Clear();
  const CFrameProcessStep* from = source != nullptr ? source : GetDefaultFrameChain();
  CFrameProcessStep::CopyChainInto(from, &out);
  out.SetTargetDepth(from->GetTargetDepth());
  out.RemoveStep(kFrameStepRunLength);
  out.RemoveStep(kFrameStepBitDepth);
  SetStep(out, kFrameStepRemoveBlackBlending, HasFlag(kStandAloneBlendedWithBlack));
  if (HasFlag(kStandAloneLoadBlackBiased)) {
    out.RemoveStep(kFrameStepRemoveBlackBlending);
    out.AddStep(kFrameStepBrightnessToAlpha);
  }
  if (HasFlag(kStandAloneChangeBitDepth)) {
    out.AddStep(HasFlag(kStandAloneDither) ? kFrameStepBitDepthDithered : kFrameStepBitDepth);
  }
  if (HasFlag(kStandAloneRunLengthEncode)) out.AddStep(kFrameStepRunLength);
  SetStep(out, kFrameStepCentreHotSpot, HasFlag(kStandAloneCenterHotSpot));
  SetStep(out, kFrameStepCropToContent, HasFlag(kStandAloneCropColor0));
}

bool CStandAloneFrame::BuildFromSource(const char* folder, const char* name, CFrameProcessStep* chain,
                                       int32_t unused, uint32_t fileSystemFlags) {
  CFrameProcessStep local;
  MakeBuildChain(chain, local);
  SetFrameCacheForceLossless(HasFlag(kStandAloneLossLess));
  SetFrameCacheJPEGQuality(m_JPEGQuality);
  const uint32_t fillLength = GetMinimumFillLength();
  if (HasFlag(kStandAloneRunLengthEncode) && HasFlag(kStandAloneRLEAllCopy))
    SetMinimumFillLength(kNoFillLength);
  const bool built = CFrame::BuildFromSource(folder, name, &local, unused, fileSystemFlags);
  SetMinimumFillLength(fillLength);
  SetFrameCacheForceLossless(false);
  SetFrameCacheJPEGQuality(kStandardCacheJPEGQuality);
  return built;
}

void CStandAloneFrame::AfterRead(CObjectSlot* replacementSlot) {
  CFrame::AfterRead(replacementSlot);
  if (HasFlag(kStandAloneLoadBlackBiased)) m_BlitTypeIndex = FindBlitTypeIndex("Blend Black Bias");
}

void CStandAloneFrame::OnPropertyChanged() {
  if (!IsLevelEditorWindowOpen() || g_bRebuilding) return;
  DString file;
  if (!GetFileNameForObject(this, file) || file.IsEmpty()) return;
  g_bRebuilding = true;
  SaveObject(this);
  DString folder, name;
  file.SplitPath(&folder, &name);
  const int32_t dot = name.IsEmpty() ? -1 : name.FindChar('.', name.GetLength() - 1, 0);
  if (dot >= 0) name = name.Left(uint32_t(dot));
  DString stale;
  stale.Format("%s/%s/-%s.frm16", GetCacheFolderName(), folder.GetText(), name.GetText());
  RemoveFile(stale.GetText(), 0);
  BuildFromSource(folder.GetText(), name.GetText(), nullptr, 1, 0);
  g_bRebuilding = false;
}

bool CStandAloneFrame::ChangeFlag(uint32_t flag, bool on) {
  if (HasFlag(flag) == on) return false;
  m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag);
  return true;
}

template <uint32_t Flag>
void CStandAloneFrame::SetFlag(void* object, uint32_t value) {
  CStandAloneFrame* frame = AsStandAloneFrame(object);
  if (frame->ChangeFlag(Flag, value != 0)) frame->OnPropertyChanged();
}

void CStandAloneFrame::SetLoadBlackBiased(void* object, uint32_t value) {
  CStandAloneFrame* frame = AsStandAloneFrame(object);
  const bool on = value != 0;
  if (!frame->ChangeFlag(kStandAloneLoadBlackBiased, on)) return;
  frame->m_BlitTypeIndex = FindBlitTypeIndex(on ? "Blend Black Bias" : "Transparent Mask");
  frame->OnPropertyChanged();
}

void CStandAloneFrame::SetJPEGQuality(void* object, uint32_t value) {
  CStandAloneFrame* frame = AsStandAloneFrame(object);
  if (frame->m_JPEGQuality == value) return;
  frame->m_JPEGQuality = value;
  frame->OnPropertyChanged();
}

void CStandAloneFrame::SetBlitTypeIndex(void* object, int32_t index) {
  CStandAloneFrame* frame = AsStandAloneFrame(object);
  frame->m_BlitTypeIndex = index;
  frame->ChangeFlag(kStandAloneLoadBlackBiased, index >= 0 && index == FindBlitTypeIndex("Blend Black Bias"));
  frame->OnPropertyChanged();
}

void CStandAloneFrame::RegisterProperties(ClassInfo* info) {
  const uint32_t flags = PROPERTY_OFFSET(CStandAloneFrame, m_Flags);
  auto flag = [&](const char* name, uint32_t mask, uint32_t visibility, uint8_t on,
                  CBitFlagProperty::Setter setter, const char* help) {
    info->AddProperty(
        new CBitFlagProperty(name, flags, sizeof(uint32_t), flags, mask, visibility, on, setter));
    if (help != nullptr) info->GetLastProperty()->SetDescription(help);
  };
  flag("Run Length Encode", kStandAloneRunLengthEncode, kPropertyShown, 1,
       &SetFlag<kStandAloneRunLengthEncode>, kRunLengthHelp);
  flag("RLE All Copy", kStandAloneRLEAllCopy, kPropertyShown, 0, &SetFlag<kStandAloneRLEAllCopy>,
       kRLEAllCopyHelp);
  flag("Crop Color 0", kStandAloneCropColor0, kPropertyShown, 1, &SetFlag<kStandAloneCropColor0>, nullptr);
  flag("Do Dither", kStandAloneDither, kPropertyShown, 1, &SetFlag<kStandAloneDither>, nullptr);
  flag("Change Bit Depth", kStandAloneChangeBitDepth, kPropertyHidden, 1, nullptr, nullptr);
  flag("Loss Less 2", kStandAloneLossLess, kPropertyShown, 0, &SetFlag<kStandAloneLossLess>, kLossLessHelp);
  const uint32_t quality = PROPERTY_OFFSET(CStandAloneFrame, m_JPEGQuality);
  info->AddProperty(new CUIntProperty("JPEG Quality 2", quality, sizeof(uint32_t), quality, kPropertyShown,
                                      80, &SetJPEGQuality, 0, 100));
  info->GetLastProperty()->SetDescription(kJPEGQualityHelp);
  flag("Center Hot Spot", kStandAloneCenterHotSpot, kPropertyShown, 0, &SetFlag<kStandAloneCenterHotSpot>,
       nullptr);
  flag("Blended With Black", kStandAloneBlendedWithBlack, kPropertyShown, 1,
       &SetFlag<kStandAloneBlendedWithBlack>, nullptr);
  flag("Load Black Biased", kStandAloneLoadBlackBiased, kPropertyShown, 0, &SetLoadBlackBiased, nullptr);
  info->AddProperty(new CBlitTypeReferenceProperty("Blit Type",
                                                   PROPERTY_OFFSET(CStandAloneFrame, m_BlitTypeIndex),
                                                   "Transparent Mask", &SetBlitTypeIndex));
  for (const char* name : kObsoleteNames) info->AddIgnoredPropertyName(name);
}

CStandAloneFrameList::CStandAloneFrameList(ClassInfo* itemClass)
    : CResourceList<CFrame>("TGA"), m_pItemClass(itemClass) {}

CStandAloneFrameList::~CStandAloneFrameList() = default;

void CStandAloneFrameList::SetChain(const CFrameProcessStep* chain) {
  m_Chain.Clear();
  if (chain != nullptr) {
    CFrameProcessStep::CopyChainInto(chain, &m_Chain);
    m_Chain.SetTargetDepth(chain->GetTargetDepth());
  }
  m_bChainInitialised = 1;
}

CObject* CStandAloneFrameList::CreateItem(const char* folder, const char* name) {
  if (!m_bChainInitialised) SetChain(GetDefaultFrameChain());
  CFrameProcessStep local;
  CFrameProcessStep::CopyChainInto(&m_Chain, &local);
  local.SetTargetDepth(m_Chain.GetTargetDepth());
  return CFrame::LoadOrBuildFromFile(folder, name, &local, 1, 0, m_pItemClass);
}

CObject* CStandAloneFrameList::CreateObjectFromFile(const char* folder, const char* name, CObject**) {
  return CreateItem(folder, name);
}

bool CStandAloneFrameList::GetFilePathOfObject(CObject* object, DString& out) {
  DString image;
  if (!CResourceList<CFrame>::GetFilePathOfObject(object, image)) return false;
  std::string path = image.GetText() ? image.GetText() : "";
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  path += ".txt";
  out = DString(path.c_str());
  return true;
}

namespace {

CVisitorBase* MakeStandAloneFramePreview(CResourceListBase* list, int32_t index) {
  return new CStandAloneFramePreview(list, index);
}

CFrame* ItemFrame(CResourceListBase* list, int32_t index) {
  return list != nullptr ? dynamic_cast<CFrame*>(list->GetObject(index)) : nullptr;
}

}  // namespace

ItemPreviewFactory CStandAloneFrameList::GetPreviewFactory() { return &MakeStandAloneFramePreview; }

CStandAloneFramePreview::CStandAloneFramePreview(CResourceListBase* list, int32_t index)
    : CVisitorBase(list, index), m_pFrame(ItemFrame(list, index)) {}

void CStandAloneFramePreview::Draw(CFrameInterface* frame, int32_t x, int32_t y) {
  if (m_pFrame == nullptr) return;
  auto* standAlone = dynamic_cast<CStandAloneFrame*>(m_pFrame);
  frame->BlitAt(m_pFrame, x, y,
                standAlone != nullptr ? standAlone->GetBlitType() : GetTransparentMaskBlitType());
}

void CStandAloneFramePreview::GetBounds(CRect& bounds) {
  bounds = CRect{0, 0, 0, 0};
  if (m_pFrame != nullptr) m_pFrame->GetBounds(bounds);
}

CStandAloneFrameList& GetStandAloneFrameList() {
  static CStandAloneFrameList s_List(CStandAloneFrame::SGetClassInfo());
  return s_List;
}

CStandAloneFrameList& GetUserInterfaceTextureList() {
  static CStandAloneFrameList s_List(CStandAloneFrame::SGetClassInfo());
  return s_List;
}

namespace {

void CreateStandAloneFrameLists() {
  SetStartupList(kStartupListFrames, &GetStandAloneFrameList());
  GetUserInterfaceTextureList();
}

const CStaticInitCall s_CreateLists(&CreateStandAloneFrameLists);

}  // namespace
