/*
 * Opens sound files and serves them as a stream of PCM bytes, whatever their storage.
 * OpenSoundReader looks at the first twelve bytes and picks the WAV or the Ogg Vorbis reader,
 * which takes over the file and fills in the PCM format and total size. Read, Tell and Seek then
 * count in PCM bytes, with compressed WAV data passing through a CSoundConverter. Scratch blocks
 * and decoder memory come from two pools shared by the readers and guarded by locks. Closing a
 * reader returns its scratch block and deletes its file.
 */
#include "platform/sound/SoundFileReader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <vorbis/vorbisfile.h>

#include "core/File.h"
#include "core/FileOpen.h"
#include "core/Profiling.h"
#include "platform/sound/SoundFileConverter.h"

namespace {

CProfileZone g_LoadZone("SoundLoad");

// The profiler belongs to the main thread; a stream reads on the streaming thread.
const std::thread::id g_MainThread = std::this_thread::get_id();

// Times the enclosing function on the main thread and does nothing on others. The decision is
// stored so that Leave is called exactly when Enter was.
class CLoadZoneScope {
 public:
  CLoadZoneScope() : m_bEntered(std::this_thread::get_id() == g_MainThread) {
    if (m_bEntered) g_LoadZone.Enter();
  }
  ~CLoadZoneScope() {
    if (m_bEntered) g_LoadZone.Leave();
  }
  CLoadZoneScope(const CLoadZoneScope&) = delete;
  CLoadZoneScope& operator=(const CLoadZoneScope&) = delete;

 private:
  bool m_bEntered;
};

// Puts the first character in the lowest byte, the same order as ReadWord, so an id read from a
// file compares directly: "RIFF" is 0x46464952.
constexpr uint32_t FourCC(const char* text) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

constexpr uint32_t kRiff = FourCC("RIFF");
constexpr uint32_t kWave = FourCC("WAVE");
constexpr uint32_t kFmt = FourCC("fmt ");
constexpr uint32_t kData = FourCC("data");
constexpr uint32_t kFact = FourCC("fact");

constexpr uint32_t kInitialPoolBlocks = 3;
// What the output can play; other formats do not open.
constexpr int kMaxChannels = 2;
constexpr uint32_t kMaxRate = 200000;

// Assembles the word from bytes, so the result does not depend on the machine's byte order. On a
// short read the word is left as it was.
bool ReadWord(CFile& file, uint32_t& word) {
  uint8_t bytes[4];
  if (file.Read(bytes, 4) != 4) return false;
  word = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return true;
}

uint32_t ClampToWord(uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX)); }

}  // namespace

CBlockPool::CBlockPool(size_t blockBytes) : m_BlockBytes(blockBytes) {}

// Frees lent blocks along with free ones, so a block must not be used after its pool is gone.
CBlockPool::~CBlockPool() {
  for (void* block : m_Blocks) std::free(block);
}

// The caller holds m_Lock. The flag is set before allocating, so a failed fill is not repeated;
// Get then allocates single blocks as needed. m_Blocks and m_Free run in parallel, with 1 marking
// a free block.
void CBlockPool::FillOnFirstUse() {
  if (m_bFilled) return;
  m_bFilled = true;
  for (uint32_t i = 0; i < kInitialPoolBlocks; ++i) {
    void* block = std::malloc(m_BlockBytes);
    if (block == nullptr) return;
    m_Blocks.push_back(block);
    m_Free.push_back(1);
  }
}

