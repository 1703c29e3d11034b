/*
 * Keeps an animation as an array of owned frame pointers, where a null slot marks a missing frame,
 * together with flags, blit type, rate and offsets held as registered properties. LoadOrBuild
 * reads the cache when it lies in an archive or is newer than its sources; otherwise it runs a
 * folder of images through a chain of steps, writes the cache and reads it back. That cache is a
 * compressed text block, with the sequence's properties and then the frame list, followed by one
 * 32-bit sheet with the frames side by side. OnPropertyChanged saves an edited sequence and
 * rebuilds it, unless a file-wide flag shows that a load or rebuild is already running.
 */
#include "frame/Sequence.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "blit/BlitType.h"
#include "blit/BlitTypeReferenceProperty.h"
#include "blit/NormalBlitType.h"
#include "core/CharRoutines.h"
#include "core/CompressedBlock.h"
#include "core/EventPump.h"
#include "core/FatalError.h"
#include "core/File.h"
#include "core/FileEnumeration.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "core/LoadingConsole.h"
#include "core/MemoryFile.h"
#include "core/ObjectFileNames.h"
#include "core/Profiling.h"
#include "core/SystemCalls.h"
#include "frame/Frame.h"
#include "frame/FrameCacheSettings.h"
#include "frame/FrameFile.h"
#include "frame/FrameProcessStep.h"
#include "frame/FrameProcessSteps.h"
#include "frame/ImageIO.h"
#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/LastFileScope.h"
#include "object/ObjectFile.h"
#include "object/ObjectPointerProperty.h"

namespace {

// Raised while properties are read or reset, so that OnPropertyChanged does not take values
// arriving from a file for edits and start a save and rebuild.
uint8_t g_bSequenceLoading = 0;
// Raised by OnPropertyChanged around its own work; a change made during the rebuild then returns
// at once instead of recursing.
uint8_t g_bRebuilding = 0;
CProfileZone g_ReadBinaryZone("CSequence_ReadCustomPropBin");

// BuildFromImages sizes its name table by these two: 500 names of 200 bytes, 100,000 bytes in all.
// A sequence takes no more than 500 images.
constexpr uint32_t kImageNameSlots = 500;
constexpr uint32_t kImageNameStride = 200;

// Sets a byte flag for the life of the scope and puts the old value back after.
class CFlagScope {
 public:
  // The old value is kept, not assumed to be 0, so that an inner scope on a flag that is already
  // raised leaves it raised for the outer one.
  explicit CFlagScope(uint8_t& flag) : m_Flag(flag), m_Saved(flag) { m_Flag = 1; }
  ~CFlagScope() { m_Flag = m_Saved; }
  CFlagScope(const CFlagScope&) = delete;
  CFlagScope& operator=(const CFlagScope&) = delete;

 private:
  uint8_t& m_Flag;
  uint8_t m_Saved;
};

int32_t BlitTypeIndexOf(const char* name) { return GetBlitTypeList()->Find(name); }

// The sign test comes first so that an unset type, -1 from the constructor, cannot match a lookup
// that itself yields a negative index.
bool IsBlitType(int32_t index, const char* name) { return index >= 0 && index == BlitTypeIndexOf(name); }

// The name must stay equal to the one given to the array in
// CSequenceFrameInfoList::RegisterProperties, because Append uses the result without testing it.
ArrayProperty* FrameInfoArrayProperty() {
  return static_cast<ArrayProperty*>(CSequenceFrameInfoList::SGetClassInfo()->FindProperty("Frame Infos"));
}

}  // namespace

// Returns a reference, so that code elsewhere can hold the flag raised around its own loading.
uint8_t& SequenceLoadingFlag() { return g_bSequenceLoading; }

// Folder "Units" and name "Tank" give "Units/Tank.Sequence" under the cache folder. The source
// images lie in "Units/-Tank/", with a dash that the cache path leaves out. Null parts count as
// empty text.
void GetSequenceCachePath(DString& out, const char* folder, const char* name) {
  out.Format("%s/%s/%s.Sequence", GetCacheFolderName(), folder != nullptr ? folder : "",
             name != nullptr ? name : "");
}

// Compression is tested before the depth, so a compressed cache has one extension at every depth.
// An uncompressed one differs by depth: 16 bits gives "seq16", and a depth not listed gives empty
// text.
const char* GetSequenceCacheExtension() {
  if (IsFrameCacheCompressed()) return "SEQUENCE";
  // clang-format off
  switch (GetDefaultFrameBitDepth()) {
    case 8: return "seq";
    case 16: return "seq16";
    case 24: return "seq24";
    case 32: return "seq32";
    default: return "";
  }
  // clang-format on
}

// There is one static chain, cleared and refilled on each call, which wipes out what
// BuildProcessingChain changed for the sequence before. The caller must not delete it, and a
// pointer kept from an earlier call sees the refilled steps.
CFrameProcessStep* GetDefaultSequenceChain() {
  static CFrameProcessStep s_Chain;
  s_Chain.Clear();
  s_Chain.AddStep(kFrameStepAlphaFloor);
  s_Chain.AddStep(kFrameStepCropToContent);
  s_Chain.AddStep(kFrameStepRemoveBlackBlending);
  s_Chain.AddStep(kFrameStepBitDepth);
  s_Chain.AddStep(kFrameStepRunLength);
  return &s_Chain;
}

CFrameInfo::CFrameInfo() { ConstructOwnProperties(); }

CFrameInfo::~CFrameInfo() { DestructOwnProperties(); }

