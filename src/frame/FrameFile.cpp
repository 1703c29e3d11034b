/*
 * Stores frames in two binary forms and decides, when a frame is asked for by name, whether to
 * read its cache or rebuild it from a source image. The record pair copies a frame's buffers as
 * they are; the cache pair goes through plain 32-bit pixels and takes JPEG when it wins by a
 * margin, else the lossless form. LoadOrBuildFromFile creates the frame object and hands it to
 * BuildFromSource, which loads the cache, or runs the source through a processing chain, saves the
 * result and reads it back. A writer and its reader share one field order and must change
 * together.
 */
#include "frame/FrameFile.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "blit/NormalBlitType.h"
#include "core/ByteOrder.h"
#include "core/CompressedBlock.h"
#include "core/FatalError.h"
#include "core/File.h"
#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "core/LoadingConsole.h"
#include "core/MemoryFile.h"
#include "frame/BitDepth.h"
#include "frame/Frame.h"
#include "frame/FrameCacheSettings.h"
#include "frame/FrameProcessStep.h"
#include "frame/ImageIO.h"
#include "object/ClassInfo.h"
#include "object/ObjectSaveLoad.h"

namespace {

constexpr uint32_t kHeaderBytes = 36;

// Works from the last byte down, so the left neighbour is still the original when it is
// subtracted. The first byte stays absolute: 10, 12, 11 becomes 10, 2, 255, wrapping modulo 256.
void DeltaEncode(uint8_t* bytes, size_t count) {
  for (size_t i = count; i-- > 1;) bytes[i] = uint8_t(bytes[i] - bytes[i - 1]);
}

// Runs upwards because each sum needs its left neighbour already restored: 10, 2, 255 gives 10, 12
// and then 267 - 256 = 11.
void DeltaDecode(uint8_t* bytes, size_t count) {
  for (size_t i = 1; i < count; ++i) bytes[i] = uint8_t(bytes[i] + bytes[i - 1]);
}

// A file over a growable memory buffer, for encodings made before the chosen one is written.
class MemoryOutput {
 public:
  MemoryOutput() : m_pStream(new CMemoryFile) { m_File.Attach(m_pStream, kOpenWrite | kOpenRead); }
  CFile& File() { return m_File; }
  const uint8_t* Bytes() const { return m_pStream->GetBuffer(); }
  uint32_t Size() const { return m_pStream->GetSize(); }

 private:
  CMemoryFile* m_pStream;  // owned by the file
  CFile m_File;
};

bool WriteAll(CFile& file, const void* bytes, uint32_t count) { return file.Write(bytes, count) == count; }

bool WriteInt32(CFile& file, int32_t value) {
  uint8_t bytes[4];
  PutLE32(bytes, uint32_t(value));
  return WriteAll(file, bytes, 4);
}

bool ReadInt32(CFile& file, int32_t& value) {
  uint8_t bytes[4];
  if (file.Read(bytes, 4) != 4) return false;
  value = int32_t(ReadLE32(bytes));
  return true;
}

// The alpha plane of n pixels, quantised and delta-coded.
std::vector<uint8_t> AlphaPlane(const uint8_t* pixels, size_t n) {
  std::vector<uint8_t> alpha(n);
  for (size_t i = 0; i < n; ++i) alpha[i] = QuantizeCacheAlpha(pixels[i * 4 + 3], 4);
  DeltaEncode(alpha.data(), n);
  return alpha;
}

}  // namespace

// With step 4, values from 253 up become 255, 1 to 3 become 4, 7 becomes 4, and zero alone stays
// zero, so faint pixels do not vanish. A step of zero or less returns the value unchanged, before
// it could be used as a divisor.
uint8_t QuantizeCacheAlpha(uint8_t value, int32_t step) {
  if (step <= 0) return value;
  if (value >= 255 - step / 2) return 255;
  if (value == 0) return 0;
  int32_t quantised = (value / step) * step;
  return uint8_t(quantised == 0 ? step : quantised);
}