// Hands out the first free block, else allocates one that joins the pool for good. The contents
// are whatever the last user left, and null means memory ran out.
void* CBlockPool::Get() {
  std::lock_guard<std::mutex> hold(m_Lock);
  FillOnFirstUse();
  for (size_t i = 0; i < m_Blocks.size(); ++i) {
    if (m_Free[i] != 0) {
      m_Free[i] = 0;
      return m_Blocks[i];
    }
  }
  void* block = std::malloc(m_BlockBytes);
  if (block == nullptr) return nullptr;
  size_t capacity = m_Blocks.capacity();
  if (m_Blocks.size() == capacity) {
    // Grows by a fifth, but by at least one: 3 * 6 / 5 is 3 again in integers, so the first term
    // makes it 4. Both vectors reserve the same count to stay in step.
    size_t grown = std::max(capacity + 1, capacity * 6 / 5);
    m_Blocks.reserve(grown);
    m_Free.reserve(grown);
  }
  m_Blocks.push_back(block);
  m_Free.push_back(0);
  return block;
}

// Null is accepted, so a reader can give back a block it never got. A pointer that is not from
// this pool matches nothing and is ignored.
void CBlockPool::Give(void* block) {
  if (block == nullptr) return;
  std::lock_guard<std::mutex> hold(m_Lock);
  for (size_t i = 0; i < m_Blocks.size(); ++i)
    if (m_Blocks[i] == block) m_Free[i] = 1;
}

uint32_t CBlockPool::GetBlockCount() {
  std::lock_guard<std::mutex> hold(m_Lock);
  return static_cast<uint32_t>(m_Blocks.size());
}

uint32_t CBlockPool::GetFreeCount() {
  std::lock_guard<std::mutex> hold(m_Lock);
  return static_cast<uint32_t>(std::count(m_Free.begin(), m_Free.end(), 1));
}

CBlockPool& GetScratchPool() {
  static CBlockPool s_Pool(kScratchBlockBytes);
  return s_Pool;
}

CBlockPool& GetDecoderPool() {
  // OggVorbis_File is a plain C struct that ov_open_callbacks sets up itself, so raw memory of its
  // size is enough.
  static CBlockPool s_Pool(sizeof(OggVorbis_File));
  return s_Pool;
}

// Virtual calls no longer reach a derived class at this point, so each reader's destructor runs
// its own Close first. The repeated Close finds null pointers and does nothing.
CSoundReader::~CSoundReader() { CSoundReader::Close(); }

uint32_t CSoundReader::Read(void* buffer, uint32_t bytes) {
  CLoadZoneScope zone;
  if (m_pFile == nullptr) return 0;
  return m_pFile->Read(buffer, bytes);
}

uint32_t CSoundReader::Tell() {
  if (m_pFile == nullptr) return 0;
  int32_t position = m_pFile->Tell();
  return position < 0 ? 0 : static_cast<uint32_t>(position);
}

void CSoundReader::Seek(uint32_t position) {
  if (m_pFile != nullptr) m_pFile->Seek(position);
}

// The reader owns its file, so closing also deletes it. Each pointer is cleared, which allows
// Close to be called any number of times.
void CSoundReader::Close() {
  GetScratchPool().Give(m_pScratch);
  m_pScratch = nullptr;
  m_pFormat.reset();
  if (m_pFile != nullptr) {
    m_pFile->Close();
    delete m_pFile;
    m_pFile = nullptr;
  }
}

// Both figures describe the PCM output, not the stored data: 352800 bytes at 176400 per second
// last 2 seconds. The test for 0 avoids a division by zero.
double CSoundReader::GetDurationSeconds() const {
  if (m_pFormat == nullptr || m_pFormat->m_AvgBytesPerSec == 0) return 0.0;
  return static_cast<double>(m_TotalBytes) / static_cast<double>(m_pFormat->m_AvgBytesPerSec);
}

// The block is taken at first need and kept until Close, so a reader holds at most one. The result
// can be null.
uint8_t* CSoundReader::Scratch() {
  if (m_pScratch == nullptr) m_pScratch = static_cast<uint8_t*>(GetScratchPool().Get());
  return m_pScratch;
}