// These six values are a frame's record in the cache text: its rectangle on the sheet, with right
// and bottom exclusive, and the offset that ReadCache gives back to the frame.
void CFrameInfo::RegisterProperties(ClassInfo* info) {
  const auto add = [info](const char* name, uint32_t offset) {
    info->AddProperty(
        new CLongProperty(name, offset, sizeof(int32_t), offset, kPropertyHidden, 0, nullptr, 0, 0));
  };
  add("Left", PROPERTY_OFFSET(CFrameInfo, m_Left));
  add("Top", PROPERTY_OFFSET(CFrameInfo, m_Top));
  add("Right", PROPERTY_OFFSET(CFrameInfo, m_Right));
  add("Bottom", PROPERTY_OFFSET(CFrameInfo, m_Bottom));
  add("UpperLeftXOffset", PROPERTY_OFFSET(CFrameInfo, m_UpperLeftXOffset));
  add("UpperLeftYOffset", PROPERTY_OFFSET(CFrameInfo, m_UpperLeftYOffset));
}

IMPLEMENT_CLASS(CFrameInfo, 3.0f, &CFrameInfo::RegisterProperties);

CSequenceFrameInfoList::CSequenceFrameInfoList() { ConstructOwnProperties(); }

CSequenceFrameInfoList::~CSequenceFrameInfoList() { DestructOwnProperties(); }

// Takes ownership of info. Null is a valid entry and stands for a missing frame, which keeps list
// positions equal to frame positions. The array grows by one element through its property, and the
// pointer is then stored in the new slot; if no slot can be had, info is deleted here.
void CSequenceFrameInfoList::Append(CFrameInfo* info) {
  ArrayProperty* array = FrameInfoArrayProperty();
  const int32_t index = array->AppendElement(this);
  void* slot = index >= 0 ? array->GetElement(this, static_cast<uint32_t>(index)) : nullptr;
  if (slot == nullptr) {
    delete info;
    return;
  }
  static_cast<CObjectPointerProperty*>(array->GetElementProperty())->SetPointer(slot, info);
}

// Flags, blit type and rate are also properties of the sequence itself. ReadCache copies the
// values stored here over those it read with the sequence's own text, so the list's copy decides.
void CSequenceFrameInfoList::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CBoolProperty("WasRLE", PROPERTY_OFFSET(CSequenceFrameInfoList, m_bWasRLE), 1,
                                      PROPERTY_OFFSET(CSequenceFrameInfoList, m_bWasRLE), kPropertyHidden, 0,
                                      nullptr));
  info->AddProperty(new CUIntProperty("Flags", PROPERTY_OFFSET(CSequenceFrameInfoList, m_Flags),
                                      sizeof(uint32_t), PROPERTY_OFFSET(CSequenceFrameInfoList, m_Flags),
                                      kPropertyHidden, 0, nullptr, 0, 0));
  info->AddProperty(new CUIntProperty("BlitType", PROPERTY_OFFSET(CSequenceFrameInfoList, m_BlitType),
                                      sizeof(uint32_t), PROPERTY_OFFSET(CSequenceFrameInfoList, m_BlitType),
                                      kPropertyHidden, 0, nullptr, 0, 0));
  info->AddProperty(new CFloatProperty("FPS", PROPERTY_OFFSET(CSequenceFrameInfoList, m_FPS), sizeof(float),
                                       PROPERTY_OFFSET(CSequenceFrameInfoList, m_FPS), kPropertyHidden, 0.0f,
                                       nullptr, 0.0f, 0.0f, 1.0f));
  // Ties the count field and the pointer field together as one array whose elements are pointers
  // to CFrameInfo; Append reaches both through this property.
  info->AddProperty(new ArrayProperty(
      "Frame Infos", PROPERTY_OFFSET(CSequenceFrameInfoList, m_Count), sizeof(uint32_t), 0, 0,
      PROPERTY_OFFSET(CSequenceFrameInfoList, m_ppFrameInfos), sizeof(CFrameInfo**), "m_ChildList", false,
      new CObjectPointerProperty("Frame Info", 0, sizeof(CObject*), 0, CFrameInfo::SGetClassInfo(),
                                 kPropertyHidden),
      kPropertyHidden, nullptr));
}

IMPLEMENT_CLASS(CSequenceFrameInfoList, 2.0f, &CSequenceFrameInfoList::RegisterProperties);

// The assignments come after ConstructOwnProperties so that they have the last word: a new
// sequence has the centre hot spot flag alone and no blit type, while the defaults registered
// below turn on further flags.
CSequence::CSequence() {
  ConstructOwnProperties();
  m_Flags = kSequenceCenterHotSpot;
  m_BlitType = -1;
  m_XOffset = 0;
  m_YOffset = 0;
}

// The frame array is not a registered property, so it is released by hand.
CSequence::~CSequence() {
  FreeFrames();
  DestructOwnProperties();
}

// Each mask gives a function of its own, which a bit-flag property can hold as a plain pointer.
// Any value other than 0 sets the bits: flags 5 with mask 4 and value 0 become 1. An unchanged
// word returns early, so the changed handler is not run for nothing.
template <uint32_t Mask>
void CSequence::SetFlag(void* object, uint32_t value) {
  auto* sequence = static_cast<CSequence*>(object);
  const uint32_t flags = value != 0 ? sequence->m_Flags | Mask : sequence->m_Flags & ~Mask;
  if (flags == sequence->m_Flags) return;
  sequence->m_Flags = flags;
  sequence->GetPropertyChangedHandler()(sequence);
}

