// Movies are played by a backend that says what it can. No backend that plays the game's
// movie format exists on this platform, so the default backend opens nothing and every
// movie counts as finished at once; tests install a scripted backend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace port {

// A picture handed out by a movie: rows top-down, each of width x bits / 8 bytes, blue first.
struct MoviePicture {
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  uint16_t m_BitsPerPixel = 32;  // 24 or 32
  std::vector<uint8_t> m_Pixels;
};

class Movie {
 public:
  virtual ~Movie() = default;
  // Negative on failure.
  virtual int32_t GetFrameCount() = 0;
  virtual int32_t GetCurrentFrame() = 0;
  // Goes to the frame and plays from there.
  virtual void PlayFromFrame(int32_t frame) = 0;
  virtual bool IsPlaying() = 0;
  // False when the movie has no picture to give.
  virtual bool TakePicture(MoviePicture& picture) = 0;
};

class MovieBackend {
 public:
  virtual ~MovieBackend() = default;
  virtual bool CanPlayMovies() = 0;
  // The largest movie file, in bytes, that OpenMovie can take; 0 when it plays none. Callers
  // read no more than this, and nothing at all from a backend that cannot play movies.
  virtual size_t GetMovieSizeLimit() = 0;
  // The movie's whole file; the movie starts playing once loaded. Null when it cannot play.
  virtual std::unique_ptr<Movie> OpenMovie(const uint8_t* data, size_t size, int32_t width,
                                           int32_t height) = 0;
};

MovieBackend& GetMovieBackend();
// Null puts the platform's own backend back.
void SetMovieBackend(MovieBackend* backend);

}  // namespace port