// Fills two memory regions from one continuous stretch of sound. When both fit in the scratch
// block a single Read serves them, and the result is then split at length1. The return value
// counts the bytes read, not the silence added.
uint32_t CSoundReader::ReadTwoRegions(void* region1, uint32_t length1, void* region2, uint32_t length2) {
  if (region2 == nullptr || length2 == 0) return Read(region1, length1);
  uint64_t total = static_cast<uint64_t>(length1) + length2;
  uint8_t* scratch = total <= kScratchBlockBytes ? Scratch() : nullptr;
  if (scratch == nullptr) {
    // Too much for one scratch block: the regions are read one after the other.
    uint32_t got = Read(region1, length1);
    // The data has ended, so there is nothing left for the second region.
    if (got < length1) return got;
    return got + Read(region2, length2);
  }
  uint32_t got = Read(scratch, static_cast<uint32_t>(total));
  // Past the end of the data the regions get silence, not what the block held before.
  std::memset(scratch + got, 0, static_cast<size_t>(total - std::min<uint64_t>(got, total)));
  std::memcpy(region1, scratch, length1);
  std::memcpy(region2, scratch + length1, length2);
  return got;
}

// Blends new sound into what the regions already hold, with factor as the share that the old
// samples keep. The return value counts only bytes that came from Read.
uint32_t CSoundReader::ReadAndMix(void* region1, uint32_t length1, void* region2, uint32_t length2,
                                  float factor) {
  uint8_t* scratch = Scratch();
  if (scratch == nullptr) return 0;
  if (region2 == nullptr) length2 = 0;
  uint8_t* regions[2] = {static_cast<uint8_t*>(region1), static_cast<uint8_t*>(region2)};
  uint32_t lengths[2] = {length1, length2};
  uint32_t result = 0;
  // In pieces of at most one scratch block, whole samples each.
  constexpr uint32_t kPiece = kScratchBlockBytes & ~1u;
  for (int r = 0; r < 2; ++r) {
    uint32_t done = 0;
    while (done < lengths[r]) {
      uint32_t piece = std::min(kPiece, lengths[r] - done);
      uint32_t got = Read(scratch, piece);
      result += got;
      // Past the end the old sound is mixed with silence, so it is still scaled by factor instead
      // of staying at full level.
      if (got < piece) std::memset(scratch + got, 0, piece - got);
      MixSamples16(piece / 2, reinterpret_cast<int16_t*>(regions[r] + done),
                   reinterpret_cast<int16_t*>(scratch), factor);
      done += piece;
    }
  }
  return result;
}

CWaveReader::CWaveReader() = default;

CWaveReader::~CWaveReader() { CWaveReader::Close(); }

// The counters go back to 0 together with the converter, because ReadConverted relies on them
// matching its state.
void CWaveReader::Close() {
  m_pConverter.reset();
  m_Input.clear();
  m_Input.shrink_to_fit();
  m_Produced = 0;
  m_Consumed = 0;
  CSoundReader::Close();
}