void CSequence::SetBlitTypeIndex(void* object, int32_t index) {
  auto* sequence = static_cast<CSequence*>(object);
  if (sequence->m_BlitType == index) return;
  sequence->m_BlitType = index;
  sequence->GetPropertyChangedHandler()(sequence);
}

void CSequence::SetJPEGQuality(void* object, uint32_t quality) {
  auto* sequence = static_cast<CSequence*>(object);
  if (sequence->m_JPEGQuality == quality) return;
  sequence->m_JPEGQuality = quality;
  sequence->GetPropertyChangedHandler()(sequence);
}

// Frames carry the sequence's offsets inside their own, so the old pair is taken out before the
// new one goes in. From 10 to 15 the frames move by -10 and then by 15, a net 5. The changed
// handler is not called, since the held frames are corrected in place and need no rebuild.
void CSequence::SetXOffset(void* object, int32_t value) {
  auto* sequence = static_cast<CSequence*>(object);
  sequence->OffsetFrames(-sequence->m_XOffset, -sequence->m_YOffset);
  sequence->m_XOffset = value;
  sequence->OffsetFrames(sequence->m_XOffset, sequence->m_YOffset);
  sequence->ComputeBounds();
}

void CSequence::SetYOffset(void* object, int32_t value) {
  auto* sequence = static_cast<CSequence*>(object);
  sequence->OffsetFrames(-sequence->m_XOffset, -sequence->m_YOffset);
  sequence->m_YOffset = value;
  sequence->OffsetFrames(sequence->m_XOffset, sequence->m_YOffset);
  sequence->ComputeBounds();
}

// Text, copies and editors can name any count; only the frames held are counted, so that
// nothing walks or writes frames that do not exist.
void CSequence::SetFrameCount(void* object, uint32_t count) {
  auto* sequence = static_cast<CSequence*>(object);
  // A lower count hides the frames past it but does not free them; m_FrameSlots still holds the
  // true length of the array.
  sequence->m_FrameCount = std::min(count, sequence->m_FrameSlots);
}

void CSequence::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CUIntProperty("", PROPERTY_OFFSET(CSequence, m_FrameCount), sizeof(uint32_t),
                                      PROPERTY_OFFSET(CSequence, m_FrameCount), kPropertyHidden, 0,
                                      &CSequence::SetFrameCount, 0, 0));
  info->AddProperty(new CFloatProperty(
      "Image/Frames Per Second", PROPERTY_OFFSET(CSequence, m_FramesPerSecond), sizeof(float),
      PROPERTY_OFFSET(CSequence, m_FramesPerSecond), kPropertyShown, 15.0f, nullptr, 0.0f, 0.0f, 1.0f));
  info->AddProperty(new CBlitTypeReferenceProperty("Render/Blit Type", PROPERTY_OFFSET(CSequence, m_BlitType),
                                                   "Transparent Mask", &CSequence::SetBlitTypeIndex));
  info->AddProperty(new CIntProperty("Render/X Offset", PROPERTY_OFFSET(CSequence, m_XOffset),
                                     sizeof(int32_t), PROPERTY_OFFSET(CSequence, m_XOffset), kPropertyShown,
                                     0, &CSequence::SetXOffset, 0, 0));
  info->AddProperty(new CIntProperty("Render/Y Offset", PROPERTY_OFFSET(CSequence, m_YOffset),
                                     sizeof(int32_t), PROPERTY_OFFSET(CSequence, m_YOffset), kPropertyShown,
                                     0, &CSequence::SetYOffset, 0, 0));
  const uint32_t flags = PROPERTY_OFFSET(CSequence, m_Flags);
  // All flag properties share the m_Flags word and differ in mask, default and setter. Their names
  // are kept in saved text, so the spelling has to stay as it is, odd ones included.
  const auto flag = [info, flags](const char* name, uint32_t mask, uint8_t on,
                                  CBitFlagProperty::Setter setter) {
    info->AddProperty(
        new CBitFlagProperty(name, flags, sizeof(uint32_t), flags, mask, kPropertyShown, on, setter));
  };
  flag("Image/Center Hot Spot", kSequenceCenterHotSpot, 1, &CSequence::SetFlag<kSequenceCenterHotSpot>);
  flag("Image/Blended With Black", kSequenceBlendedWithBlack, 1,
       &CSequence::SetFlag<kSequenceBlendedWithBlack>);
  flag("Load/Crop Clor 0", kSequenceCropColor0, 1, &CSequence::SetFlag<kSequenceCropColor0>);
  flag("Load/Use 8 Bit Alpha", kSequenceUse8BitAlpha, 0, &CSequence::SetFlag<kSequenceUse8BitAlpha>);
  flag("Load/Run Length Encode", kSequenceRunLengthEncode, 1, &CSequence::SetFlag<kSequenceRunLengthEncode>);
  flag("Image/Do Dither", kSequenceDoDither, 1, &CSequence::SetFlag<kSequenceDoDither>);
  flag("Image/Loss Less 2", kSequenceLossLess, 0, &CSequence::SetFlag<kSequenceLossLess>);
  info->GetLastProperty()->SetDescription(
      "This controls if the image is saved with lossy or loss less   compression.  Lossy compression makes a "
      "lower "
      "quality image   and a smaller file size, Loss Less is perfect quality but a   larger file size.");
  info->AddProperty(new CUIntProperty("Image/JPEG Quality 2", PROPERTY_OFFSET(CSequence, m_JPEGQuality),
                                      sizeof(uint32_t), PROPERTY_OFFSET(CSequence, m_JPEGQuality),
                                      kPropertyShown, 80, &CSequence::SetJPEGQuality, 0, 100));
  info->GetLastProperty()->SetDescription(
      "This controls the quality of the lossy compression.  A higher number makes a higher quality image "
      "with a "
      "larger file size.  A lower number will make a lower quality image with a smaller file size.");
  // These names are registered as ignored. The current properties ending in 2 must keep that
  // ending, or they would collide with the names listed here.
  for (const char* obsolete : {"Loss Less", "JPEG Quality", "Quality", "Quality2", "Dither", "Fixed Width"}) {
    info->AddIgnoredPropertyName(obsolete);
  }
}

