/*
 * Finds, loads and writes image files through one reader class per format. A registry holds a
 * prototype of each; its extension tells which files to look for, and its class information
 * creates the reader that is handed out. A reader is given its path first, then LoadFrame reads
 * the file, lets the format decode it and runs the processing chain. The registry does not keep
 * the readers it creates, so they belong to the caller. The registry and the read buffer are
 * shared by all calls and have no lock.
 */
#include "frame/ImageIO.h"

#include <vector>

#include "blit/NormalBlitType.h"
#include "blit/Palette.h"
#include "core/FatalError.h"
#include "core/FileOpen.h"
#include "core/PointerArray.h"
#include "frame/Frame.h"
#include "frame/FrameProcessStep.h"
#include "frame/TgaFileIO.h"

IMPLEMENT_ABSTRACT_CLASS(CFrameImageIO, 1.0f, nullptr);

namespace {

struct ImageIORegistry {
  // The body runs after both members are constructed, so the pointer to m_TGA is good although
  // m_TGA is declared last.
  ImageIORegistry() { m_Prototypes.Add(&m_TGA); }
  TPointerArray<CFrameImageIO*> m_Prototypes;
  CTGAFileIO m_TGA;
};

ImageIORegistry& GetRegistry() {
  // Built on first use, so other static initialisers can already register formats.
  static ImageIORegistry s_Registry;
  return s_Registry;
}

// Grown to the largest file read so far and never shrunk.
std::vector<uint8_t>& SharedReadBuffer() {
  // The bytes are good only until the next load, which overwrites them and may move the buffer.
  static std::vector<uint8_t> s_Buffer;
  return s_Buffer;
}

DString MakeImagePath(const char* folder, const char* name, const char* extension) {
  DString path;
  if (folder != nullptr && folder[0] != 0) {
    path = folder;
    const uint16_t last = path.GetAt(path.GetLength() - 1);
    if (last != '/' && last != '\\') path.AppendText("/");
  }
  path.AppendText(name != nullptr ? name : "");
  // No dot is added, so the extension must bring its own: "art", "tree" and ".tga" give
  // "art/tree.tga".
  path.AppendText(extension);
  return path;
}

}  // namespace

void RegisterImageIO(CFrameImageIO* prototype) {
  // Only the pointer is kept, so the prototype must live until it is unregistered. Two entries
  // with one extension would make FindImageFile see a single file as two and end the program.
  if (prototype != nullptr) GetRegistry().m_Prototypes.Add(prototype);
}

void UnregisterImageIO(CFrameImageIO* prototype) {
  TPointerArray<CFrameImageIO*>& prototypes = GetRegistry().m_Prototypes;
  const int32_t index = prototypes.Find(prototype);
  if (index >= 0) prototypes.RemoveAt(uint32_t(index));
}

uint32_t GetImageIOCount() { return GetRegistry().m_Prototypes.GetCount(); }

const char* GetImageIOExtension(uint32_t index) {
  TPointerArray<CFrameImageIO*>& prototypes = GetRegistry().m_Prototypes;
  return index < prototypes.GetCount() ? prototypes[index]->GetExtension() : nullptr;
}

CFrameImageIO* CreateImageIOForExtension(const char* extension) {
  if (extension == nullptr) return nullptr;
  TPointerArray<CFrameImageIO*>& prototypes = GetRegistry().m_Prototypes;
  for (uint32_t i = 0; i < prototypes.GetCount(); ++i) {
    if (DString(prototypes[i]->GetExtension()).CompareNoCaseToText(extension) != 0) continue;
    // The prototype itself is not handed out; each call makes a new object of its class.
    CObject* object = prototypes[i]->GetClassInfo()->CreateObject();
    CFrameImageIO* io = dynamic_cast<CFrameImageIO*>(object);
    if (io == nullptr) delete object;
    return io;
  }
  return nullptr;
}

CFrameImageIO* FindImageFile(const char* folder, const char* name, uint32_t flags) {
  const uint32_t count = GetImageIOCount();
  for (uint32_t i = 0; i < count; ++i) {
    const DString path = MakeImagePath(folder, name, GetImageIOExtension(i));
    if (!CanOpenFile(path.GetText(), flags)) continue;
    // One name found under two registered extensions is ambiguous and ends the program, so the
    // order of registration does not quietly decide.
    for (uint32_t j = 0; j < count; ++j) {
      if (j == i || !CanOpenFile(MakeImagePath(folder, name, GetImageIOExtension(j)).GetText(), flags))
        continue;
      DString text;
      text.Format(
          "\"%s\" has more than one image file of the same name saved in the same directior.  The game "
          "cannont "
          "tell which one you want.  Please delete or more one of them.",
          path.GetText());
      ExitWithFatalDataError("Fatal Error loading a frame", text.GetText());
    }
    CFrameImageIO* io = CreateImageIOForExtension(GetImageIOExtension(i));
    if (io != nullptr) io->SetPath(path);
    return io;
  }
  return nullptr;
}