// The reader owns the file from the first assignment, even when Open fails; the caller then
// deletes the reader and not the file. The chunks are walked until both the format and the data
// are found, in either order.
bool CWaveReader::Open(CFile* file) {
  Close();
  m_pFile = file;
  m_FactSamples = 0;
  if (file == nullptr) return false;

  uint32_t fileSize = file->GetSize();
  uint32_t riffId = 0, riffSize = 0, formType = 0;
  // The ids are read only to step past them; OpenSoundReader has already compared them.
  if (!ReadWord(*file, riffId) || !ReadWord(*file, riffSize) || !ReadWord(*file, formType)) return false;
  // The RIFF size counts from after the size word; a damaged one cannot reach past the file.
  uint64_t riffEnd = std::min<uint64_t>(static_cast<uint64_t>(riffSize) + 8, fileSize);

  std::unique_ptr<SWaveFormat> format;
  bool haveData = false;
  uint32_t dataSize = 0;
  while (format == nullptr || !haveData) {
    int32_t here = file->Tell();
    if (here < 0 || static_cast<uint64_t>(here) >= riffEnd) break;
    uint32_t chunkId = 0, chunkSize = 0;
    if (!ReadWord(*file, chunkId) || !ReadWord(*file, chunkSize)) break;
    uint32_t chunkStart = static_cast<uint32_t>(file->Tell());
    if (chunkId == kFmt) {
      if (chunkSize < 16) return false;
      auto block = std::make_unique<SWaveFormat>();
      // A plain PCM chunk can be shorter than the struct and an extended one longer, so only the
      // part both share is read.
      uint32_t want = std::min<uint32_t>(chunkSize, sizeof(SWaveFormat));
      if (file->Read(block.get(), want) != want) return false;
      // Extra format bytes are not kept, so the stored format must not announce any.
      block->m_ExtraSize = 0;
      format = std::move(block);
    } else if (chunkId == kData) {
      m_DataPosition = chunkStart;
      dataSize = chunkSize;
      haveData = true;
    } else if (chunkId == kFact) {
      if (!ReadWord(*file, m_FactSamples)) m_FactSamples = 0;
    }
    // In 64 bits, because a damaged chunk size could wrap a 32-bit sum and send the walk
    // backwards.
    uint64_t next = static_cast<uint64_t>(chunkStart) + chunkSize;
    // An odd-sized chunk is followed by a pad byte (0). Some writers leave it out, and then the
    // next chunk's id, which is never 0, starts there instead.
    if ((chunkSize & 1) != 0 && next < riffEnd && file->Seek(static_cast<uint32_t>(next))) {
      uint8_t pad = 0xFF;
      if (file->Read(&pad, 1) == 1 && pad == 0) ++next;
    }
    if (next < riffEnd) {
      if (!file->Seek(static_cast<uint32_t>(next))) break;
    } else if (chunkId != kFmt && chunkId != kFact && chunkId != kData) {
      break;  // the last chunk: nothing can follow it
    }
  }
  if (format == nullptr || !haveData) return false;
  // Data that the file does not hold is not there to be read.
  m_SourceBytes =
      static_cast<uint32_t>(std::min<uint64_t>(dataSize, fileSize - std::min(fileSize, m_DataPosition)));
  // The file now stands at the first data byte, which Tell reports as position 0.
  if (!file->Seek(m_DataPosition)) return false;

  if (format->m_FormatTag == kWaveFormatPcm) {
    if (format->m_Channels < 1 || format->m_Channels > kMaxChannels ||
        (format->m_BitsPerSample != 8 && format->m_BitsPerSample != 16) || format->m_SamplesPerSec < 1 ||
        format->m_SamplesPerSec > kMaxRate)
      return false;
    // The block and byte rate follow from the samples; a damaged header cannot misalign them.
    format->m_BlockAlign = static_cast<uint16_t>(format->m_Channels * (format->m_BitsPerSample / 8));
    format->m_AvgBytesPerSec = format->m_BlockAlign * format->m_SamplesPerSec;
    // Cuts off an incomplete last frame: 1002 bytes of 16-bit stereo become 1000.
    m_SourceBytes -= m_SourceBytes % format->m_BlockAlign;
    m_pFormat = std::move(format);
    m_TotalBytes = m_SourceBytes;
    return true;
  }

  SWaveFormat destination;
  destination.m_FormatTag = kWaveFormatPcm;
  if (!SuggestPcmFormat(*format, destination)) {
    Close();
    return false;
  }
  m_pConverter = OpenSoundConverter(*format, destination);
  if (m_pConverter == nullptr) {
    Close();
    return false;
  }
  // From here on m_pFormat describes the PCM output, so the block size of the stored data is kept
  // separately for Seek.
  m_SourceBlockAlign = format->m_BlockAlign;
  m_pFormat = std::make_unique<SWaveFormat>(destination);
  uint64_t total =
      static_cast<uint64_t>(destination.m_BitsPerSample / 8) * destination.m_Channels * m_FactSamples;
  // A damaged sample count cannot ask for more than the data's blocks can give and one
  // second of padding.
  uint32_t blockOutput = m_pConverter->GetOutputBlockBytes();
  if (blockOutput != 0 && format->m_BlockAlign != 0) {
    uint64_t blocks =
        (static_cast<uint64_t>(m_SourceBytes) + format->m_BlockAlign - 1) / format->m_BlockAlign;
    // For ten mono blocks of 1010 output bytes at 22050 samples per second the limit is 10100 +
    // 44100 = 54200 bytes.
    total = std::min(total, blocks * blockOutput + destination.m_AvgBytesPerSec);
  }
  m_TotalBytes = ClampToWord(total);
  return true;
}