// Computed in double, so large counts cannot wrap. A JPEG of 1000 bytes gives 1200 * 1.0526316 =
// 1263.2, so the lossless form must reach 1264 bytes before JPEG is taken.
bool PreferJpegCacheForm(uint32_t jpegBytes, uint32_t losslessBytes) {
  return (double(jpegBytes) + 200.0) * 1.0526316 < double(losslessBytes);
}

bool WriteFrameRecord(CFrame* frame, CFile& file) {
  const uint32_t format = frame->GetFormat() & ~uint32_t(kFormatBorrowed);
  const int32_t height = frame->GetHeight();
  const bool compressed = (format & kFormatCompressedMask) != 0;
  uint32_t sizes[5] = {0, 0, 0, 0, 0};
  const uint8_t* blocks[5] = {frame->GetPixels(), frame->GetPlane1(), frame->GetPlane2(), frame->GetPlane3(),
                              frame->GetPlane4()};
  const uint32_t* rows[5] = {frame->GetRowTable(), frame->GetPlane1RowTable(), frame->GetPlane2RowTable(),
                             frame->GetPlane3RowTable(), frame->GetPlane4RowTable()};
  if (compressed) {
    for (int32_t k = 0; k < 5; ++k) sizes[k] = blocks[k] != nullptr ? frame->GetPlaneDataSize(k) : 0;
  } else if (blocks[0] != nullptr) {
    // The table's entry for row 1 serves as the pitch in pixels; a single row, or a frame without
    // a table, uses the width. A pitch of 8 with 10 rows at 2 bytes gives 160 bytes, capped at
    // what the plane holds so the write stays inside it.
    const uint32_t pitch = height > 1 && rows[0] != nullptr ? rows[0][1] : uint32_t(frame->GetWidth());
    sizes[0] = std::min<uint32_t>(pitch * uint32_t(height) * uint32_t(frame->GetBytesPerPixel()),
                                  frame->GetPlaneDataSize(0));
  }
  uint8_t header[kHeaderBytes] = {};
  header[0] = kFrameRecordVersion;
  header[1] = uint8_t(frame->GetBitsPerPixel());
  // Offsets are stored negated in 16 bits and negated again on reading: 5 is stored as 0xFFFB,
  // read as -5 and returned as 5.
  PutLE16(header + 2, uint32_t(-frame->GetOffsetX()));
  PutLE16(header + 4, uint32_t(-frame->GetOffsetY()));
  PutLE16(header + 6, uint32_t(frame->GetWidth()));
  PutLE16(header + 8, uint32_t(height));
  PutLE32(header + 12, format);
  for (int32_t k = 0; k < 5; ++k) PutLE32(header + 16 + 4 * k, sizes[k]);
  bool ok = WriteAll(file, header, kHeaderBytes);
  for (int32_t k = 0; k < 5 && ok; ++k) {
    // An empty block leaves out its row table too. ReadFrameRecord skips on the same test; if the
    // two differed, the later blocks would be read from the wrong place.
    if (sizes[k] == 0) continue;
    ok = WriteAll(file, blocks[k], sizes[k]);
    std::vector<uint8_t> table(size_t(height) * 4, 0);
    // Without a row table the entries stay zero, so the reader can still count on height * 4 bytes
    // after a stored block.
    for (int32_t y = 0; y < height && rows[k] != nullptr; ++y) PutLE32(table.data() + 4 * y, rows[k][y]);
    ok = ok && WriteAll(file, table.data(), uint32_t(table.size()));
  }
  return ok;
}

