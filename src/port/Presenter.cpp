#include "port/Presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace port {

namespace {

class SdlPresenter : public Presenter {
 public:
  ~SdlPresenter() override { Close(); }

  bool Open(HWND window, int width, int height, int bitsPerPixel, bool is565) override {
    Close();
    if (window == nullptr || width <= 0 || height <= 0) return false;
    uint32_t format = 0;
    // clang-format off
    switch (bitsPerPixel) {
      case 16: format = is565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555; break;
      case 24: format = SDL_PIXELFORMAT_BGR24; break;  // bytes blue, green, red
      case 32: format = SDL_PIXELFORMAT_ARGB8888; break;  // bytes blue, green, red, alpha
      default: return false;
    }
    // clang-format on
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
    m_Renderer = SDL_GetRenderer(sdlWindow);
    if (m_Renderer == nullptr) {
      m_Renderer = SDL_CreateRenderer(sdlWindow, -1, 0);
      if (m_Renderer == nullptr) m_Renderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE);
      m_OwnRenderer = m_Renderer != nullptr;
    }
    if (m_Renderer == nullptr) return false;
    SDL_RenderSetLogicalSize(m_Renderer, width, height);
    SDL_RenderSetVSync(m_Renderer, m_bWaitForVerticalBlank ? 1 : 0);
    m_Texture = SDL_CreateTexture(m_Renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (m_Texture == nullptr) {
      Close();
      return false;
    }
    m_Width = width;
    m_Height = height;
    m_Bits = bitsPerPixel;
    m_Pitch = ((width * (bitsPerPixel / 8)) + 15) & ~15;
    m_Surface.assign(static_cast<size_t>(m_Pitch) * static_cast<size_t>(height), 0);
    return true;
  }

  void Close() override {
    if (m_Texture != nullptr) SDL_DestroyTexture(m_Texture);
    m_Texture = nullptr;
    if (m_OwnRenderer && m_Renderer != nullptr) SDL_DestroyRenderer(m_Renderer);
    m_Renderer = nullptr;
    m_OwnRenderer = false;
    m_Surface.clear();
    m_Width = m_Height = m_Bits = m_Pitch = 0;
  }

  bool IsOpen() const override { return m_Texture != nullptr; }
  void SetWaitForVerticalBlank(bool wait) override {
    if (wait == m_bWaitForVerticalBlank) return;
    m_bWaitForVerticalBlank = wait;
    if (m_Renderer != nullptr) SDL_RenderSetVSync(m_Renderer, wait ? 1 : 0);
  }
  uint8_t* Pixels() override { return m_Texture != nullptr ? m_Surface.data() : nullptr; }
  int Pitch() const override { return m_Pitch; }
  int Width() const override { return m_Width; }
  int Height() const override { return m_Height; }
  int BitsPerPixel() const override { return m_Bits; }

  bool Present(const PresentRect* rects, int count) override {
    if (m_Texture == nullptr) return false;
    int bytes = m_Bits / 8;
    if (rects == nullptr || count <= 0) {
      if (SDL_UpdateTexture(m_Texture, nullptr, m_Surface.data(), m_Pitch) != 0) return false;
    } else {
      for (int i = 0; i < count; ++i) {
        int left = std::max(0, rects[i].left), top = std::max(0, rects[i].top);
        int right = std::min(m_Width, static_cast<int>(rects[i].right));
        int bottom = std::min(m_Height, static_cast<int>(rects[i].bottom));
        if (left >= right || top >= bottom) continue;
        SDL_Rect area{left, top, right - left, bottom - top};
        const uint8_t* start = m_Surface.data() + static_cast<size_t>(top) * m_Pitch + static_cast<size_t>(left) * bytes;
        if (SDL_UpdateTexture(m_Texture, &area, start, m_Pitch) != 0) return false;
      }
    }
    // The renderer's own back buffer is undefined after a present: draw the whole texture.
    SDL_SetRenderDrawColor(m_Renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_Renderer);
    SDL_RenderCopy(m_Renderer, m_Texture, nullptr, nullptr);
    SDL_RenderPresent(m_Renderer);
    return true;
  }

 private:
  SDL_Renderer* m_Renderer = nullptr;
  bool m_OwnRenderer = false;
  SDL_Texture* m_Texture = nullptr;
  int m_Width = 0, m_Height = 0, m_Bits = 0, m_Pitch = 0;
  std::vector<uint8_t> m_Surface;
};

SdlPresenter* SdlInstance() {
  static SdlPresenter* instance = new SdlPresenter();  // lives to exit: SDL may be gone by then
  return instance;
}

Presenter* g_Installed = nullptr;

}  // namespace

bool Presenter::PresentFrom(const uint8_t* pixels, int pitch, const PresentRect* rects, int count) {
  uint8_t* surface = Pixels();
  if (surface == nullptr || pixels == nullptr) return false;
  int bytes = BitsPerPixel() / 8;
  PresentRect all{0, 0, Width(), Height()};
  const PresentRect* list = (rects != nullptr && count > 0) ? rects : &all;
  int n = (rects != nullptr && count > 0) ? count : 1;
  for (int i = 0; i < n; ++i) {
    int left = std::max(0, list[i].left), top = std::max(0, list[i].top);
    int right = std::min(Width(), static_cast<int>(list[i].right));
    int bottom = std::min(Height(), static_cast<int>(list[i].bottom));
    for (int y = top; y < bottom && left < right; ++y) {
      std::memcpy(surface + static_cast<size_t>(y) * Pitch() + static_cast<size_t>(left) * bytes,
                  pixels + static_cast<size_t>(y) * pitch + static_cast<size_t>(left) * bytes,
                  static_cast<size_t>(right - left) * bytes);
    }
  }
  return Present(rects, count);
}

Presenter* GetPresenter() { return g_Installed != nullptr ? g_Installed : SdlInstance(); }

Presenter* SetPresenter(Presenter* presenter) {
  Presenter* previous = GetPresenter();
  g_Installed = presenter;
  return previous;
}

bool FakePresenter::Open(HWND, int width, int height, int bitsPerPixel, bool is565) {
  if (width <= 0 || height <= 0 || (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)) return false;
  m_Width = width;
  m_Height = height;
  m_Bits = bitsPerPixel;
  m_565 = is565;
  m_Pitch = width * (bitsPerPixel / 8);
  m_Surface.assign(static_cast<size_t>(m_Pitch) * static_cast<size_t>(height), 0);
  m_Shown.clear();
  m_Open = true;
  return true;
}

void FakePresenter::Close() {
  m_Open = false;
  m_Surface.clear();
}

bool FakePresenter::Present(const PresentRect* rects, int count) {
  if (!m_Open) return false;
  m_Shown = m_Surface;
  m_LastRects.assign(rects, rects + (rects != nullptr && count > 0 ? count : 0));
  ++m_Presents;
  return true;
}

}  // namespace port