// For plain PCM the file position is the only state, and the read is cut at the end of the data
// chunk so that later chunks are not played as sound. Compressed data goes by the counters in
// ReadConverted.
uint32_t CWaveReader::Read(void* buffer, uint32_t bytes) {
  CLoadZoneScope zone;
  if (m_pFile == nullptr || buffer == nullptr) return 0;
  if (m_pConverter == nullptr) {
    uint32_t position = Tell();
    uint32_t left = m_SourceBytes - std::min(m_SourceBytes, position);
    return m_pFile->Read(buffer, std::min(bytes, left));
  }
  return ReadConverted(static_cast<uint8_t*>(buffer), bytes);
}

// Serves up to bytes of decoded sound, never past m_TotalBytes. It estimates the input needed,
// reads it, converts it and returns unused input to the file. The rule throughout is that the file
// stands at m_DataPosition + m_Consumed between calls.
uint32_t CWaveReader::ReadConverted(uint8_t* buffer, uint32_t bytes) {
  uint32_t n = std::min(bytes, m_TotalBytes - std::min(m_TotalBytes, m_Produced));
  if (n == 0) return 0;

  uint32_t start = m_Produced == 0 ? CSoundConverter::CONVERT_START : 0;
  uint32_t flags = CSoundConverter::CONVERT_BLOCKALIGN | start;
  uint32_t left = m_SourceBytes - std::min(m_SourceBytes, m_Consumed);
  uint32_t inputLength;
  // A request that stops short of the total asks the converter how much input it needs; the one
  // that reaches the total takes all that is left.
  if (m_Produced + n != m_TotalBytes) {
    if (!m_pConverter->SourceBytesFor(n, inputLength)) inputLength = n;
  } else {
    inputLength = left;
    flags = CSoundConverter::CONVERT_END | start;
  }
  inputLength = std::min(inputLength, left);
  // Input that reaches the end of the data is marked as the end, or the converter would leave a
  // short last block undecoded.
  if (inputLength == left) flags = CSoundConverter::CONVERT_END | start;

  uint32_t got = 0;
  if (inputLength > 0) {
    if (m_Input.size() < inputLength) {
      // Releasing the old buffer first avoids copying its stale bytes and holding both buffers at
      // once.
      m_Input.clear();
      m_Input.shrink_to_fit();
      m_Input.resize(inputLength);
    }
    got = m_pFile->Read(m_Input.data(), inputLength);
    // A file shorter than its data chunk ends the data here.
    if (got < inputLength) {
      m_SourceBytes = m_Consumed + got;
      flags = CSoundConverter::CONVERT_END | start;
    }
  }
  uint32_t used = 0, output = 0;
  // Even without new input, a block decoded earlier may still have output waiting.
  if (got > 0 || m_pConverter->GetPendingOutput() > 0) {
    if (!m_pConverter->Convert(m_Input.data(), got, buffer, n, flags, used, output)) return 0;
    used = std::min(used, got);
    output = std::min(output, n);
    // Bytes the converter did not take, such as an incomplete block, are read again next time.
    if (used < got) m_pFile->SeekRelative(-static_cast<int32_t>(got - used));
    m_Consumed += used;
    m_Produced += output;
  }

  // The data ran out before the promised total: the rest is silence.
  if (m_Consumed >= m_SourceBytes && m_pConverter->GetPendingOutput() == 0 && m_Produced < m_TotalBytes) {
    uint32_t pad = std::min(m_TotalBytes - m_Produced, n - output);
    // Zero bytes are silence in 16-bit PCM. If a request for 4096 bytes decoded only 1000, the
    // other 3096 are filled here and count as produced.
    std::memset(buffer + output, 0, pad);
    m_Produced += pad;
    output += pad;
  }
  return output;
}