bool ReadFrameRecord(CFrame* frame, CFile& file) {
  uint8_t header[kHeaderBytes];
  if (file.Read(header, kHeaderBytes) != kHeaderBytes) return false;
  // The frame is not touched before AdoptStoredPlanes, so a wrong version or a short read leaves
  // its old content in place.
  if (header[0] != kFrameRecordVersion) return false;
  const int32_t offsetX = -int32_t(int16_t(ReadLE16(header + 2)));
  const int32_t offsetY = -int32_t(int16_t(ReadLE16(header + 4)));
  const int32_t width = int32_t(ReadLE16(header + 6));
  const int32_t height = int32_t(ReadLE16(header + 8));
  const uint32_t format = ReadLE32(header + 12) & ~uint32_t(kFormatBorrowed);
  uint32_t sizes[5];
  for (int32_t k = 0; k < 5; ++k) {
    sizes[k] = ReadLE32(header + 16 + 4 * k);
    // Tested before a buffer is sized from the value, so a damaged size does not turn into a huge
    // allocation.
    if (sizes[k] > kFrameRecordMaxBlock) {
      ExitWithFatalDataError("Fatal Error loading a frame",
                             "The *.frm file is corrupt, change the FRAME_FILE_VERSION number.");
    }
  }
  // Blocks are copied even from a memory file: the frame then never depends on the file's life.
  std::vector<uint8_t> planes[5];
  std::vector<uint32_t> rowTables[5];
  for (int32_t k = 0; k < 5; ++k) {
    if (sizes[k] == 0) continue;
    planes[k].resize(sizes[k]);
    if (file.Read(planes[k].data(), sizes[k]) != sizes[k]) return false;
    std::vector<uint8_t> table(size_t(height) * 4);
    if (!table.empty() && file.Read(table.data(), uint32_t(table.size())) != table.size()) return false;
    rowTables[k].assign(std::max<size_t>(size_t(height), 2), 0);
    for (int32_t y = 0; y < height; ++y) rowTables[k][y] = ReadLE32(table.data() + 4 * y);
  }
  if (!frame->AdoptStoredPlanes(width, height, format, planes, rowTables)) return false;
  frame->SetOffset(offsetX, offsetY);
  return true;
}

bool WriteFramePixels32(CFrame* frame, CFile& file, int32_t jpegQuality, bool forceLossless) {
  const int32_t width = frame->GetWidth(), height = frame->GetHeight();
  const uint8_t* pixels = frame->GetPixels();
  const uint32_t* rows = frame->GetRowTable();
  // The loops below treat the pixels as one run of width * height * 4 bytes, so a pitch other than
  // the width is refused: padding would land in the planes as pixels.
  if (pixels == nullptr || frame->GetBitsPerPixel() != 32 ||
      (frame->GetFormat() & kFormatCompressedMask) != 0 ||
      (height > 1 && rows != nullptr && rows[1] != uint32_t(width))) {
    return false;
  }
  const size_t n = size_t(width) * size_t(height);

  MemoryOutput lossless;
  std::vector<uint8_t> planes(n * 4);
  // Splits the pixels into four planes, taking bytes 2, 1, 0 and 3 of each, because neighbouring
  // bytes of one channel tend to be close and leave small differences to compress. Alpha is
  // quantised here, so this form is exact in colour but not in alpha.
  for (size_t i = 0; i < n; ++i) {
    planes[i] = pixels[i * 4 + 2];
    planes[n + i] = pixels[i * 4 + 1];
    planes[2 * n + i] = pixels[i * 4];
    planes[3 * n + i] = QuantizeCacheAlpha(pixels[i * 4 + 3], 4);
  }
  for (int plane = 0; plane < 4; ++plane) DeltaEncode(planes.data() + plane * n, n);
  const uint8_t losslessForm = 1;
  bool losslessOk = WriteAll(lossless.File(), &losslessForm, 1) &&
                    WriteCompressedBlock(lossless.File(), planes.data(), uint32_t(planes.size()), 9) &&
                    WriteInt32(lossless.File(), width) && WriteInt32(lossless.File(), height);

  std::unique_ptr<MemoryOutput> jpeg;
  bool jpegOk = false;
  if (!IsFrameCacheNoJPEG() && !forceLossless) {
    jpeg = std::make_unique<MemoryOutput>();
    CFile& out = jpeg->File();
    const uint8_t jpegForm = 0;
    jpegOk = WriteAll(out, &jpegForm, 1);
    // Position of the length field, written as zero until the JPEG size is known. The length
    // counts its own four bytes: a 1000-byte JPEG ends at 1 + 4 + 1000 = 1005 and stores 1004.
    // Being relative, it still holds when the body lies further into a file.
    const int32_t start = out.Tell();
    jpegOk = jpegOk && WriteInt32(out, 0);
    // A requested quality of 80 is encoded at 90; other values pass unchanged.
    jpegOk = jpegOk && WriteFrameAsJPEG(frame, out, jpegQuality == 80 ? 90 : jpegQuality, false);
    if (jpegOk) {
      const int32_t length = out.Tell() - start;
      // After the length is patched the position must go back to the end, or the alpha block would
      // overwrite JPEG data.
      jpegOk = out.Seek(uint32_t(start)) && WriteInt32(out, length) && out.Seek(out.GetSize());
      std::vector<uint8_t> alpha = AlphaPlane(pixels, n);
      jpegOk = jpegOk && WriteCompressedBlock(out, alpha.data(), uint32_t(alpha.size()), 9);
    }
  }
  // A skipped or failed JPEG attempt is no error, as the lossless body then serves. Nothing
  // reaches the caller's file before this choice.
  const bool useJpeg = jpegOk && PreferJpegCacheForm(jpeg->Size(), lossless.Size());
  if (useJpeg) return WriteAll(file, jpeg->Bytes(), jpeg->Size());
  return losslessOk && WriteAll(file, lossless.Bytes(), lossless.Size());
}

