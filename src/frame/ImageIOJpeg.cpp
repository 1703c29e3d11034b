// JPEG through libjpeg, with a memory source and a CFile destination of our own, and the
// external image converter that frame caches prefer.
//
// libjpeg reports errors through its error exit, which here jumps back to the caller's jump
// point: the caller destroys its codec, frees what it holds and answers failure. Everything a
// jump must clean up lives in a state record reached through a pointer, so its values are the
// ones last stored when the jump arrives.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "core/FileOpen.h"
#include "core/FileUtils.h"
#include "core/MemoryFile.h"
#include "core/ProgramPaths.h"
#include "core/Programs.h"
#include "frame/Frame.h"
#include "frame/ImageIO.h"
#include "port/Process.h"

namespace {

enum : uint32_t {
  // One size serves both directions: the source buffer, the destination buffer and each full block
  // written to a file. The fill, flush and remainder sums all rely on the two buffers having
  // exactly this length.
  kTransferSize = 4096,
  // Images above this many pixels must bring at least one byte of data per kLargeImageRatio
  // pixels, so that a small damaged file cannot ask for a huge buffer.
  kLargeImagePixels = 1u << 24,
  // For example, 8192 x 4096 is 33554432 pixels, above the limit of 16777216, so the data must be
  // at least 32768 bytes long. An image of 4096 x 4096 is exactly at the limit and needs no
  // minimum.
  kLargeImageRatio = 1024,
};

// libjpeg is given only the address of m_Library. It has to stay the first member, because
// JPEGErrorExit casts that address back to this type to reach the jump buffer.
struct JPEGErrorManager {
  jpeg_error_mgr m_Library;
  jmp_buf m_Jump;  // right after the library's record: the error exit finds it from there
};

// libjpeg relies on its error exit not returning, since the code after a failed check would go on
// with a broken codec. The jump lands at the setjmp in RunDecode or RunEncode, which then returns
// 1 there.
void JPEGErrorExit(j_common_ptr codec) {
  char text[JMSG_LENGTH_MAX];
  (*codec->err->format_message)(codec, text);
  longjmp(reinterpret_cast<JPEGErrorManager*>(codec->err)->m_Jump, 1);
}

// Warnings (a JPEG that ends early) are not shown.
void JPEGSilentOutput(j_common_ptr) {}

// Must run before the codec is created, because creating it can already report an error.
// jpeg_std_error fills in all the default handlers, so the two replacements have to come after it;
// the default error exit would end the whole process.
void InstallErrorManager(JPEGErrorManager& manager) {
  jpeg_std_error(&manager.m_Library);
  manager.m_Library.error_exit = JPEGErrorExit;
  manager.m_Library.output_message = JPEGSilentOutput;
}

// Hands a block of memory to libjpeg in pieces of up to kTransferSize bytes. m_Library comes first
// so that codec->src can be cast to the whole record. The input at m_pData is borrowed and must
// outlive the decode.
struct JPEGMemorySourceManager {
  jpeg_source_mgr m_Library;
  const uint8_t* m_pData;
  uint32_t m_Size;
  uint32_t m_Position;
  JOCTET* m_pBuffer;
  boolean m_StartOfFile;
};

// The flag lets MemorySourceFill tell an input with no data at all from one that merely ends
// early.
void MemorySourceInit(j_decompress_ptr codec) {
  reinterpret_cast<JPEGMemorySourceManager*>(codec->src)->m_StartOfFile = TRUE;
}

boolean MemorySourceFill(j_decompress_ptr codec) {
  JPEGMemorySourceManager* source = reinterpret_cast<JPEGMemorySourceManager*>(codec->src);
  size_t count;
  // The data has run out. If none was ever delivered this is an error, and ERREXIT does not
  // return. Later it is only a warning, and an invented end-of-image marker lets the decoder
  // finish instead of waiting for more; further calls supply the marker again.
  if (source->m_Position >= source->m_Size) {
    if (source->m_StartOfFile) ERREXIT(codec, JERR_INPUT_EMPTY);
    WARNMS(codec, JWRN_JPEG_EOF);
    source->m_pBuffer[0] = 0xFF;
    source->m_pBuffer[1] = JPEG_EOI;
    count = 2;
  } else {
    // An input of 10000 bytes arrives as 4096, 4096 and 1808 bytes.
    count = std::min<uint32_t>(source->m_Size - source->m_Position, kTransferSize);
    std::memcpy(source->m_pBuffer, source->m_pData + source->m_Position, count);
    source->m_Position += uint32_t(count);
  }
  source->m_Library.next_input_byte = source->m_pBuffer;
  source->m_Library.bytes_in_buffer = count;
  source->m_StartOfFile = FALSE;
  return TRUE;
}

// A skip can be longer than what is buffered, so whole buffers are used up first. With 100 bytes
// left and a count of 5000, those 100 go, then a refill of 4096, and the last 804 come off the
// next one. Past the end of the data the loop still ends, because each fill yields two bytes.
void MemorySourceSkip(j_decompress_ptr codec, long count) {
  jpeg_source_mgr* source = codec->src;
  if (count <= 0) return;
  while (size_t(count) > source->bytes_in_buffer) {
    count -= long(source->bytes_in_buffer);
    MemorySourceFill(codec);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= size_t(count);
}

void MemorySourceTerminate(j_decompress_ptr) {}

void JPEGMemorySource(j_decompress_ptr codec, const uint8_t* data, uint32_t size) {
  // Both blocks come from the codec's permanent pool, so they live until the codec is destroyed
  // and are not freed by hand. A codec that already has a source keeps its record, which must be
  // one made here, and only gets new data.
  if (codec->src == nullptr) {
    JPEGMemorySourceManager* source = static_cast<JPEGMemorySourceManager*>((*codec->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(codec), JPOOL_PERMANENT, sizeof(JPEGMemorySourceManager)));
    source->m_pBuffer = static_cast<JOCTET*>(
        (*codec->mem->alloc_small)(reinterpret_cast<j_common_ptr>(codec), JPOOL_PERMANENT, kTransferSize));
    codec->src = &source->m_Library;
  }
  JPEGMemorySourceManager* source = reinterpret_cast<JPEGMemorySourceManager*>(codec->src);
  source->m_Library.init_source = MemorySourceInit;
  source->m_Library.fill_input_buffer = MemorySourceFill;
  source->m_Library.skip_input_data = MemorySourceSkip;
  source->m_Library.resync_to_restart = jpeg_resync_to_restart;
  source->m_Library.term_source = MemorySourceTerminate;
  source->m_pData = data;
  source->m_Size = size;
  source->m_Position = 0;
  // An empty buffer makes libjpeg's first read call MemorySourceFill, so no valid pointer is
  // needed yet.
  source->m_Library.bytes_in_buffer = 0;
  source->m_Library.next_input_byte = nullptr;
}

uint32_t WriteFileBlock(CFile* file, const void* data, uint32_t count) { return file->Write(data, count); }

// Collects libjpeg's output in a buffer and writes it to a borrowed CFile block by block.
// m_Library must stay first here too, for the casts from codec->dest.
struct JPEGFileDestinationManager {
  jpeg_destination_mgr m_Library;
  CFile* m_pFile;
  JOCTET* m_pBuffer;
};

// Runs inside jpeg_start_compress. The buffer belongs to the image pool, which libjpeg releases
// with the image, so each compression allocates its own.
void FileDestinationInit(j_compress_ptr codec) {
  JPEGFileDestinationManager* destination = reinterpret_cast<JPEGFileDestinationManager*>(codec->dest);
  destination->m_pBuffer = static_cast<JOCTET*>(
      (*codec->mem->alloc_small)(reinterpret_cast<j_common_ptr>(codec), JPOOL_IMAGE, kTransferSize));
  destination->m_Library.next_output_byte = destination->m_pBuffer;
  destination->m_Library.free_in_buffer = kTransferSize;
}

// libjpeg calls this when the buffer is full and expects all kTransferSize bytes to go out,
// whatever free_in_buffer says at that moment. A short write becomes an error exit, which
// RunEncode turns into false.
boolean FileDestinationEmpty(j_compress_ptr codec) {
  JPEGFileDestinationManager* destination = reinterpret_cast<JPEGFileDestinationManager*>(codec->dest);
  if (WriteFileBlock(destination->m_pFile, destination->m_pBuffer, kTransferSize) != kTransferSize) {
    ERREXIT(codec, JERR_FILE_WRITE);
  }
  destination->m_Library.next_output_byte = destination->m_pBuffer;
  destination->m_Library.free_in_buffer = kTransferSize;
  return TRUE;
}

// jpeg_finish_compress calls this for the last, partly filled buffer: with 1000 bytes still free,
// 3096 are written. It does not run after an error exit, so a failed encode can leave some full
// blocks in the file.
void FileDestinationTerminate(j_compress_ptr codec) {
  JPEGFileDestinationManager* destination = reinterpret_cast<JPEGFileDestinationManager*>(codec->dest);
  const uint32_t count = kTransferSize - uint32_t(destination->m_Library.free_in_buffer);
  if (count > 0 && WriteFileBlock(destination->m_pFile, destination->m_pBuffer, count) != count) {
    ERREXIT(codec, JERR_FILE_WRITE);
  }
}

void JPEGFileDestination(j_compress_ptr codec, CFile* file) {
  if (codec->dest == nullptr) {
    codec->dest = static_cast<jpeg_destination_mgr*>((*codec->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(codec), JPOOL_PERMANENT, sizeof(JPEGFileDestinationManager)));
  }
  JPEGFileDestinationManager* destination = reinterpret_cast<JPEGFileDestinationManager*>(codec->dest);
  destination->m_Library.init_destination = FileDestinationInit;
  destination->m_Library.empty_output_buffer = FileDestinationEmpty;
  destination->m_Library.term_destination = FileDestinationTerminate;
  destination->m_pFile = file;
}

// RunDecode sets up m_Errors and m_Codec; the other fields start empty so that the cleanup after a
// jump works at any stage. No destructor frees m_pOutput, which is how a successful decode passes
// it on to the caller.
struct DecodeState {
  JPEGErrorManager m_Errors;
  jpeg_decompress_struct m_Codec;
  const uint8_t* m_pInput = nullptr;
  uint32_t m_InputSize = 0;
  uint8_t* m_pOutput = nullptr;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
};

bool RunDecode(DecodeState* state) {
  jpeg_decompress_struct* codec = &state->m_Codec;
  InstallErrorManager(state->m_Errors);
  codec->err = &state->m_Errors.m_Library;
  // Errors raised below come back here with a non-zero value. The locals used in this branch are
  // not changed after setjmp, so they are still valid after the jump. m_pOutput may still be null,
  // which free accepts.
  if (setjmp(state->m_Errors.m_Jump)) {
    jpeg_destroy_decompress(codec);
    std::free(state->m_pOutput);
    state->m_pOutput = nullptr;
    return false;
  }
  jpeg_create_decompress(codec);
  JPEGMemorySource(codec, state->m_pInput, state->m_InputSize);
  jpeg_read_header(codec, TRUE);
  // The header only claims a size, so it is checked before jpeg_start_decompress and malloc
  // reserve memory for it. Images with four components are turned away at the same point.
  const uint64_t pixels = uint64_t(codec->image_width) * codec->image_height;
  const bool sizeAllowed = codec->image_width <= 32767 && codec->image_height <= 32767 &&
                           (pixels <= kLargeImagePixels || pixels / kLargeImageRatio <= state->m_InputSize);
  if (!sizeAllowed || (codec->num_components != 1 && codec->num_components != 3)) {
    jpeg_destroy_decompress(codec);
    return false;
  }
  jpeg_start_decompress(codec);
  const uint32_t width = codec->output_width;
  const uint32_t height = codec->output_height;
  const int components = codec->output_components;
  if ((components != 1 && components != 3) || width == 0 || height == 0) {
    jpeg_destroy_decompress(codec);
    return false;
  }
  // Grey images get three bytes per pixel as well, so callers deal with a single layout.
  state->m_pOutput = static_cast<uint8_t*>(std::malloc(size_t(width) * height * 3));
  if (state->m_pOutput == nullptr) {
    jpeg_destroy_decompress(codec);
    return false;
  }
  state->m_Width = int32_t(width);
  state->m_Height = int32_t(height);
  JSAMPARRAY samples = (*codec->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(codec), JPOOL_IMAGE,
                                                   width * JDIMENSION(components), 1);
  while (codec->output_scanline < height) {
    // The memory source never suspends, so a call that yields no row cannot be waited out. It
    // takes the same cleanup path as a libjpeg error.
    if (jpeg_read_scanlines(codec, samples, 1) != 1) longjmp(state->m_Errors.m_Jump, 1);
    // output_scanline has already moved past the row just read, hence the minus one: after the
    // first call it is 1 and the row goes to offset 0.
    uint8_t* out = state->m_pOutput + size_t(codec->output_scanline - 1) * width * 3;
    const JSAMPLE* in = samples[0];
    for (uint32_t x = 0; x < width; ++x, out += 3) {
      if (components == 1) {
        out[0] = out[1] = out[2] = in[x];
      } else {
        // libjpeg delivers red first and the result holds blue first, so the outer two bytes
        // change places.
        out[0] = in[x * 3 + 2];
        out[1] = in[x * 3 + 1];
        out[2] = in[x * 3];
      }
    }
  }
  jpeg_finish_decompress(codec);
  jpeg_destroy_decompress(codec);
  return true;
}

struct EncodeState {
  JPEGErrorManager m_Errors;
  jpeg_compress_struct m_Codec;
  CFile* m_pFile = nullptr;
  const uint8_t* m_pPixels = nullptr;
  uint8_t* m_pGrey = nullptr;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  bool m_Colour = true;
  int32_t m_Quality = 90;
};

// Follows the same pattern as RunDecode. The grey buffer and the file stay with EncodeJPEG, so the
// jump branch only has to destroy the codec.
bool RunEncode(EncodeState* state) {
  jpeg_compress_struct* codec = &state->m_Codec;
  InstallErrorManager(state->m_Errors);
  codec->err = &state->m_Errors.m_Library;
  if (setjmp(state->m_Errors.m_Jump)) {
    jpeg_destroy_compress(codec);
    return false;
  }
  jpeg_create_compress(codec);
  JPEGFileDestination(codec, state->m_pFile);
  codec->image_width = JDIMENSION(state->m_Width);
  codec->image_height = JDIMENSION(state->m_Height);
  codec->input_components = state->m_Colour ? 3 : 1;
  codec->in_color_space = state->m_Colour ? JCS_RGB : JCS_GRAYSCALE;
  // Reads in_color_space, which must be set by now, and resets the other parameters, so the
  // quality has to follow it.
  jpeg_set_defaults(codec);
  jpeg_set_quality(codec, state->m_Quality, TRUE);
  jpeg_start_compress(codec, TRUE);
  const size_t rowBytes = size_t(state->m_Width) * (state->m_Colour ? 3 : 1);
  const uint8_t* rows = state->m_Colour ? state->m_pPixels : state->m_pGrey;
  while (codec->next_scanline < codec->image_height) {
    JSAMPROW row = const_cast<JSAMPLE*>(rows + size_t(codec->next_scanline) * rowBytes);
    jpeg_write_scanlines(codec, &row, 1);
  }
  jpeg_finish_compress(codec);
  jpeg_destroy_compress(codec);
  return true;
}

struct ImageConverter {
  bool m_Searched = false;
  bool m_Available = false;
  std::string m_Folder;  // with a trailing '/'
  std::string m_Program;
};

ImageConverter& GetConverter() {
  static ImageConverter s_Converter;
  return s_Converter;
}

// Lets callers join folder and name directly: "a\b" becomes "a/b/". An empty folder stays empty,
// since a lone slash would mean the root.
std::string WithTrailingSlash(std::string folder) {
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

const char kConverterInput[] = "TempFrameToJPEG";
const char kConverterOutput[] = "TempJPEGedFrame.jpg";

ImageConverter& FindConverter() {
  ImageConverter& converter = GetConverter();
  if (converter.m_Searched) return converter;
  // Set before the search, so that a failed one is remembered too and later JPEG writes do not go
  // back to the disk for it.
  converter.m_Searched = true;
  char folder[1024];
  if (!GetModuleFolder(folder, sizeof(folder))) return converter;
  converter.m_Folder = WithTrailingSlash(folder);
  for (const char* name : {"Utilities/ImageMagick/convert.exe", "Utilities/ImageMagick/convert"}) {
    const std::string program = converter.m_Folder + name;
    if (CanOpenFile(program.c_str(), kOpenUnchangedName)) {
      converter.m_Program = program;
      converter.m_Available = true;
      break;
    }
  }
  return converter;
}

// The frame goes to the converter as a TGA file beside it; its JPEG comes back the same way.
// Both files are removed afterwards, and an output left by an earlier run never counts.
bool ConvertWithProgram(ImageConverter& converter, CFrameInterface* frame, CFile& file, int32_t quality) {
  const std::string input = converter.m_Folder + kConverterInput + ".TGA";
  const std::string output = converter.m_Folder + kConverterOutput;
  RemoveFile(output.c_str(), kOpenUnchangedName);
  bool result = false;
  CFrameImageIO* writer = CreateImageIOForWriting(converter.m_Folder.c_str(), kConverterInput, ".TGA");
  const bool written =
      writer != nullptr && writer->WriteFrameToOwnPath(dynamic_cast<CFrame*>(frame), kOpenUnchangedName);
  delete writer;
  if (written) {
    std::vector<DString> arguments;
    arguments.emplace_back("-quality");
    arguments.emplace_back(std::to_string(quality).c_str());
    // Both names are given without a folder, because the program runs in m_Folder, where the two
    // files lie.
    arguments.emplace_back((std::string(kConverterInput) + ".TGA").c_str());
    arguments.emplace_back(kConverterOutput);
    ProcessHandle process = 0;
    // The output is complete only once the program has ended, so the code waits for it and takes
    // any result other than 0 as failure.
    if (RunProgram(converter.m_Program.c_str(), arguments, true, &process, converter.m_Folder.c_str()) &&
        port::WaitForProcess(process) == 0) {
      CFile jpeg;
      if (CFile_Open(jpeg, output.c_str(), kOpenInMemory | kOpenUnchangedName | kOpenRead)) {
        const uint32_t size = jpeg.GetSize();
        std::vector<uint8_t> bytes(size);
        // An empty output, a short read and a short write each count as failure. After a short
        // write some bytes are already in the file, which is why WriteFrameAsJPEG seeks back
        // before its fallback.
        result = size != 0 && jpeg.Read(bytes.data(), size) == size && file.Write(bytes.data(), size) == size;
      }
    }
  }
  RemoveFile(input.c_str(), kOpenUnchangedName);
  RemoveFile(output.c_str(), kOpenUnchangedName);
  return result;
}

}  // namespace

uint8_t* DecodeJPEG(CFile& file, int32_t& width, int32_t& height) {
  width = height = 0;
  const int32_t position = file.Tell();
  const uint32_t total = file.GetSize();
  if (position < 0 || uint32_t(position) > total) return nullptr;
  const uint32_t size = total - uint32_t(position);
  // The extra byte keeps the request above zero when nothing is left in the file: malloc(0) may
  // return null, which would look like a lack of memory. The decoder then rejects the empty input
  // itself.
  uint8_t* input = static_cast<uint8_t*>(std::malloc(size_t(size) + 1));
  if (input == nullptr) return nullptr;
  if (file.Read(input, size) != size) {
    std::free(input);
    return nullptr;
  }
  DecodeState* state = new DecodeState;
  state->m_pInput = input;
  state->m_InputSize = size;
  uint8_t* output = nullptr;
  if (RunDecode(state)) {
    output = state->m_pOutput;
    width = state->m_Width;
    height = state->m_Height;
  }
  delete state;
  std::free(input);
  return output;
}

bool EncodeJPEG(CFile& file, const uint8_t* pixels, int32_t width, int32_t height, bool colour,
                int32_t quality) {
  if (pixels == nullptr || width <= 0 || height <= 0) return false;
  EncodeState* state = new EncodeState;
  state->m_pFile = &file;
  state->m_pPixels = pixels;
  state->m_Width = width;
  state->m_Height = height;
  state->m_Colour = colour;
  state->m_Quality = quality;
  if (!colour) {
    const size_t count = size_t(width) * size_t(height);
    state->m_pGrey = static_cast<uint8_t*>(std::malloc(count));
    if (state->m_pGrey == nullptr) {
      delete state;
      return false;
    }
    // Weights the channels by brightness and drops the fraction: red 10, green 20, blue 30 gives
    // 2.99 + 11.74 + 3.42 = 18.15, stored as 18.
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* pixel = pixels + i * 3;
      state->m_pGrey[i] = uint8_t(int(0.299 * pixel[0] + 0.587 * pixel[1] + 0.114 * pixel[2]));
    }
  }
  const bool result = RunEncode(state);
  std::free(state->m_pGrey);
  delete state;
  return result;
}

bool ReadJPEGIntoFrame(CFrame* frame, CFile& file) {
  if (frame == nullptr) return false;
  int32_t width = 0, height = 0;
  uint8_t* pixels = DecodeJPEG(file, width, height);
  if (pixels == nullptr) return false;
  const bool created = frame->Create(width, height, 24);
  if (created) {
    const uint32_t* rows = frame->GetRowTable();
    for (int32_t y = 0; y < height; ++y) {
      // The frame's row table counts in pixels, so its entries are multiplied by 3, while the
      // decoded rows simply follow one another.
      std::memcpy(frame->GetPixels() + size_t(rows[y]) * 3, pixels + size_t(y) * width * 3,
                  size_t(width) * 3);
    }
  }
  std::free(pixels);
  return created;
}

bool LoadJPEGFileIntoFrame(CFrame* frame, const char* path, uint32_t flags) {
  CFile file;
  if (!CFile_Open(file, path, flags | kOpenRead)) return false;
  return ReadJPEGIntoFrame(frame, file);
}

bool WriteFrameAsJPEG(CFrameInterface* frame, CFile& file, int32_t quality, bool allowFallback) {
  // Taken before the converter can write anything, so that the fallback starts at the same place
  // and overwrites a partial result.
  const int32_t start = file.Tell();
  bool result = false;
  ImageConverter& converter = FindConverter();
  if (converter.m_Available) result = ConvertWithProgram(converter, frame, file, quality);
  if (!result && allowFallback) {
    CFrame copy;
    if (CopyFramePlain(frame, 24, copy)) {
      uint8_t* pixels = copy.GetPixels();
      const size_t count = size_t(copy.GetWidth()) * size_t(copy.GetHeight());
      // The copy holds blue first and EncodeJPEG wants red first. Swapping inside the copy leaves
      // the caller's frame unchanged.
      for (size_t i = 0; i < count; ++i) std::swap(pixels[i * 3], pixels[i * 3 + 2]);
      if (start >= 0) file.Seek(uint32_t(start));
      result = EncodeJPEG(file, pixels, copy.GetWidth(), copy.GetHeight(), true, quality);
    }
  }
  return result;
}

namespace {
std::string& JPEGWriteError() {
  static std::string s_Text;
  return s_Text;
}
}  // namespace

const std::string& GetJPEGWriteErrorText() { return JPEGWriteError(); }

bool WriteJPEGFile(CFrameInterface* frame, const char* path, int32_t quality, uint32_t flags) {
  CFile encoded;
  CMemoryFile* stream = new CMemoryFile;
  encoded.Attach(stream, kOpenCreate | kOpenWrite);
  if (!WriteFrameAsJPEG(frame, encoded, quality, true)) return false;
  if (WriteWholeImageFile(path, flags, stream->GetBuffer(), stream->GetSize())) return true;
  char text[1024];
  std::snprintf(text, sizeof text, "JpegFile :\nCan't open %s\n", path ? path : "");
  JPEGWriteError() = text;
  return false;
}

void SetImageConverter(const char* programPath, const char* workingFolder) {
  ImageConverter& converter = GetConverter();
  // Forgets the earlier choice together with m_Searched; for a null program that is enough to make
  // FindConverter search again. A named program counts as searched even if it cannot be opened, so
  // the default one does not take its place.
  converter = ImageConverter();
  if (programPath == nullptr) return;
  converter.m_Searched = true;
  converter.m_Program = programPath;
  converter.m_Folder = WithTrailingSlash(workingFolder != nullptr ? workingFolder : "");
  converter.m_Available = CanOpenFile(programPath, kOpenUnchangedName);
}

bool IsImageConverterAvailable() { return FindConverter().m_Available; }

bool CJPEGFileIO::WriteFrame(CFrame* frame, const char* path, uint32_t flags) {
  return WriteJPEGFile(frame, path, 90, flags);
}

// The width doubles as the success value; it cannot be 0, because RunDecode rejects images without
// width. The const_cast only satisfies the memory file's constructor, as the file is attached for
// reading.
int32_t CJPEGFileIO::ReadFrame(CFrame* frame, const uint8_t* bytes, uint32_t size, const char*, int32_t) {
  CFile file;
  file.Attach(new CMemoryFile(const_cast<uint8_t*>(bytes), size, false), kOpenRead);
  return ReadJPEGIntoFrame(frame, file) ? frame->GetWidth() : 0;
}