IMPLEMENT_CLASS(CSequence, 120.0f, &CSequence::RegisterProperties);

// Walks the slots and not the count, because SetFrameCount can make the count smaller than the
// array. The frames come from new and the array from calloc or realloc, hence delete for one and
// free for the other. The count drops to 0 as well, so a caller that still needs it must copy it
// first.
void CSequence::FreeFrames() {
  for (uint32_t i = 0; i < m_FrameSlots; ++i) delete m_ppFrames[i];
  std::free(m_ppFrames);
  m_ppFrames = nullptr;
  m_FrameSlots = 0;
  m_FrameCount = 0;
}

// Drops the present frames and makes count null slots. The zeroed memory lets FreeFrames run on a
// half-filled array. m_FrameCount stays 0 until the caller raises it; a count of 0 succeeds with
// no array.
bool CSequence::AllocateFrames(uint32_t count) {
  FreeFrames();
  if (count == 0) return true;
  m_ppFrames = static_cast<CFrame**>(std::calloc(count, sizeof(CFrame*)));
  if (m_ppFrames == nullptr) return false;
  m_FrameSlots = count;
  return true;
}

// Takes ownership of frame, which may be null to hold a place. When realloc fails the old array is
// still valid and stays in use, and the new frame is deleted. Otherwise the count is set to the
// full slot number, ending any lower count set before.
void CSequence::AppendFrame(CFrame* frame) {
  auto* grown = static_cast<CFrame**>(std::realloc(m_ppFrames, sizeof(CFrame*) * (m_FrameSlots + 1)));
  if (grown == nullptr) {
    delete frame;
    return;
  }
  m_ppFrames = grown;
  m_ppFrames[m_FrameSlots++] = frame;
  m_FrameCount = m_FrameSlots;
  ComputeBounds();
}

void CSequence::ResetAllPropertiesToDefault() {
  // The frame count is a property: its reset must take the frames with it.
  FreeFrames();
  // Held during the base reset, which can run the setters above; their changed handler must not
  // save and rebuild a sequence that is half reset.
  CFlagScope loading(g_bSequenceLoading);
  CObject::ResetAllPropertiesToDefault();
}

// Calling this with a pair and then with the negated pair leaves the frames where they were, which
// the offset setters depend on. Null slots are skipped.
void CSequence::OffsetFrames(int32_t dx, int32_t dy) {
  for (uint32_t i = 0; i < HeldFrames(); ++i) {
    if (m_ppFrames[i] != nullptr) m_ppFrames[i]->MoveOffset(-dx, -dy);
  }
}

// Null means either an index past the held frames or a slot whose image is missing, so callers
// have to test the result.
CFrame* CSequence::GetFrame(uint32_t index) { return index < HeldFrames() ? m_ppFrames[index] : nullptr; }

// Works from the shared tick count, with no start time per sequence, so sequences of equal rate
// and length show the same index at the same moment. At 15 frames per second, tick 1000 gives 15,
// and with 8 frames that is index 7.
CFrame* CSequence::GetFrameAtTime() {
  if (m_FrameCount == 0) return nullptr;
  const float n = static_cast<float>(GetTickCount24()) * m_FramesPerSecond * 0.001f;
  const double rounded = std::nearbyint(static_cast<double>(n));
  // An infinite or NaN rate would make the conversion to an integer undefined, so it falls back to
  // the first frame.
  if (!std::isfinite(rounded)) return GetFrame(0);
  const int64_t count = m_FrameCount;
  // The remainder is taken in floating point, so that the integer conversion only sees a value
  // smaller than the count. It keeps the sign of the rate: with 8 frames, -3 becomes 5 in the next
  // step.
  int64_t index = static_cast<int64_t>(std::fmod(rounded, static_cast<double>(count)));
  if (index < 0) index += count;
  return GetFrame(static_cast<uint32_t>(index));
}

CFrame* CSequence::GetFrameAtFraction(float fraction) {
  if (m_FrameCount == 0) return nullptr;
  const float scaled = static_cast<float>(m_FrameCount) * fraction;
  // Written as a negated test so that NaN is caught together with zero and negative fractions.
  if (!(scaled > 0.0f)) return GetFrame(0);
  // With 8 frames, 0.5 gives index 4. A fraction of 1.0 scales to 8, one past the end, and is held
  // at 7.
  const uint32_t index =
      scaled >= static_cast<float>(m_FrameCount) ? m_FrameCount - 1 : static_cast<uint32_t>(scaled);
  return GetFrame(index);
}

// A result of 0 means the first frame, a null argument or a frame this sequence does not hold; it
// cannot tell them apart.
uint32_t CSequence::IndexOfFrame(CFrame* frame) {
  if (frame == nullptr) return 0;
  for (uint32_t i = 0; i < HeldFrames(); ++i) {
    if (m_ppFrames[i] == frame) return i;
  }
  return 0;
}

