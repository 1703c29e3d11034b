/*
 * Holds the current backend in one global pointer that is never null, so callers need no check.
 * The pointer does not own its backend: an installed one must outlive its use.
 */
#include "port/Movie.h"

namespace port {

namespace {

class NoMovieBackend : public MovieBackend {
 public:
  bool CanPlayMovies() override { return false; }
  size_t GetMovieSizeLimit() override { return 0; }
  std::unique_ptr<Movie> OpenMovie(const uint8_t*, size_t, int32_t, int32_t) override { return nullptr; }
};

NoMovieBackend g_NoMovies;
MovieBackend* g_pBackend = &g_NoMovies;

}  // namespace

MovieBackend& GetMovieBackend() { return *g_pBackend; }

void SetMovieBackend(MovieBackend* backend) { g_pBackend = backend != nullptr ? backend : &g_NoMovies; }

}  // namespace port