// Counts in output bytes: decoded ones with a converter, otherwise the distance from the start of
// the data.
uint32_t CWaveReader::Tell() {
  if (m_pConverter != nullptr) return m_Produced;
  if (m_pFile == nullptr) return 0;
  int32_t position = m_pFile->Tell();
  if (position < 0 || static_cast<uint32_t>(position) < m_DataPosition) return 0;
  return static_cast<uint32_t>(position) - m_DataPosition;
}

void CWaveReader::Seek(uint32_t position) {
  if (m_pFile == nullptr || m_pFormat == nullptr) return;
  if (m_pConverter == nullptr) {
    uint32_t block = std::max<uint32_t>(1, m_pFormat->m_BlockAlign);
    position = std::min(position, m_SourceBytes);
    // Plain PCM must restart on a whole frame, or bytes and channels would be swapped from there
    // on.
    position -= position % block;
    m_pFile->Seek(m_DataPosition + position);
    return;
  }
  // Blocks decode on their own: restart at the block that holds the position and decode
  // up to it.
  position = std::min(position, m_TotalBytes);
  // The pending output belongs to the old position and would otherwise be played at the new one.
  m_pConverter->Restart();
  uint32_t blockOutput = m_pConverter->GetOutputBlockBytes();
  uint64_t block = blockOutput == 0 ? 0 : position / blockOutput;
  // A position in the silence after the data has no block of its own, so decoding starts no later
  // than the end of the last whole block.
  if (m_SourceBlockAlign != 0) block = std::min<uint64_t>(block, m_SourceBytes / m_SourceBlockAlign);
  // With 256-byte blocks of 1010 output bytes, position 2500 lies in block 2: m_Consumed becomes
  // 512, m_Produced 2020, and the loop below discards 480 bytes.
  m_Consumed = static_cast<uint32_t>(block * m_SourceBlockAlign);
  m_Produced = static_cast<uint32_t>(block * blockOutput);
  m_pFile->Seek(m_DataPosition + m_Consumed);
  uint8_t discard[4096];
  while (m_Produced < position) {
    uint32_t want = std::min<uint32_t>(sizeof(discard), position - m_Produced);
    // A result of 0 means no progress, and without the break the loop would not end.
    if (ReadConverted(discard, want) == 0) break;
  }
}

// Lets vorbisfile read through CFile. The source pointer is the reader itself, as passed to
// ov_open_callbacks, so the reader must stay at its address while the decoder is open.
struct COggVorbisCallbacks {
  static size_t Read(void* pointer, size_t size, size_t count, void* source) {
    CFile* file = static_cast<COggVorbisReader*>(source)->GetFile();
    if (file == nullptr || size == 0) return 0;
    uint64_t bytes = static_cast<uint64_t>(size) * count;
    uint32_t got = file->Read(pointer, ClampToWord(bytes));
    // Like fread, the answer counts whole items, not bytes; the check for size 0 above also keeps
    // this division valid.
    return got / size;
  }

  // 1 when the file's seek succeeded, else 0; never -1, so every stream counts as seekable.
  static int Seek(void* source, ogg_int64_t offset, int origin) {
    CFile* file = static_cast<COggVorbisReader*>(source)->GetFile();
    if (file == nullptr) return 0;
    bool done = false;
    if (origin == SEEK_SET) {
      // CFile positions are 32 bits wide here, so an offset outside that range is refused rather
      // than truncated.
      done = offset >= 0 && offset <= UINT32_MAX && file->Seek(static_cast<uint32_t>(offset));
    } else if (origin == SEEK_CUR) {
      int64_t target = static_cast<int64_t>(file->Tell()) + offset;
      done = target >= 0 && target <= UINT32_MAX && file->Seek(static_cast<uint32_t>(target));
    } else if (origin == SEEK_END) {
      done = file->Seek(file->GetSize());
    }
    return done ? 1 : 0;
  }