void CSequence::ComputeBounds() {
  // Starts inside out, so that the first frame's edges replace these values. With no frames the
  // rectangle stays inside out, with left greater than right.
  m_Bounds = CRect{99999, 999999, -999999, -999999};
  for (uint32_t i = 0; i < HeldFrames(); ++i) {
    if (m_ppFrames[i] == nullptr) continue;
    CRect frame;
    m_ppFrames[i]->GetBounds(frame);
    m_Bounds.left = std::min(m_Bounds.left, frame.left);
    m_Bounds.top = std::min(m_Bounds.top, frame.top);
    m_Bounds.right = std::max(m_Bounds.right, frame.right);
    m_Bounds.bottom = std::max(m_Bounds.bottom, frame.bottom);
  }
}

// Adds the whole offsets without taking old ones out, so it must run once, on frames that do not
// carry them yet.
void CSequence::ApplyOffsets() {
  OffsetFrames(m_XOffset, m_YOffset);
  ComputeBounds();
}

CBlitType* CSequence::GetBlitType() { return m_BlitType >= 0 ? GetBlitTypeById(m_BlitType) : nullptr; }

uint32_t CSequence::GetMemoryUsage() {
  uint32_t bytes = GetClassInfo()->GetObjectSize();
  for (uint32_t i = 0; i < HeldFrames(); ++i) {
    if (m_ppFrames[i] != nullptr) bytes += m_ppFrames[i]->GetMemoryUsage();
    bytes += 4;
  }
  return bytes;
}

// A "Load Black Bias" entry is turned into a blit type: a nonzero value selects "Blend Black
// Bias", and 0 leaves the type alone. The field is written directly, so no change is announced.
// Every other name goes to the base class.
void CSequence::ReadCustomProperties(const DString& name, const DString& value, CObjectFile* file) {
  if (name.CompareNoCaseToText("Load Black Bias") == 0) {
    if (ParseIntegerText32(value.GetText()) != 0) m_BlitType = BlitTypeIndexOf("Blend Black Bias");
    return;
  }
  CObject::ReadCustomProperties(name, value, file);
}

// The order is fixed by ReadCustomPropBin: base data, four bounds, then a presence byte per held
// frame, followed by its record if the byte is 1. A frame without width or height is written as
// absent. Three frames with the middle one null give 1, record, 0, 1, record.
void CSequence::WriteCustomPropBin(CObjectFile* file) {
  CObject::WriteCustomPropBin(file);
  file->WriteInt(m_Bounds.left).WriteInt(m_Bounds.top).WriteInt(m_Bounds.right).WriteInt(m_Bounds.bottom);
  for (uint32_t i = 0; i < HeldFrames(); ++i) {
    CFrame* frame = GetFrame(i);
    const bool present = frame != nullptr && frame->GetWidth() != 0 && frame->GetHeight() != 0;
    file->WriteByte(present ? 1 : 0);
    if (present) WriteFrameRecord(frame, *file);
  }
}

bool CSequence::ReadCustomPropBin(CObjectFile* file) {
  CProfileZoneScope zone(g_ReadBinaryZone);
  // The count came with the properties: it names the frames the file still has to hold.
  const uint32_t count = m_FrameCount;
  // This also sets m_FrameCount to 0, which is why the count was copied before it.
  FreeFrames();
  if (!CObject::ReadCustomPropBin(file)) return false;
  int32_t bounds[4];
  if (!ReadPropertyBytes(file, bounds, sizeof bounds)) return false;
  // Every frame takes at least its presence byte, which bounds the count before anything is
  // allocated for it.
  if (static_cast<int64_t>(count) > PropertyBytesLeft(file) || !AllocateFrames(count)) return false;
  m_FrameCount = count;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t present = 0;
    if (!ReadPropertyBytes(file, &present, 1)) {
      FreeFrames();
      return false;
    }
    // An absent frame has no record, so the next byte read belongs to the next frame and the slot
    // stays null.
    if (present != 1) continue;
    auto* frame = new CFrame;
    // Stored before its record is read, so that FreeFrames also deletes it when the read fails.
    m_ppFrames[i] = frame;
    if (!ReadFrameRecord(frame, *file)) {
      FreeFrames();
      return false;
    }
  }
  m_Bounds = CRect{bounds[0], bounds[1], bounds[2], bounds[3]};
  return true;
}

// Ends in one of three ways: the text is read, or the defaults are set and written out as a new
// Properties.txt, or the program stops with a fatal error because that file cannot be created
// either.
void CSequence::ReadProperties(const char* folder, const char* name) {
  DString path;
  path.Format("%s/-%s/Properties.txt", folder, name);
  {
    CObjectFile file;
    if (file.Open(path.GetText(), kOpenRead | kOpenInMemory, true)) {
      CLastFileOpenedScope source(path);
      CFlagScope loading(g_bSequenceLoading);
      ReadFromStream(&file);
      file.Close();
      return;
    }
  }
  ResetAllPropertiesToDefault();
  CObjectFile file;
  if (file.Open(path.GetText(), 3, true)) {
    WriteText(&file, true);
    file.Close();
    return;
  }
  DString text;
  text.Format(
      "The sequence \"%s/%s\" has no Properties.txt or it is unreadable and one cannot be created!\n"
      "It has most likely been zipped without first being tested in the game.\n"
      "Unzip it and test it, then zip it back up.  Or delete the properties.txt and let the game build a new "
      "one.",
      folder, name);
  ExitWithFatalDataError("Can't Read Or Save Properties", text.GetText());
}

