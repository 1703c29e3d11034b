// Sound file readers: a sound file turned into a stream of PCM bytes.
//
// OpenSoundReader looks at the first twelve bytes: "RIFF" .. "WAVE" is a WAV file, read by
// CWaveReader; anything else is decoded as Ogg Vorbis by COggVorbisReader. Files come
// through the engine's file layer, so a sound may lie in a folder, an archive or a memory
// buffer. Compressed WAV data is turned into PCM by a converter (SoundFileConverter.h).
//
// Positions (Tell, Seek) of every reader are bytes of PCM output from the first byte of
// the data: Seek (0) restarts the data, and two readers of one format agree on positions.
//
// Every size and count a file carries is checked against what the file really holds
// before it is used; a damaged or truncated file fails to open or ends its data early.
// Formats the output cannot play (more than two channels, rates above 200,000 Hz) do not
// open.
//
// A reader belongs to one owner. A music stream reads it on the streaming thread and
// opens, seeks and deletes it on the main thread; the stream keeps those apart. The pool
// of 200,000-byte scratch blocks is shared by both threads and has its own lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CFile;
class CSoundConverter;

#pragma pack(push, 1)
// The 18-byte wave format block of a WAV file's "fmt " chunk.
struct SWaveFormat {
  uint16_t m_FormatTag = 0;  // 1 is PCM
  uint16_t m_Channels = 0;
  uint32_t m_SamplesPerSec = 0;
  uint32_t m_AvgBytesPerSec = 0;
  uint16_t m_BlockAlign = 0;
  uint16_t m_BitsPerSample = 0;
  uint16_t m_ExtraSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(SWaveFormat) == 18);

constexpr uint16_t kWaveFormatPcm = 1;
// Open flags that music streams pass to OpenSoundReader.
constexpr uint32_t kMusicReaderOpenFlags = 1040;

// Large working blocks kept for reuse; blocks are freed only at process exit.
class CBlockPool {
 public:
  explicit CBlockPool(size_t blockBytes);
  CBlockPool(const CBlockPool&) = delete;
  CBlockPool& operator=(const CBlockPool&) = delete;
  ~CBlockPool();

  // The first free block, or a new one; null only when memory runs out.
  void* Get();
  // A block that is not the pool's is ignored.
  void Give(void* block);
  size_t GetBlockBytes() const { return m_BlockBytes; }
  uint32_t GetBlockCount();
  uint32_t GetFreeCount();

 private:
  void FillOnFirstUse();

  size_t m_BlockBytes;
  std::mutex m_Lock;
  std::vector<void*> m_Blocks;
  std::vector<uint8_t> m_Free;  // parallel to m_Blocks
  bool m_bFilled = false;
};

constexpr uint32_t kScratchBlockBytes = 200000;
CBlockPool& GetScratchPool();
CBlockPool& GetDecoderPool();

class CSoundReader {
 public:
  CSoundReader() = default;
  CSoundReader(const CSoundReader&) = delete;
  CSoundReader& operator=(const CSoundReader&) = delete;
  virtual ~CSoundReader();

  // Takes ownership of an opened file (also on failure) and reads its header.
  virtual bool Open(CFile* file) = 0;
  // Up to bytes bytes of PCM; fewer only at the end of the data (or when it is damaged).
  virtual uint32_t Read(void* buffer, uint32_t bytes);
  virtual uint32_t Tell();
  virtual void Seek(uint32_t position);
  // Releases everything the reader holds.
  virtual void Close();

  // The PCM format that Read produces; null before a successful Open.
  const SWaveFormat* GetFormat() const { return m_pFormat.get(); }
  uint32_t GetTotalBytes() const { return m_TotalBytes; }
  uint32_t GetSourceBytes() const { return m_SourceBytes; }
  double GetDurationSeconds() const;

  // Reads length1 + length2 bytes into region 1 and then region 2 (null or empty: region
  // 1 only); answers what Read answered.
  uint32_t ReadTwoRegions(void* region1, uint32_t length1, void* region2, uint32_t length2);
  // Reads length1 + length2 bytes and mixes them into the two regions with MixSamples16.
  uint32_t ReadAndMix(void* region1, uint32_t length1, void* region2, uint32_t length2, float factor);

 protected:
  CFile* GetFile() const { return m_pFile; }
  // Takes a scratch block on first use; null when none can be had.
  uint8_t* Scratch();

  std::unique_ptr<SWaveFormat> m_pFormat;
  CFile* m_pFile = nullptr;  // owned
  uint32_t m_TotalBytes = 0;
  uint32_t m_SourceBytes = 0;
  uint8_t* m_pScratch = nullptr;  // from the scratch pool
};

// A WAV file; compressed data goes through a converter to PCM.
class CWaveReader : public CSoundReader {
 public:
  CWaveReader();
  ~CWaveReader() override;

  bool Open(CFile* file) override;
  uint32_t Read(void* buffer, uint32_t bytes) override;
  uint32_t Tell() override;
  void Seek(uint32_t position) override;
  void Close() override;

  bool IsConverting() const { return m_pConverter != nullptr; }
  // The sample count of the "fact" chunk; 0 when there was none.
  uint32_t GetFactSamples() const { return m_FactSamples; }

 private:
  uint32_t ReadConverted(uint8_t* buffer, uint32_t bytes);

  std::unique_ptr<CSoundConverter> m_pConverter;
  std::vector<uint8_t> m_Input;  // compressed input
  uint32_t m_Produced = 0;       // output bytes converted so far
  uint32_t m_Consumed = 0;       // input bytes of the data chunk used so far
  uint32_t m_DataPosition = 0;   // file position of the data chunk's first byte
  uint32_t m_FactSamples = 0;
  uint16_t m_SourceBlockAlign = 0;  // of the compressed data
};

struct OggVorbis_File;

class COggVorbisReader : public CSoundReader {
 public:
  COggVorbisReader();
  ~COggVorbisReader() override;

  bool Open(CFile* file) override;
  uint32_t Read(void* buffer, uint32_t bytes) override;
  uint32_t Tell() override;
  void Seek(uint32_t position) override;
  void Close() override;

 private:
  friend struct COggVorbisCallbacks;

  OggVorbis_File* m_pDecoder = nullptr;  // from the decoder pool
  uint8_t m_bOpened = 0;
  uint8_t m_bReading = 0;
};

// The reader for the file, or null when it does not open or is neither WAV nor Ogg Vorbis.
// Flag 4 (reading) is always added.
CSoundReader* OpenSoundReader(const char* fileName, uint32_t openFlags);

// destination = trunc((source - destination) x (1 - t) + destination), clamped to
// [-32767, 32767]: t = 1 keeps the destination, t = 0 takes the source.
void MixSamples16(uint32_t count, int16_t* destination, const int16_t* source, float t);