  // Closes the file but does not delete it; CSoundReader::Close does that after ov_clear has
  // returned.
  static int Close(void* source) {
    CFile* file = static_cast<COggVorbisReader*>(source)->GetFile();
    if (file != nullptr) file->Close();
    return 1;
  }

  static long Tell(void* source) {
    CFile* file = static_cast<COggVorbisReader*>(source)->GetFile();
    return file == nullptr ? -1 : static_cast<long>(file->Tell());
  }

  static constexpr ov_callbacks kTable = {&Read, &Seek, &Close, &Tell};
};

// The decoder memory belongs to the reader for its whole life, across several Opens. If the pool
// has none, Open returns false.
COggVorbisReader::COggVorbisReader() { m_pDecoder = static_cast<OggVorbis_File*>(GetDecoderPool().Get()); }

COggVorbisReader::~COggVorbisReader() {
  COggVorbisReader::Close();
  GetDecoderPool().Give(m_pDecoder);
  m_pDecoder = nullptr;
}

void COggVorbisReader::Close() {
  // Must come before the base Close, because ov_clear calls back into the file that the base Close
  // deletes.
  if (m_bOpened != 0) ov_clear(m_pDecoder);
  m_bOpened = 0;
  CSoundReader::Close();
}

bool COggVorbisReader::Open(CFile* file) {
  Close();
  m_pFile = file;
  if (file == nullptr || m_pDecoder == nullptr) return false;
  if (ov_open_callbacks(this, m_pDecoder, nullptr, 0, COggVorbisCallbacks::kTable) != 0) return false;
  // Set only after a successful open: a failed ov_open_callbacks leaves nothing for ov_clear to
  // release.
  m_bOpened = 1;
  vorbis_info* info = ov_info(m_pDecoder, -1);
  ogg_int64_t samples = ov_pcm_total(m_pDecoder, -1);
  if (info == nullptr || info->channels < 1 || info->channels > kMaxChannels || info->rate < 1 ||
      info->rate > static_cast<long>(kMaxRate) || samples < 0) {
    Close();
    return false;
  }
  auto format = std::make_unique<SWaveFormat>();
  format->m_FormatTag = kWaveFormatPcm;
  format->m_Channels = static_cast<uint16_t>(info->channels);
  format->m_SamplesPerSec = static_cast<uint32_t>(info->rate);
  format->m_BitsPerSample = 16;
  format->m_BlockAlign = static_cast<uint16_t>(16 * info->channels / 8);
  format->m_AvgBytesPerSec = format->m_BlockAlign * format->m_SamplesPerSec;
  m_pFormat = std::move(format);
  // Two bytes per sample and channel, capped at UINT32_MAX for very long streams.
  m_TotalBytes = ClampToWord(static_cast<uint64_t>(samples) * static_cast<uint64_t>(info->channels) * 2);
  m_SourceBytes = file->GetSize();
  return true;
}

// Repeats ov_read until the buffer is full or the stream ends, since one call may return far less
// than asked. m_bReading turns away a Read that arrives while another is under way, and the
// stretch not filled is left untouched.
uint32_t COggVorbisReader::Read(void* buffer, uint32_t bytes) {
  CLoadZoneScope zone;
  if (m_bReading != 0 || m_bOpened == 0 || buffer == nullptr) return 0;
  m_bReading = 1;
  char* out = static_cast<char*>(buffer);
  uint32_t done = 0;
  // A damaged stream that keeps reporting holes must still end.
  uint32_t faults = 0;
  while (done < bytes) {
    int bitstream = 0;
    int length = static_cast<int>(std::min<uint32_t>(bytes - done, 1u << 30));
    // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples, matching the format set
    // in Open.
    long got = ov_read(m_pDecoder, out + done, length, 0, 2, 1, &bitstream);
    if (got == 0) break;
    if (got == OV_HOLE || got == OV_EBADLINK) {
      // The count covers the whole call and not just faults in a row: 1000 are skipped, the next
      // one ends the read.
      if (++faults > 1000) break;
      continue;
    }
    if (got < 0) break;
    done += static_cast<uint32_t>(std::min<long>(got, length));
  }
  m_bReading = 0;
  return done;
}