// Compares the cache with each image type in the source folder and with Properties.txt, and stops
// at the first one that is newer.
bool CSequence::IsCacheOutOfDate(const char* folder, const char* name) {
  DString cache;
  GetSequenceCachePath(cache, folder, name);
  for (uint32_t i = 0; i < GetImageIOCount(); ++i) {
    DString pattern;
    pattern.Format("%s/-%s/*%s", folder, name, GetImageIOExtension(i));
    if (IsNewerNames(pattern.GetText(), cache.GetText())) return true;
  }
  DString properties;
  properties.Format("%s/-%s/Properties.txt", folder, name);
  if (IsNewerNames(properties.GetText(), cache.GetText())) return true;
  // Pixels are palette indices at 8 bits, so a newer palette matters at that depth alone.
  return GetDefaultFrameBitDepth() == 8 && IsNewerNames("Cache/Palettes/GamePalette.pal", cache.GetText());
}

bool CSequence::LoadOrBuild(const char* folder, const char* name, CFrameProcessStep* chain) {
  DString cache;
  GetSequenceCachePath(cache, folder, name);
  const bool inArchive = FileExistsInArchives(cache.GetText(), 0);
  // An archived cache skips the date comparison altogether. If it then fails to load,
  // BuildFromImages ends the program, since it does not replace a cache held in an archive.
  const bool outOfDate = !inArchive && IsCacheOutOfDate(folder, name);
  if ((inArchive || !outOfDate) && LoadFromCache(folder, name)) return true;
  DString message;
  message.Format("Building sequence \"%s/%s\" from Images", folder, name);
  GetLoadingMessages().DrawMessage(message.GetText(), true);
  bool result = BuildFromImages(folder, name, chain);
  // When the source folder holds no images, the build returns false before it deletes anything, so
  // a cache judged out of date can still be used here.
  if (!result) result = LoadFromCache(folder, name);
  return result;
}

// Changes the chain it is given, the caller's own included, and returns that same chain. The flags
// and blit type must be loaded beforehand.
CFrameProcessStep* CSequence::BuildProcessingChain(CFrameProcessStep* chain) {
  CFrameProcessStep* result = chain != nullptr ? chain : GetDefaultSequenceChain();
  if ((m_Flags & kSequenceDoDither) != 0) {
    result->RemoveStep(kFrameStepBitDepth);
    result->AddStep(kFrameStepBitDepthDithered);
  }
  if ((m_Flags & kSequenceUse8BitAlpha) != 0) {
    result->RemoveStep(kFrameStepRunLength);
    result->AddStep(kFrameStepRunLengthTranslucent);
    // The floor step is replaced only where one was present, so a caller's chain without it does
    // not gain one.
    if (result->RemoveStep(kFrameStepAlphaFloor)) result->InsertStep(new CAlphaFloorStep(3));
  }
  // Has to follow the translucent choice above, which adds a run-length step; the other way round,
  // that step would survive with encoding switched off.
  if ((m_Flags & kSequenceRunLengthEncode) == 0) {
    result->RemoveStep(kFrameStepRunLength);
    result->RemoveStep(kFrameStepRunLengthTranslucent);
  }
  if ((m_Flags & kSequenceCenterHotSpot) != 0) result->AddStep(kFrameStepCentreHotSpot);
  if ((m_Flags & kSequenceBlendedWithBlack) == 0) result->RemoveStep(kFrameStepRemoveBlackBlending);
  // This blit type and the one after it put their own step in place of the removal of black
  // blending, even when the blended-with-black flag would have kept it.
  if (IsBlitType(m_BlitType, "Blend Black Bias")) {
    result->RemoveStep(kFrameStepRemoveBlackBlending);
    result->AddStep(kFrameStepBrightnessToAlpha);
  }
  if (IsBlitType(m_BlitType, "Blend Amplify Light")) {
    result->RemoveStep(kFrameStepRemoveBlackBlending);
    result->AddStep(kFrameStepDarkCut);
  }
  if ((m_Flags & kSequenceCropColor0) == 0) result->RemoveStep(kFrameStepCropToContent);
  return result;
}

