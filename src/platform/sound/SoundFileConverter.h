// Converters of compressed WAV data to PCM: what the WAV reader asks of a decoder. The
// formats known are IMA ADPCM (tag 0x11), Microsoft ADPCM (tag 2, standard coefficients),
// A-law (6) and mu-law (7); each gives 16-bit PCM with the source's channels and rate.
//
// Input goes in whole blocks of the source's block align. A converter keeps the output of
// a block that did not fit the destination and hands it out first on the next call, so
// any destination size makes progress. The last block of the data may be short; with
// CONVERT_END it is decoded as far as it goes.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/sound/SoundFileReader.h"

class CSoundConverter {
 public:
  static constexpr uint32_t CONVERT_BLOCKALIGN = 0x4;
  static constexpr uint32_t CONVERT_START = 0x10;
  static constexpr uint32_t CONVERT_END = 0x20;

  virtual ~CSoundConverter();

  // The input bytes that give outputBytes more bytes of output; false when it cannot say.
  virtual bool SourceBytesFor(uint32_t outputBytes, uint32_t& sourceBytes) const = 0;
  // Converts what fits; answers false for input it cannot convert.
  virtual bool Convert(const uint8_t* source, uint32_t sourceBytes, uint8_t* destination,
                       uint32_t destinationBytes, uint32_t flags, uint32_t& sourceUsed,
                       uint32_t& destinationUsed) = 0;
  // Output of a block already decoded but not yet handed out.
  virtual uint32_t GetPendingOutput() const = 0;
  // Forgets pending output (after a seek).
  virtual void Restart() = 0;
  // Output bytes of one whole input block (0 when the format has no blocks).
  virtual uint32_t GetOutputBlockBytes() const = 0;
};

// Fills the PCM format for a compressed one; false when no converter knows it or the
// format block is not one that converter can read.
bool SuggestPcmFormat(const SWaveFormat& source, SWaveFormat& destination);
// A converter between the two formats; null when there is none.
std::unique_ptr<CSoundConverter> OpenSoundConverter(const SWaveFormat& source,
                                                    const SWaveFormat& destination);
