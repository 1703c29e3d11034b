#include "port/Presenter.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <SDL.h>

#include "port/RowCopy.h"

namespace port {

namespace {

bool g_AlwaysRenderer = false;

// More pieces than this are shown as one whole picture: no list grows while presenting.
constexpr size_t kMaxRects = 512;

// The back surface's bytes as SDL names them; 32 bits are blue, green, red and one more byte,
// which either 32-bit layout of a window surface takes unchanged.
bool Is32BitTarget(uint32_t format) {
  return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

class SdlPresenter : public Presenter {
 public:
  SdlPresenter() {
    m_Rects.reserve(kMaxRects);
    m_Shown.reserve(kMaxRects);
  }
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
    // The window surface is SDL's own copy in system memory sent to X11 by rectangles;
    // drawn through a GPU texture instead every update would redraw the whole window.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    m_Window = static_cast<SDL_Window*>(window);
    m_SurfaceFailed = false;
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_Bits = bitsPerPixel;
    m_Pitch = ((width * (bitsPerPixel / 8)) + 15) & ~15;
    m_Surface.assign(static_cast<size_t>(m_Pitch) * static_cast<size_t>(height), 0);
    m_Open = UseRenderer() ? OpenRenderer() : (OpenWindowSurface() || OpenRenderer());
    if (!m_Open) {
      Close();
      return false;
    }
    return true;
  }

  void Close() override {
    CloseRenderer();
    CloseWindowSurface();
    m_Window = nullptr;
    m_Open = false;
    m_Surface.clear();
    m_Picture32.clear();
    m_Scaled32.clear();
    m_Width = m_Height = m_Bits = m_Pitch = 0;
    m_Area = {0, 0, 0, 0};
  }

  bool IsOpen() const override { return m_Open; }
  // The window surface cannot wait for the vertical blank: the renderer takes over meanwhile.
  void SetWaitForVerticalBlank(bool wait) override {
    if (wait == m_bWaitForVerticalBlank) return;
    m_bWaitForVerticalBlank = wait;
    if (m_Renderer != nullptr) SDL_RenderSetVSync(m_Renderer, wait ? 1 : 0);
  }
  uint8_t* Pixels() override {
    if (!m_Open) return nullptr;
    return m_Direct ? static_cast<uint8_t*>(m_WindowSurface->pixels) : m_Surface.data();
  }
  int Pitch() const override { return m_Direct ? m_WindowSurface->pitch : m_Pitch; }
  int Width() const override { return m_Width; }
  int Height() const override { return m_Height; }
  int BitsPerPixel() const override { return m_Bits; }
  PictureRect ShownArea() const override { return m_Area; }

  // The place is worked out from the window's size now, not from the last present's, so a
  // pointer read right after a resize already lands where the next picture will be.
  void WindowToPicture(int& x, int& y) const override {
    PictureRect area;
    if (!PlaceInWindow(area)) return;
    const int64_t areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    const int64_t px = FloorDivide((int64_t(x) - area.left) * m_Width, areaWidth);
    const int64_t py = FloorDivide((int64_t(y) - area.top) * m_Height, areaHeight);
    x = static_cast<int>(std::clamp<int64_t>(px, 0, m_Width - 1));
    y = static_cast<int>(std::clamp<int64_t>(py, 0, m_Height - 1));
  }

  void PictureToWindow(int& x, int& y) const override {
    PictureRect area;
    if (!PlaceInWindow(area)) return;
    x = static_cast<int>(area.left +
                         (2 * int64_t(x) + 1) * (area.right - area.left) / (2 * int64_t(m_Width)));
    y = static_cast<int>(area.top +
                         (2 * int64_t(y) + 1) * (area.bottom - area.top) / (2 * int64_t(m_Height)));
  }

  bool Present(const PresentRect* rects, int count) override {
    if (!PrepareSurface()) return false;
    bool whole = m_ShowAll || rects == nullptr || count <= 0 || static_cast<size_t>(count) > kMaxRects;
    m_Rects.clear();
    m_Bottoms.fill(0);
    if (whole) {
      m_Rects.push_back(SDL_Rect{0, 0, m_Width, m_Height});
    } else {
      for (int i = 0; i < count; ++i) {
        int left = std::max(0, rects[i].left), top = std::max(0, rects[i].top);
        int right = std::min(m_Width, static_cast<int>(rects[i].right));
        int bottom = std::min(m_Height, static_cast<int>(rects[i].bottom));
        if (left < right && top < bottom) AddRect(SDL_Rect{left, top, right - left, bottom - top});
      }
      // Nothing changed: the window still shows the last picture.
      if (m_Rects.empty()) return true;
    }
    bool ok = false;
    if (m_Texture != nullptr) {
      ok = ShowThroughRenderer(whole);
    } else if (IsScaled()) {
      ok = ShowScaled(whole);
    } else {
      ok = ShowOnWindowSurface();
    }
    if (ok) {
      m_ShowAll = false;
      ++m_FramesShown;
    }
    return ok;
  }

 protected:
  // A resize replaces SDL's window surface, and a window that changed size changes the picture's
  // place in it; the way to the window is chosen again then.
  bool PrepareSurface() override {
    if (!m_Open) return false;
    if (UseRenderer()) {
      if (m_Texture == nullptr && !OpenRenderer()) return false;
      PlaceInRenderer();
      return true;
    }
    if (m_Texture == nullptr && m_WindowSurface != nullptr) {
      SDL_Surface* window = SDL_GetWindowSurface(m_Window);
      if (window == m_WindowSurface && window->w == m_OutputWidth && window->h == m_OutputHeight) return true;
    }
    return OpenWindowSurface() || m_Texture != nullptr || OpenRenderer();
  }

 private:
  static int64_t FloorDivide(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
  }

  // The picture's place in the window in window points (the output's pixels may be more, in
  // the same proportions); false when it fills the window unscaled or nothing is open.
  bool PlaceInWindow(PictureRect& area) const {
    if (!m_Open || m_Window == nullptr) return false;
    int width = 0, height = 0;
    SDL_GetWindowSize(m_Window, &width, &height);
    if (width <= 0 || height <= 0 || (width == m_Width && height == m_Height)) return false;
    area = FitPicture(m_Width, m_Height, width, height);
    return area.right > area.left && area.bottom > area.top;
  }

  bool IsScaled() const {
    return m_Area.left != 0 || m_Area.top != 0 || m_Area.right != m_Width || m_Area.bottom != m_Height ||
           m_OutputWidth != m_Width || m_OutputHeight != m_Height;
  }

  // A rectangle that continues one already listed straight down (same columns, starting at
  // its bottom) extends it: the display gets one piece less, and the same pixels.
  void AddRect(const SDL_Rect& r) {
    size_t slot = BottomSlot(r.x, r.w, r.y);
    for (; m_Bottoms[slot] != 0; slot = (slot + 1) % m_Bottoms.size()) {
      if (m_Bottoms[slot] == kMoved) continue;
      SDL_Rect& above = m_Rects[m_Bottoms[slot] - 1];
      if (above.x == r.x && above.w == r.w && above.y + above.h == r.y) {
        above.h += r.h;
        m_Bottoms[slot] = kMoved;  // its bottom moved: searches go on past it
        Remember(static_cast<uint16_t>(&above - m_Rects.data()));
        return;
      }
    }
    m_Rects.push_back(r);
    Remember(static_cast<uint16_t>(m_Rects.size() - 1));
  }

  void Remember(uint16_t index) {
    const SDL_Rect& r = m_Rects[index];
    size_t slot = BottomSlot(r.x, r.w, r.y + r.h);
    while (m_Bottoms[slot] != 0) slot = (slot + 1) % m_Bottoms.size();
    m_Bottoms[slot] = static_cast<uint16_t>(index + 1);
  }

  size_t BottomSlot(int x, int w, int bottom) const {
    const uint32_t key = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(w) * 19349663u ^
                         static_cast<uint32_t>(bottom) * 83492791u;
    return key % m_Bottoms.size();
  }

  bool UseRenderer() const {
    return g_AlwaysRenderer || m_bWaitForVerticalBlank || m_SurfaceFailed || m_ForeignRenderer;
  }

  // The picture's place in an output of this size, and the scaler's tables for it.
  void Place(int outputWidth, int outputHeight) {
    if (outputWidth == m_OutputWidth && outputHeight == m_OutputHeight && m_Area.right > m_Area.left) return;
    m_OutputWidth = outputWidth;
    m_OutputHeight = outputHeight;
    m_Area = FitPicture(m_Width, m_Height, outputWidth, outputHeight);
    m_Scaler.SetSizes(m_Width, m_Height, m_Area.right - m_Area.left, m_Area.bottom - m_Area.top);
  }

  void PlaceInRenderer() {
    int outputWidth = 0, outputHeight = 0;
    if (SDL_GetRendererOutputSize(m_Renderer, &outputWidth, &outputHeight) != 0 || outputWidth <= 0 ||
        outputHeight <= 0) {
      outputWidth = m_Width;
      outputHeight = m_Height;
    }
    if (outputWidth != m_OutputWidth || outputHeight != m_OutputHeight) m_ShowAll = true;
    Place(outputWidth, outputHeight);
  }

  bool OpenRenderer() {
    KeepDirectPicture();
    CloseWindowSurface();
    if (m_Renderer == nullptr) {
      m_Renderer = SDL_GetRenderer(m_Window);
      m_ForeignRenderer = m_Renderer != nullptr;
      if (m_Renderer == nullptr) {
        m_Renderer = SDL_CreateRenderer(m_Window, -1, 0);
        if (m_Renderer == nullptr) m_Renderer = SDL_CreateRenderer(m_Window, -1, SDL_RENDERER_SOFTWARE);
      }
    }
    if (m_Renderer == nullptr) return false;
    SDL_RenderSetVSync(m_Renderer, m_bWaitForVerticalBlank ? 1 : 0);
    if (m_Texture == nullptr) {
      m_Texture = SDL_CreateTexture(m_Renderer, m_Format, SDL_TEXTUREACCESS_STREAMING, m_Width, m_Height);
    }
    if (m_Texture == nullptr) {
      CloseRenderer();
      return false;
    }
    m_OutputWidth = m_OutputHeight = 0;
    PlaceInRenderer();
    m_ShowAll = true;
    return true;
  }

  void CloseRenderer() {
    if (m_Texture != nullptr) SDL_DestroyTexture(m_Texture);
    m_Texture = nullptr;
    if (!m_ForeignRenderer && m_Renderer != nullptr) SDL_DestroyRenderer(m_Renderer);
    m_Renderer = nullptr;
    m_ForeignRenderer = false;
  }

  // The window surface, and the way the back surface reaches it: drawn into directly where the
  // size and the layout match, copied with a conversion where only the size does, scaled where
  // the window is of another size.
  bool OpenWindowSurface() {
    if (m_SurfaceFailed || m_ForeignRenderer) return false;
    CloseRenderer();
    SDL_Surface* window = SDL_GetWindowSurface(m_Window);
    if (window == nullptr || window->w <= 0 || window->h <= 0) {
      m_SurfaceFailed = true;
      if (m_Direct) {
        m_RepaintAll = m_PictureLost = true;
        CloseWindowSurface();
      }
      return false;
    }
    const bool sameSize = window->w == m_Width && window->h == m_Height;
    const bool layoutFits =
        window->format->format == m_Format || (m_Bits == 32 && Is32BitTarget(window->format->format));
    const bool stillDirect = m_Direct && window == m_WindowSurface && sameSize;
    if (!stillDirect) {
      // A window surface replaced by a resize took the picture it held with it.
      const bool lost = m_Direct;
      if (lost) m_RepaintAll = m_PictureLost = true;
      CloseWindowSurface();
      if (sameSize && layoutFits) {
        // Drawn into directly from now on, starting with the picture so far.
        if (!lost) {
          CopyRows(static_cast<uint8_t*>(window->pixels), static_cast<size_t>(window->pitch),
                   m_Surface.data(), static_cast<size_t>(m_Pitch),
                   static_cast<size_t>(m_Width) * (m_Bits / 8), m_Height);
        }
        m_Direct = true;
      } else if (sameSize) {
        m_Source = SDL_CreateRGBSurfaceWithFormatFrom(m_Surface.data(), m_Width, m_Height, m_Bits, m_Pitch,
                                                      m_Format);
        if (m_Source == nullptr) {
          m_SurfaceFailed = true;
          return false;
        }
        SDL_SetSurfaceBlendMode(m_Source, SDL_BLENDMODE_NONE);
      } else {
        // Scaled: from a 32-bit picture into a 32-bit target, converted on either side when the
        // layouts differ.
        if (m_Bits != 32) m_Picture32.assign(static_cast<size_t>(m_Width) * m_Height, 0);
      }
      m_WindowSurface = window;
    }
    m_OutputWidth = m_OutputHeight = 0;
    Place(window->w, window->h);
    if (IsScaled() && !Is32BitTarget(window->format->format)) {
      m_Scaled32.assign(static_cast<size_t>(m_Area.right - m_Area.left) * (m_Area.bottom - m_Area.top), 0);
    } else {
      m_Scaled32.clear();
    }
    m_ShowAll = true;
    return true;
  }

  void CloseWindowSurface() {
    if (m_Source != nullptr) SDL_FreeSurface(m_Source);
    m_Source = nullptr;
    m_WindowSurface = nullptr;
    m_Direct = false;
  }

  // Leaving a window surface drawn into directly: its picture moves back to the own surface
  // while SDL still has it; after a resize it is gone, and the caller sends everything next.
  // (A surface that SDL made again at the same address comes with the resize's own repaint.)
  void KeepDirectPicture() {
    if (!m_Direct) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(m_Window, &w, &h);
    SDL_Surface* window = w == m_Width && h == m_Height ? SDL_GetWindowSurface(m_Window) : nullptr;
    if (window != nullptr && window == m_WindowSurface && window->w == m_Width && window->h == m_Height) {
      CopyRows(m_Surface.data(), static_cast<size_t>(m_Pitch), static_cast<const uint8_t*>(window->pixels),
               static_cast<size_t>(window->pitch), static_cast<size_t>(m_Width) * (m_Bits / 8), m_Height);
    } else {
      m_RepaintAll = m_PictureLost = true;
    }
    m_Direct = false;
  }

  bool ShowOnWindowSurface() {
    for (const SDL_Rect& r : m_Rects) {
      if (m_Direct) break;
      SDL_Rect to = r;
      if (SDL_BlitSurface(m_Source, &r, m_WindowSurface, &to) != 0) return false;
    }
    return SDL_UpdateWindowSurfaceRects(m_Window, m_Rects.data(), static_cast<int>(m_Rects.size())) == 0;
  }

  // Each changed rectangle is scaled into the window surface alone, where the picture's sample
  // points put it; all of it, with the bars, on a new surface.
  bool ShowScaled(bool whole) {
    SDL_Surface* window = m_WindowSurface;
    const bool locked = SDL_MUSTLOCK(window);
    if (locked && SDL_LockSurface(window) != 0) return false;
    const uint8_t* picture = m_Surface.data();
    int picturePitch = m_Pitch;
    if (m_Bits != 32) {
      picture = reinterpret_cast<const uint8_t*>(m_Picture32.data());
      picturePitch = m_Width * 4;
      for (const SDL_Rect& r : m_Rects) {
        SDL_ConvertPixels(
            r.w, r.h, m_Format, m_Surface.data() + size_t(r.y) * m_Pitch + size_t(r.x) * (m_Bits / 8),
            m_Pitch, SDL_PIXELFORMAT_ARGB8888,
            reinterpret_cast<uint8_t*>(m_Picture32.data()) + (size_t(r.y) * m_Width + r.x) * 4, m_Width * 4);
      }
    }
    const int areaWidth = m_Area.right - m_Area.left;
    const bool direct32 = m_Scaled32.empty();
    const int bytes = window->format->BytesPerPixel;
    uint8_t* target = direct32 ? static_cast<uint8_t*>(window->pixels) + size_t(m_Area.top) * window->pitch +
                                     size_t(m_Area.left) * bytes
                               : reinterpret_cast<uint8_t*>(m_Scaled32.data());
    const int targetPitch = direct32 ? window->pitch : areaWidth * 4;
    if (whole) SDL_FillRect(window, nullptr, 0);
    m_Shown.clear();
    for (const SDL_Rect& r : m_Rects) {
      const PictureRect out = m_Scaler.OutputRectFor({r.x, r.y, r.x + r.w, r.y + r.h});
      if (out.left >= out.right || out.top >= out.bottom) continue;
      m_Scaler.Scale(picture, picturePitch, target, targetPitch, out);
      if (!direct32) {
        SDL_ConvertPixels(out.right - out.left, out.bottom - out.top, SDL_PIXELFORMAT_ARGB8888,
                          target + size_t(out.top) * targetPitch + size_t(out.left) * 4, targetPitch,
                          window->format->format,
                          static_cast<uint8_t*>(window->pixels) +
                              size_t(m_Area.top + out.top) * window->pitch +
                              size_t(m_Area.left + out.left) * bytes,
                          window->pitch);
      }
      m_Shown.push_back(
          SDL_Rect{m_Area.left + out.left, m_Area.top + out.top, out.right - out.left, out.bottom - out.top});
    }
    if (locked) SDL_UnlockSurface(window);
    if (whole) return SDL_UpdateWindowSurface(m_Window) == 0;
    return SDL_UpdateWindowSurfaceRects(m_Window, m_Shown.data(), static_cast<int>(m_Shown.size())) == 0;
  }

  // The renderer's back buffer is undefined after a present: the whole texture is drawn
  // each time, with only the changed rectangles uploaded into it.
  bool ShowThroughRenderer(bool whole) {
    int bytes = m_Bits / 8;
    if (whole) {
      if (SDL_UpdateTexture(m_Texture, nullptr, m_Surface.data(), m_Pitch) != 0) return false;
    } else {
      for (const SDL_Rect& r : m_Rects) {
        const uint8_t* start =
            m_Surface.data() + static_cast<size_t>(r.y) * m_Pitch + static_cast<size_t>(r.x) * bytes;
        if (SDL_UpdateTexture(m_Texture, &r, start, m_Pitch) != 0) return false;
      }
    }
    // Only a scaled picture leaves bars beside it to clear.
    if (IsScaled()) {
      SDL_SetRenderDrawColor(m_Renderer, 0, 0, 0, 255);
      SDL_RenderClear(m_Renderer);
    }
    const SDL_Rect area{m_Area.left, m_Area.top, m_Area.right - m_Area.left, m_Area.bottom - m_Area.top};
    SDL_RenderCopy(m_Renderer, m_Texture, nullptr, &area);
    SDL_RenderPresent(m_Renderer);
    return true;
  }

  SDL_Window* m_Window = nullptr;
  SDL_Renderer* m_Renderer = nullptr;
  bool m_ForeignRenderer = false;  // made by someone else: kept, and the only way
  SDL_Texture* m_Texture = nullptr;
  SDL_Surface* m_WindowSurface = nullptr;  // SDL's; valid until the window is resized
  SDL_Surface* m_Source = nullptr;         // over m_Surface, when a copy converts
  bool m_Direct = false;                   // the window surface is the back surface
  bool m_SurfaceFailed = false;
  bool m_Open = false;
  bool m_ShowAll = false;  // the way to the window is new: nothing of the picture is there yet
  uint32_t m_Format = 0;
  int m_Width = 0, m_Height = 0, m_Bits = 0, m_Pitch = 0;
  std::vector<uint8_t> m_Surface;
  // The output (window surface or renderer) in pixels, and the picture's place in it.
  int m_OutputWidth = 0, m_OutputHeight = 0;
  PictureRect m_Area{0, 0, 0, 0};
  PictureScaler m_Scaler;
  std::vector<uint32_t> m_Picture32;  // the picture at 32 bits, when the back surface is not
  std::vector<uint32_t> m_Scaled32;   // the scaled picture, when the window surface is not 32 bits
  std::vector<SDL_Rect> m_Rects;
  std::vector<SDL_Rect> m_Shown;  // the scaled rectangles sent to the window
  // Listed rectangles by their columns and bottom (index + 1; 0 is free): one entry per
  // rectangle given, in more slots than there can be entries, so a search always ends.
  static constexpr uint16_t kMoved = 0xFFFF;
  std::array<uint16_t, 2 * kMaxRects + 1> m_Bottoms{};
};

SdlPresenter* SdlInstance() {
  static SdlPresenter* instance = new SdlPresenter();  // lives to exit: SDL may be gone by then
  return instance;
}

Presenter* g_Installed = nullptr;

}  // namespace

bool Presenter::AnyToShow(const PresentRect* rects, int count) const {
  if (rects == nullptr || count <= 0) return true;
  for (int i = 0; i < count; ++i) {
    if (std::max(0, rects[i].left) < std::min(Width(), static_cast<int>(rects[i].right)) &&
        std::max(0, rects[i].top) < std::min(Height(), static_cast<int>(rects[i].bottom))) {
      return true;
    }
  }
  return false;
}

bool Presenter::PresentFrom(const uint8_t* pixels, int pitch, const PresentRect* rects, int count) {
  // Asked before the surface may move: the caller's pointer is the old place then.
  const bool drawnInPlace = pixels != nullptr && pixels == Pixels();
  if (pixels == nullptr || !PrepareSurface()) return false;
  uint8_t* surface = Pixels();
  if (surface == nullptr) return false;
  const int bytes = BitsPerPixel() / 8, width = Width(), height = Height();
  const size_t surfacePitch = static_cast<size_t>(Pitch());
  // A window that lost its picture is sent all of it, taken whole from the caller.
  if (m_RepaintAll) {
    m_RepaintAll = false;
    rects = nullptr;
    count = 0;
    // Nothing keeps a copy of a picture drawn in place: whatever a resize left, the caller
    // draws it again.
    if (drawnInPlace) m_PictureLost = true;
  }
  if (drawnInPlace) return Present(rects, count);
  PresentRect all{0, 0, Width(), Height()};
  const PresentRect* list = (rects != nullptr && count > 0) ? rects : &all;
  int n = (rects != nullptr && count > 0) ? count : 1;
  for (int i = 0; i < n; ++i) {
    int left = std::max(0, list[i].left), top = std::max(0, list[i].top);
    int right = std::min(width, static_cast<int>(list[i].right));
    int bottom = std::min(height, static_cast<int>(list[i].bottom));
    if (left >= right || top >= bottom) continue;
    CopyRows(
        surface + static_cast<size_t>(top) * surfacePitch + static_cast<size_t>(left) * bytes, surfacePitch,
        pixels + static_cast<size_t>(top) * static_cast<size_t>(pitch) + static_cast<size_t>(left) * bytes,
        static_cast<size_t>(pitch), static_cast<size_t>(right - left) * bytes, bottom - top);
  }
  return Present(rects, count);
}

Presenter* GetPresenter() { return g_Installed != nullptr ? g_Installed : SdlInstance(); }

void SetPresentThroughRenderer(bool always) { g_AlwaysRenderer = always; }

Presenter* SetPresenter(Presenter* presenter) {
  Presenter* previous = GetPresenter();
  g_Installed = presenter;
  return previous;
}

bool FakePresenter::Open(HWND, int width, int height, int bitsPerPixel, bool is565) {
  if (width <= 0 || height <= 0 || (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32))
    return false;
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

bool FakePresenter::PrepareSurface() {
  if (!m_Open) return false;
  if (m_LoseSurface) {
    m_LoseSurface = false;
    std::vector<uint8_t> fresh(m_Surface.size(), 0);
    m_Surface.swap(fresh);
    m_RepaintAll = m_PictureLost = true;
  }
  return true;
}

bool FakePresenter::Present(const PresentRect* rects, int count) {
  if (!PrepareSurface()) return false;
  m_Shown = m_Surface;
  m_LastRects.assign(rects, rects + (rects != nullptr && count > 0 ? count : 0));
  ++m_Presents;
  if (AnyToShow(rects, count)) ++m_FramesShown;
  return true;
}

}  // namespace port