// Returns false with the held frames untouched when no images are found. Once the slots are
// allocated it returns true even if single images fail to load; their slots stay null and the
// others keep their positions.
bool CSequence::BuildFromImages(const char* folder, const char* name, CFrameProcessStep* chain) {
  DString cache;
  GetSequenceCachePath(cache, folder, name);
  if (FileExistsInArchives(cache.GetText(), 0)) {
    DString text;
    text.Format("Sequence \"%s\" could not be re-built because it is storred in an achive", cache.GetText());
    ExitWithFatalDataError("Fatal Error loading a sequence", text.GetText());
  }

  DString imageFolder;
  imageFolder.Format("%s/-%s/", folder, name);
  CFileTypeFilter filter;
  filter.SetFolder(imageFolder.GetText());
  for (uint32_t i = 0; i < GetImageIOCount(); ++i) filter.AddExtension(GetImageIOExtension(i));
  filter.SetNameForm(1);
  filter.SetFlags(2);
  std::vector<char> table(kImageNameSlots * kImageNameStride, '\0');
  const uint32_t found =
      EnumerateIntoArray(filter, table.data(), nullptr, kImageNameStride, kImageNameSlots, 0);
  if (found == 0) return false;
  const uint32_t count = std::min(found, kImageNameSlots);

  std::vector<DString> names;
  names.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    DString image(&table[i * kImageNameStride]);
    // Cuts off a dot and three letters, "Walk01.tga" becoming "Walk01", because FindImageFile is
    // given the bare name.
    if (image.GetLength() >= 4) image = image.Left(image.GetLength() - 4);
    names.push_back(image);
  }

  // Must come before the chain is built, which depends on the flags and blit type read here.
  ReadProperties(folder, name);
  CFrameProcessStep* used = BuildProcessingChain(chain);
  {
    // The file is opened only to learn whether it exists, and closed again before it is removed.
    CFile stale;
    const bool exists = CFile_Open(stale, cache.GetText(), kOpenRead);
    stale.Close();
    if (exists) RemoveFile(cache.GetText(), 0);
  }

  // This order becomes the frame order. It compares text and not numbers, so "Walk10" comes before
  // "Walk2" and numbered images need leading zeros.
  std::sort(names.begin(), names.end(), [](const DString& a, const DString& b) {
    return CompareNoCaseText(a.GetText(), b.GetText()) < 0;
  });
  if (!AllocateFrames(count)) return false;

  CLoadingMessages& messages = GetLoadingMessages();
  messages.DrawMessage(" : Seq Frm(?]: ", false);
  // Noted before the steps are taken out below: the cache has to record that the frames were meant
  // to be run-length encoded.
  const bool wasRLE = used->HasStep(kFrameStepRunLength) || used->HasStep(kFrameStepRunLengthTranslucent);
  // For a compressed cache these steps are left out here, because ReadCache runs a depth step on
  // each frame it cuts from the sheet, and a run-length step when wasRLE was saved.
  if (IsFrameCacheCompressed()) {
    used->RemoveStep(kFrameStepBitDepth);
    used->RemoveStep(kFrameStepRunLength);
    used->RemoveStep(kFrameStepRunLengthTranslucent);
  }

  DString sourceFolder;
  sourceFolder.Format("%s/-%s", folder, name);
  for (uint32_t i = 0; i < count; ++i) {
    auto* frame = new CFrame;
    m_ppFrames[i] = frame;
    DString number;
    number.Format("%04d", static_cast<int>(i + 1));
    messages.DrawMessage(number.GetText(), false);
    std::unique_ptr<CFrameImageIO> reader(FindImageFile(sourceFolder.GetText(), names[i].GetText(), 0));
    if (reader == nullptr || !reader->LoadFrame(frame, used, 0)) {
      delete frame;
      m_ppFrames[i] = nullptr;
    }
    m_FrameCount = i + 1;
  }
  messages.DrawMessage("", true);
  // The offsets go into the frames before the cache is written. Frames read back therefore carry
  // them already, and ReadCache must not apply them again.
  ApplyOffsets();
  if (m_FrameCount > 0) {
    // Reading the new cache straight back gives the same frames as a later start would. If the
    // cache cannot be opened, LoadFromCache returns early and the frames built here stay in use.
    SaveCache(folder, name, m_JPEGQuality, (m_Flags & kSequenceLossLess) != 0, wasRLE);
    LoadFromCache(folder, name);
  }
  PumpSystemEvents();
  return true;
}

bool CSequence::SaveCache(const char* folder, const char* name, uint32_t jpegQuality, bool lossless,
                          bool wasRLE) {
  DString path;
  GetSequenceCachePath(path, folder, name);
  CObjectFile file;
  if (!file.Open(path.GetText(), kOpenCreate | kOpenWrite | kOpenCreateFolders, true)) return false;
  const bool ok = WriteCache(file, jpegQuality, lossless, wasRLE);
  // Close stands first so that it also runs after a failed write.
  return file.Close() && ok;
}

bool CSequence::WriteCache(CFile& file, uint32_t jpegQuality, bool lossless, bool wasRLE) {
  CSequenceFrameInfoList list;
  list.m_bWasRLE = wasRLE ? 1 : 0;
  list.m_Flags = m_Flags;
  list.m_BlitType = static_cast<uint32_t>(m_BlitType);
  list.m_FPS = m_FramesPerSecond;

  // Frames are laid left to right along the top edge. Sizes 30x40 and 20x50 give columns 0 to 30
  // and 30 to 50 on a sheet of 50x50.
  int32_t x = 0, sheetWidth = 0, sheetHeight = 0;
  for (uint32_t i = 0; i < HeldFrames(); ++i) {
    CFrame* frame = GetFrame(i);
    if (frame == nullptr) {
      // The null entry keeps the list in step with the frames; the drawing loop below and
      // ReadCache both pair them by index.
      list.Append(nullptr);
      continue;
    }
    CRect bounds;
    frame->GetBounds(bounds);
    auto* info = new CFrameInfo;
    info->m_Left = x;
    info->m_Right = x + (bounds.right - bounds.left);
    info->m_Top = 0;
    info->m_Bottom = bounds.bottom - bounds.top;
    info->m_UpperLeftXOffset = frame->GetOffsetX();
    info->m_UpperLeftYOffset = frame->GetOffsetY();
    x = info->m_Right;
    sheetHeight = std::max(sheetHeight, info->m_Bottom);
    sheetWidth = std::max(sheetWidth, x);
    list.Append(info);
  }

  bool ok;
  {
    CObjectFile text;
    text.OpenOnStream(new CMemoryFile, 3, true);
    // ReadCache reads the two objects back in this order, the sequence first and then the list.
    WriteText(&text, true);
    list.WriteText(&text, true);
    text.FinishReferences();
    const uint32_t size = text.GetSize();
    std::unique_ptr<uint8_t, decltype(&std::free)> bytes(text.TakeBuffer(), &std::free);
    text.Close();
    ok = bytes != nullptr && WriteCompressedBlock(file, bytes.get(), size, 9);
  }

  // With no area to draw, no sheet follows the text. ReadCache covers this by not looking for one
  // when every list entry is null.
  if (ok && sheetWidth != 0 && sheetHeight != 0) {
    CFrame sheet;
    ok = sheet.Create(sheetWidth, sheetHeight, 32);
    for (uint32_t i = 0; ok && i < HeldFrames(); ++i) {
      CFrame* frame = GetFrame(i);
      CFrameInfo* info = list.GetAt(i);
      if (frame == nullptr || info == nullptr) continue;
      // The frame's own offset is subtracted because the blit adds it: with left 30 and offset -4,
      // x is 34 and the pixels land at 30.
      sheet.BlitAt(frame, info->m_Left - frame->GetOffsetX(), info->m_Top - frame->GetOffsetY(),
                   GetNormalBlitType());
    }
    ok = ok && WriteFramePixels32(&sheet, file, static_cast<int32_t>(jpegQuality), lossless);
  }
  return ok;
}