bool ReadFramePixels32(CFrame* frame, CFile& file) {
  frame->Free();
  frame->DetachPalette();
  uint8_t form = 0;
  if (file.Read(&form, 1) != 1) return false;
  if (form == 1) {
    uint32_t size = 0;
    uint8_t* block = ReadCompressedBlock(file, size);
    if (block == nullptr) return false;
    // The block is this function's to release with free; the guard does so on the early returns as
    // well.
    std::unique_ptr<uint8_t, decltype(&std::free)> owned(block, &std::free);
    int32_t width = 0, height = 0;
    if (!ReadInt32(file, width) || !ReadInt32(file, height)) return false;
    const size_t n = size / 4;
    // The size must be exactly four planes of width * height, since the loops index by n: 2 x 3
    // needs 24 bytes. Negative sides are rejected before they are converted to size_t.
    if (width < 0 || height < 0 || width > 32767 || height > 32767 || size % 4 != 0 ||
        size_t(width) * size_t(height) != n) {
      return false;
    }
    for (int plane = 0; plane < 4; ++plane) DeltaDecode(block + plane * n, n);
    // A body of zero area counts as read and leaves the frame without pixels.
    if (n == 0) return true;
    if (!frame->Create(width, height, 32)) return false;
    uint8_t* pixels = frame->GetPixels();
    for (size_t i = 0; i < n; ++i) {
      pixels[i * 4] = block[2 * n + i];
      pixels[i * 4 + 1] = block[n + i];
      pixels[i * 4 + 2] = block[i];
      pixels[i * 4 + 3] = block[3 * n + i];
    }
    return true;
  }
  if (form != 0) return false;
  const int32_t start = file.Tell();
  int32_t length = 0;
  if (!ReadInt32(file, length) || length < 4) return false;
  CFrame colour;
  if (!ReadJPEGIntoFrame(&colour, file)) return false;
  // The alpha block is found from the stored length, so it does not matter where the JPEG reader
  // stopped.
  if (!file.Seek(uint32_t(start + length))) return false;
  uint32_t size = 0;
  uint8_t* alpha = ReadCompressedBlock(file, size);
  if (alpha == nullptr) return false;
  std::unique_ptr<uint8_t, decltype(&std::free)> owned(alpha, &std::free);
  const size_t n = size_t(colour.GetWidth()) * size_t(colour.GetHeight());
  if (size != n || !frame->Create(colour.GetWidth(), colour.GetHeight(), 32)) return false;
  DeltaDecode(alpha, n);
  CRect bounds;
  colour.GetBounds(bounds);
  // The blit must come before the alpha loop, which replaces whatever alpha the blit left with the
  // stored values.
  frame->Blit(&colour, bounds, CRect{0, 0, colour.GetWidth(), colour.GetHeight()}, GetNormalBlitType());
  uint8_t* pixels = frame->GetPixels();
  for (size_t i = 0; i < n; ++i) pixels[i * 4 + 3] = alpha[i];
  return true;
}