// Turns the decoder's time into PCM bytes: 1.5 seconds at 176400 bytes per second is 264600. Seek
// does the reverse.
uint32_t COggVorbisReader::Tell() {
  if (m_bOpened == 0 || m_pFormat == nullptr) return 0;
  double seconds = ov_time_tell(m_pDecoder);
  double position = seconds * m_pFormat->m_AvgBytesPerSec;
  // Written as a negation so that NaN, as well as a negative error code, gives 0. The limit below
  // comes before the cast, as converting a too large double to an integer is undefined.
  if (!(position > 0.0)) return 0;
  return ClampToWord(static_cast<uint64_t>(std::min(position, 4294967295.0)));
}

void COggVorbisReader::Seek(uint32_t position) {
  if (m_bOpened == 0 || m_pFormat == nullptr || m_pFormat->m_AvgBytesPerSec == 0) return;
  ov_time_seek(m_pDecoder, static_cast<double>(position) / m_pFormat->m_AvgBytesPerSec);
}

// The choice rests on the file's contents, not its name; whatever is not RIFF/WAVE is tried as Ogg
// Vorbis. The caller owns the returned reader, and null means the file did not open or no reader
// accepted it.
CSoundReader* OpenSoundReader(const char* fileName, uint32_t openFlags) {
  CFile* file = new CFile;
  if (!CFile_Open(*file, fileName, openFlags | kOpenRead)) {
    delete file;
    return nullptr;
  }
  uint32_t id = 0, size = 0, form = 0;
  bool wave =
      ReadWord(*file, id) && ReadWord(*file, size) && ReadWord(*file, form) && id == kRiff && form == kWave;
  // Both readers parse from the beginning, so the twelve bytes read above are rewound.
  file->Seek(0);
  CSoundReader* reader = wave ? static_cast<CSoundReader*>(new CWaveReader) : new COggVorbisReader;
  if (!reader->Open(file)) {
    // The reader took the file over in Open, so deleting the reader deletes the file too; a second
    // delete here would free it twice.
    delete reader;
    return nullptr;
  }
  return reader;
}

// Moves each destination sample towards the source: t = 1 keeps the destination, t = 0 takes the
// source. With d = 1000, s = 3000 and t = 0.25 the result is 2000 * 0.75 + 1000 = 2500.
void MixSamples16(uint32_t count, int16_t* destination, const int16_t* source, float t) {
  // The regions may lie anywhere in a ring buffer, so samples are moved bytewise.
  uint8_t* out = reinterpret_cast<uint8_t*>(destination);
  const uint8_t* in = reinterpret_cast<const uint8_t*>(source);
  float keep = 1.0f - t;
  for (uint32_t i = 0; i < count; ++i) {
    int16_t d, s;
    std::memcpy(&d, out + 2 * i, 2);
    std::memcpy(&s, in + 2 * i, 2);
    float mixed = static_cast<float>(s - d) * keep + static_cast<float>(d);
    // The range is symmetric, so -32768 comes out as -32767 even when it is copied unmixed; the
    // cast drops the fraction.
    int32_t value = static_cast<int32_t>(std::clamp(mixed, -32767.0f, 32767.0f));
    int16_t narrow = static_cast<int16_t>(value);
    std::memcpy(out + 2 * i, &narrow, 2);
  }
}