// A cache that cannot be opened leaves the held frames alone; once it is open, ReadCache frees
// them before reading.
bool CSequence::LoadFromCache(const char* folder, const char* name) {
  DString path;
  GetSequenceCachePath(path, folder, name);
  CLastFileOpenedScope source(path);
  CObjectFile file;
  if (!file.Open(path.GetText(), kOpenRead | kOpenInMemory, true)) return false;
  const bool ok = ReadCache(file);
  file.Close();
  return ok;
}

// Fails only when the text block cannot be read. A missing or damaged sheet still succeeds, with
// null slots, so that the frame count and timing survive.
bool CSequence::ReadCache(CFile& file) {
  CFlagScope loading(g_bSequenceLoading);
  FreeFrames();
  CSequenceFrameInfoList list;

  uint32_t size = 0;
  uint8_t* bytes = ReadCompressedBlock(file, size);
  if (bytes == nullptr) return false;
  {
    CObjectFile text;
    if (!text.OpenOnStream(new CMemoryFile(bytes, size, true), 4, true)) return false;
    if (!ReadFromStream(&text) || !list.ReadFromStream(&text)) return false;
    text.Close();
  }
  // The frames come from the sheet, not from the frame count of the text.
  FreeFrames();
  m_Flags = list.m_Flags;
  // A type of -1 was saved as 4294967295 and becomes -1 again through this cast.
  m_BlitType = static_cast<int32_t>(list.m_BlitType);
  m_FramesPerSecond = list.m_FPS;

  const uint32_t count = list.GetCount();
  if (count == 0) return true;
  bool anyInfo = false;
  for (uint32_t i = 0; i < count && !anyInfo; ++i) anyInfo = list.GetAt(i) != nullptr;
  CFrame sheet;
  if (!anyInfo || !ReadFramePixels32(&sheet, file)) {
    for (uint32_t i = 0; i < count; ++i) AppendFrame(nullptr);
    return true;
  }
  const CRect sheetRect{0, 0, sheet.GetWidth(), sheet.GetHeight()};
  for (uint32_t i = 0; i < count; ++i) {
    CFrameInfo* info = list.GetAt(i);
    if (info == nullptr) {
      AppendFrame(nullptr);
      continue;
    }
    // A rectangle outside the sheet is damage: the frame is lost, its neighbours keep their places.
    const CRect rect{info->m_Left, info->m_Top, info->m_Right, info->m_Bottom};
    if (rect.left < 0 || rect.top < 0 || rect.right > sheetRect.right || rect.bottom > sheetRect.bottom ||
        rect.left >= rect.right || rect.top >= rect.bottom) {
      AppendFrame(nullptr);
      continue;
    }
    auto* frame = new CFrame;
    frame->CreateFromRect(&sheet, rect);
    CFrameProcessStep chain;
    chain.AddStep((m_Flags & kSequenceDoDither) != 0 ? kFrameStepBitDepthDithered : kFrameStepBitDepth);
    // The sheet holds plain 32-bit pixels, so the depth conversion and run-length form are made
    // anew on each load.
    if (list.m_bWasRLE) chain.AddStep(kFrameStepRunLength);
    chain.ApplyChain(frame);
    // Set after the chain has run, so that the saved offset replaces whatever the steps left in
    // the frame.
    frame->SetOffset(info->m_UpperLeftXOffset, info->m_UpperLeftYOffset);
    AppendFrame(frame);
  }
  return true;
}

void CSequence::OnPropertyChanged(CSequence* sequence) {
  if (g_bSequenceLoading || g_bRebuilding || sequence == nullptr) return;
  CFlagScope guard(g_bRebuilding);
  // Saved before the rebuild, which reads the settings back from disk and would otherwise use the
  // old ones.
  SaveObject(sequence);
  DString fileName;
  if (!GetFileNameForObject(sequence, fileName)) return;
  // A writable copy, with its closing zero, because RemoveFileNamePart changes the text in place.
  std::vector<char> path(fileName.GetText(), fileName.GetText() + fileName.GetLength() + 1);
  RemoveFileNamePart(path.data());
  std::string folder(path.data());
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  // Takes the path apart into the arguments of LoadOrBuild: "Art/Units/-Tank" gives the folder
  // "Art/Units" and the component "-Tank", whose first character, the dash of source folders, is
  // then dropped to leave "Tank".
  const size_t cut = folder.find_last_of("/\\");
  const std::string listFolder = cut == std::string::npos ? std::string() : folder.substr(0, cut);
  std::string component = cut == std::string::npos ? folder : folder.substr(cut + 1);
  if (!component.empty()) component.erase(0, 1);
  sequence->FreeFrames();
  sequence->LoadOrBuild(listFolder.c_str(), component.c_str(), nullptr);
}
