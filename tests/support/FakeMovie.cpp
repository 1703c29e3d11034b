/*
 * Plays movies that hold no real film: a backend copies its scripted settings into a State for
 * each movie it opens, and the movie advances that State as it is asked. The movie owns the State,
 * while the backend keeps a plain pointer for the test to inspect, valid only as long as the movie
 * lives.
 */
#include "support/FakeMovie.h"

#include <memory>

namespace testsupport {

namespace {

class ScriptedMovie : public port::Movie {
 public:
  explicit ScriptedMovie(std::unique_ptr<ScriptedMovieBackend::State> state) : m_State(std::move(state)) {}
  int32_t GetFrameCount() override { return m_State->m_FrameCount; }
  int32_t GetCurrentFrame() override { return m_State->m_Frame; }
  void PlayFromFrame(int32_t frame) override {
    m_State->m_Frame = frame;
    m_State->m_bPlaying = true;
  }
  // With two checks left the answers are true, true, false, and each true moves one frame on,
  // stopping at the last. PlayFromFrame does not refill the count.
  bool IsPlaying() override {
    if (!m_State->m_bPlaying) return false;
    if (m_State->m_PlayingChecksLeft == 0) {
      m_State->m_bPlaying = false;
      return false;
    }
    if (m_State->m_PlayingChecksLeft > 0) --m_State->m_PlayingChecksLeft;
    if (m_State->m_Frame + 1 < m_State->m_FrameCount) ++m_State->m_Frame;
    return true;
  }
  bool TakePicture(port::MoviePicture& picture) override {
    ++m_State->m_PicturesTaken;
    const int32_t bytes = m_State->m_BitsPerPixel / 8;
    picture.m_Width = m_State->m_Width;
    picture.m_Height = m_State->m_Height;
    picture.m_BitsPerPixel = m_State->m_BitsPerPixel;
    picture.m_Pixels.assign(size_t(picture.m_Width) * picture.m_Height * bytes, 0);
    // Every byte tells the frame it came from, so a test sees which picture is shown.
    for (size_t i = 0; i < picture.m_Pixels.size(); ++i) {
      // Adding one keeps frame 0 apart from the zero fill; the byte wraps to 0 at frame 255.
      picture.m_Pixels[i] = static_cast<uint8_t>(m_State->m_Frame + 1);
    }
    return true;
  }
  ScriptedMovieBackend::State* GetState() { return m_State.get(); }

 private:
  std::unique_ptr<ScriptedMovieBackend::State> m_State;
};

}  // namespace

std::unique_ptr<port::Movie> ScriptedMovieBackend::OpenMovie(const uint8_t*, size_t size, int32_t width,
                                                             int32_t height) {
  auto state = std::make_unique<State>();
  state->m_FrameCount = m_FrameCount;
  state->m_PlayingChecksLeft = m_PlayingChecks;
  state->m_Width = width;
  state->m_Height = height;
  state->m_BitsPerPixel = m_BitsPerPixel;
  state->m_DataSize = size;
  // The pointer is taken before the move empties state; the State itself stays at its address.
  m_Movies.push_back(state.get());
  return std::make_unique<ScriptedMovie>(std::move(state));
}

}  // namespace testsupport