DString GetFrameCachePath(const char* folder, const char* name) {
  DString path;
  path.Format("%s/%s/%s.Frame", GetCacheFolderName(), folder != nullptr ? folder : "",
              name != nullptr ? name : "");
  return path;
}

bool SaveFrameCache(CFrame* frame, const char* folder, const char* name, int32_t jpegQuality,
                    bool forceLossless) {
  CFile file;
  if (!CFile_Open(file, GetFrameCachePath(folder, name).GetText(),
                  kOpenCreate | kOpenWrite | kOpenCreateFolders)) {
    return false;
  }
  bool ok = WriteInt32(file, frame->GetOffsetX()) && WriteInt32(file, frame->GetOffsetY());
  // The frame is redrawn into a plain 32-bit scratch frame because WriteFramePixels32 refuses
  // other depths and compressed layouts.
  CFrame scratch;
  if (frame->GetWidth() > 0 && frame->GetHeight() > 0) {
    ok = ok && scratch.Create(frame->GetWidth(), frame->GetHeight(), 32);
    CRect bounds;
    frame->GetBounds(bounds);
    ok = ok &&
         scratch.Blit(frame, bounds, CRect{0, 0, frame->GetWidth(), frame->GetHeight()}, GetNormalBlitType());
  }
  ok = ok && WriteFramePixels32(&scratch, file, jpegQuality, forceLossless);
  // Close stands first so that it runs even after a failed write, and its own failure is reported
  // too.
  return file.Close() && ok;
}

bool LoadFrameCache(CFrame* frame, const char* folder, const char* name) {
  CFile file;
  if (!CFile_Open(file, GetFrameCachePath(folder, name).GetText(), kOpenRead)) return false;
  int32_t x = 0, y = 0;
  bool ok = ReadInt32(file, x) && ReadInt32(file, y) && ReadFramePixels32(frame, file);
  if (ok) frame->SetOffset(x, y);
  file.Close();
  return ok;
}

namespace {

// The depth conversion (and cropping) that a loaded cache still needs; -1 is the default depth.
void ApplyPostLoadSteps(CFrame* frame, int32_t depth, bool dither, bool crop) {
  // LoadCacheWithChain calls this without testing whether the load worked, so a frame may arrive
  // without pixels.
  if (frame->GetPixels() == nullptr) return;
  CFrameProcessStep chain;
  // The depth step goes in first because AddStep asks the chain for its target depth when it picks
  // the run-length mode; depth 8 gives the five-level one. Run-length encoding still runs first,
  // as the chain is ordered by kind.
  chain.InsertStep(new CBitDepthStep(dither, depth == -1 ? int32_t(GetDefaultFrameBitDepth()) : depth));
  if (crop) chain.AddStep(kFrameStepRunLength);
  chain.ApplyChain(frame);
}

bool ChainCrops(const CFrameProcessStep* chain) {
  return chain != nullptr &&
         (chain->HasStep(kFrameStepRunLength) || chain->HasStep(kFrameStepRunLengthTranslucent));
}

bool LoadCacheWithChain(CFrame* frame, const char* folder, const char* name, CFrameProcessStep* chain) {
  const bool loaded = LoadFrameCache(frame, folder, name);
  // A null chain means the default depth, no dithering and no run-length encoding.
  const int32_t depth = chain != nullptr ? chain->GetTargetBitDepth() : -1;
  ApplyPostLoadSteps(frame, depth, chain != nullptr && chain->DepthStepDithers(), ChainCrops(chain));
  return loaded;
}

}  // namespace

