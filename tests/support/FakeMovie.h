// A movie backend that tests script: each opened movie plays for a given number of frames,
// moving one frame every time the test (or the movie loop, through IsPlaying) asks.
#pragma once

#include <cstdint>
#include <vector>

#include "port/Movie.h"

namespace testsupport {

class ScriptedMovieBackend : public port::MovieBackend {
 public:
  struct State {
    int32_t m_Frame = 0;
    int32_t m_FrameCount = 0;
    bool m_bPlaying = true;
    int32_t m_PlayingChecksLeft = 0;  // IsPlaying answers true this many times; negative: always
    int32_t m_PicturesTaken = 0;
    int32_t m_Width = 0, m_Height = 0;
    uint16_t m_BitsPerPixel = 32;
    size_t m_DataSize = 0;
  };

  ScriptedMovieBackend() { port::SetMovieBackend(this); }
  ~ScriptedMovieBackend() override { port::SetMovieBackend(nullptr); }

  // How opened movies behave: frames they have, and how many playing checks they pass.
  void Script(int32_t frameCount, int32_t playingChecks, uint16_t bitsPerPixel = 32) {
    m_FrameCount = frameCount;
    m_PlayingChecks = playingChecks;
    m_BitsPerPixel = bitsPerPixel;
  }

  bool CanPlayMovies() override { return true; }
  size_t GetMovieSizeLimit() override { return m_SizeLimit; }
  void SetMovieSizeLimit(size_t bytes) { m_SizeLimit = bytes; }
  std::unique_ptr<port::Movie> OpenMovie(const uint8_t*, size_t size, int32_t width, int32_t height) override;

  std::vector<State*>& Movies() { return m_Movies; }

 private:
  size_t m_SizeLimit = 1 << 20;
  int32_t m_FrameCount = 1;
  int32_t m_PlayingChecks = 0;
  uint16_t m_BitsPerPixel = 32;
  std::vector<State*> m_Movies;
};

}  // namespace testsupport