CFrameImageIO* CreateImageIOForWriting(const char* folder, const char* name, const char* extension) {
  CFrameImageIO* io = CreateImageIOForExtension(extension);
  if (io != nullptr) io->SetPath(MakeImagePath(folder, name, extension));
  return io;
}

bool CFrameImageIO::LoadFrame(CFrame* frame, CFrameProcessStep* chain, uint32_t flags) {
  if (frame == nullptr) return false;
  const char* path = m_Path.GetText();
  CFile file;
  if (!CFile_Open(file, path, flags | kOpenRead)) return false;
  const uint32_t size = file.GetSize();
  std::vector<uint8_t>& buffer = SharedReadBuffer();
  // The buffer can be longer than this file and hold older bytes at its end, so size, not
  // buffer.size(), bounds the data from here on.
  if (buffer.size() < size) buffer.resize(size);
  const uint32_t read = size != 0 ? file.Read(buffer.data(), size) : 0;
  file.Close();
  if (read != size) return false;
  const uint8_t* bytes = buffer.data();

  // Failures up to here leave the frame untouched; from here on it has lost its old palette.
  frame->DetachPalette();
  const uint32_t depth = GetBitDepth(bytes, size);
  if (depth != 0 && IsUncompressed(path, flags)) {
    // The file is about to be replaced by a compressed one, so write protection ends the program
    // here.
    if (!IsFileWritable(path, flags)) {
      DString text;
      text.Format("'%s' is an uncompressed TGA and is write protected.", path);
      text.AppendText("  The game automatically creates compressed TGAs when it finds uncompressed ones.");
      text.AppendText("  This TGA was checked into source safe without being run in the game.");
      text.AppendText("  You need to check it out and re-run the game.");
      ExitWithFatalDataError("Fatal Error loading a frame", text.GetText());
    }
    // A separate frame is decoded and written back before the chain runs, so the file keeps the
    // image as it was stored, not as processed. A failed write does not stop the load, which goes
    // on from the bytes already in memory.
    CFrame compressed;
    if (ReadFrame(&compressed, bytes, size, path, int32_t(depth)) != 0) WriteFrame(&compressed, path, flags);
  }
  if (ReadFrame(frame, bytes, size, path, int32_t(depth)) == 0) return false;
  // The chain's own result does not matter: the frame counts as loaded when it has pixels.
  (chain != nullptr ? chain : GetDefaultFrameChain())->ApplyChain(frame);
  return frame->GetPixels() != nullptr;
}

bool CFrameImageIO::WriteFrameToOwnPath(CFrame* frame, uint32_t flags) {
  return WriteFrame(frame, m_Path.GetText(), flags);
}

bool CopyFramePlain(CFrameInterface* source, int32_t depth, CFrame& copy) {
  if (source == nullptr || !copy.Create(source->GetWidth(), source->GetHeight(), depth)) return false;
  CNormalBlitType* normal = GetNormalBlitType();
  // Asked before drawing, so a pair of formats without a kernel gives false. The copy has been
  // created by then and is not undone.
  if (normal->SelectKernel(source, &copy) == nullptr) return false;
  // The negated offset cancels the source's own, so its top left pixel lands at (0, 0) of the
  // copy.
  if (!copy.BlitAt(source, -source->GetOffsetX(), -source->GetOffsetY(), normal)) return false;
  CPalette* palette = source->GetAttachedPalette();
  if (palette != nullptr && palette->GetKind() == CPalette::kColors) copy.SetPalette(*palette);
  return true;
}

bool WriteWholeImageFile(const char* path, uint32_t flags, const void* bytes, uint32_t size) {
  CFile file;
  if (!CFile_Open(file, path, flags | kOpenCreate | kOpenWrite)) return false;
  // A short write makes the close keep the old file.
  const bool written = file.Write(bytes, size) == size;
  // Close stands first so that it also runs after a short write.
  return file.Close() && written;
}