bool CFrame::BuildFromSource(const char* folder, const char* name, CFrameProcessStep* chain, int32_t,
                             uint32_t fileSystemFlags) {
  DetachPalette();
  Free();
  const DString cache = GetFrameCachePath(folder, name);
  // A cache found by this test is used at once, without comparing it with the sources.
  if (FileExistsInArchives(cache.GetText(), 0)) return LoadCacheWithChain(this, folder, name, chain);

  DString dashed;
  dashed.Format("-%s", name);
  // A source whose name starts with a dash takes precedence over the plain name.
  std::unique_ptr<CFrameImageIO> source(FindImageFile(folder, dashed.GetText(), fileSystemFlags));
  if (source == nullptr) source.reset(FindImageFile(folder, name, fileSystemFlags));
  bool rebuild = source != nullptr && IsNewerNames(source->GetPath().GetText(), cache.GetText());
  DString side;
  side.Format("%s/%s.txt", folder, name);
  rebuild = rebuild || IsNewerNames(side.GetText(), cache.GetText());
  if (!rebuild && (source == nullptr || !source->ForceRebuild())) {
    return LoadCacheWithChain(this, folder, name, chain);
  }
  // A newer side file alone can ask for a rebuild, but without an image there is only the cache to
  // load.
  if (source == nullptr) return LoadCacheWithChain(this, folder, name, chain);

  DString message;
  message.Format("Building Frame \"%s\" from Source File", name);
  GetLoadingMessages().DrawMessage(message.GetText(), true);
  CFrameProcessStep* from = chain != nullptr ? chain : GetDefaultFrameChain();
  const int32_t depth = from->GetTargetBitDepth();
  CFrameProcessStep working;
  CFrameProcessStep* used = chain;
  bool dither = false, crop = false;
  // The cache body holds plain 32-bit pixels, so run-length encoding and depth conversion are
  // taken out of a copy of the chain and done after the read-back. Their flags must be read before
  // the steps are removed. CopyChainInto passes over the head, hence the separate copy of its
  // target depth.
  if (IsFrameCacheCompressed()) {
    CFrameProcessStep::CopyChainInto(from, &working);
    working.SetTargetDepth(from->GetTargetDepth());
    dither = working.DepthStepDithers();
    crop = ChainCrops(&working);
    working.RemoveStep(kFrameStepBitDepth);
    working.RemoveStep(kFrameStepRunLength);
    working.RemoveStep(kFrameStepRunLengthTranslucent);
    used = &working;
  }
  const bool read = source->LoadFrame(this, used, fileSystemFlags);
  if (read) {
    SaveFrameCache(this, folder, name, int32_t(GetFrameCacheJPEGQuality()), IsFrameCacheForceLossless());
    // Reads back what was just saved, so a frame built now shows the same quantised alpha and JPEG
    // loss as one loaded from the cache later.
    LoadFrameCache(this, folder, name);
    ApplyPostLoadSteps(this, depth, dither, crop);
  }
  return read;
}

CFrame* CFrame::LoadOrBuildFromFile(const char* folder, const char* name, CFrameProcessStep* chain,
                                    int32_t unused, uint32_t fileSystemFlags, ClassInfo* frameClass) {
  DString side;
  side.Format("%s/%s.txt", folder, name);
  CObject* object = LoadObjectFromFile(side, 0, false, nullptr, false);
  const bool fromSideFile = object != nullptr;
  if (object == nullptr) {
    ClassInfo* info = frameClass != nullptr ? frameClass : CFrame::SGetClassInfo();
    object = info->CreateObject();
    if (object != nullptr) object->ResetAllPropertiesToDefault();
  }
  // The side file may hold an object of another class, so the kind is checked before the cast.
  if (object == nullptr || !object->IsKindOf(CFrame::SGetClassInfo())) {
    delete object;
    return nullptr;
  }
  CFrame* frame = static_cast<CFrame*>(object);
  const bool ok = frame->BuildFromSource(folder, name, chain, unused, fileSystemFlags);
  // A derived class without a side file gets one written, so that a later load can recreate the
  // same class from it.
  if (!fromSideFile && frame->GetClassInfo() != CFrame::SGetClassInfo()) frame->SaveToFile(side, 0);
  if (!ok) {
    delete frame;
    return nullptr;
  }
  return frame;
}
