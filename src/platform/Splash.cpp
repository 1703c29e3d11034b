/*
 * Shows start-up pictures one at a time and supplies the title, version and build time texts.
 * Showing a picture first runs FinishSplash, which waits out the hold of the one before it, fades
 * that out and frees its holder; only then is the new holder stored, copied if needed, overlaid
 * and faded in. Drawing goes through DrawOnEveryPage, which also refreshes the rectangles and blit
 * type that the palette fades take. The hold clock is kept in m_StartTime across pictures, so the
 * calls have to come in display order on one CSplash.
 */
#include "platform/Splash.h"

#include <cstdlib>
#include <cstring>

#include "blit/BlitTables.h"
#include "blit/NormalBlitType.h"
#include "blit/Palette.h"
#include "core/Application.h"
#include "core/Hooks.h"
#include "core/LocalizedString.h"
#include "frame/Frame.h"
#include "object/ClassInfo.h"
#include "platform/GameBase.h"
#include "platform/Keyboard.h"
#include "platform/MainWindow.h"
#include "platform/MessagePump.h"
#include "platform/ScreenFrame.h"
#include "port/Clock.h"

namespace {

const char kVersionNumber[] = "1.0";
const int kBuildNumber = 1;
// The compile date of this library, so every build shows its own.
const char kBuildDate[] = __DATE__;
const char kBuildTime[] = __TIME__;

CLocalizedString g_BuildWord("Build", "the word before the build number of the version text");

// Moves last up to now, so successive calls add up to the real time passed. The unsigned
// difference survives a wrap of the tick: from 0xFFFFFFF0 to 0x10 gives 32 ms, or 0.032.
float SecondsSince(uint32_t& last) {
  uint32_t now = port::PortTickCount();
  float seconds = static_cast<float>(static_cast<uint32_t>(now - last)) * 0.001f;
  last = now;
  return seconds;
}

}  // namespace

CSplash::Holder::~Holder() {
  if (m_bOwnsFrame) delete m_pFrame;
}

CSplash::CSplash() = default;

// Frees the holder without any fade or wait; a caller that wants the picture faded out calls
// FinishSplash first.
CSplash::~CSplash() { delete m_pHolder; }

// True only for a picture whose attached palette has a nonzero kind. This selects palette fades
// over brightness fades, both on showing and on finishing.
bool CSplash::HasPalette() const {
  CFrame* frame = GetPicture();
  if (frame == nullptr) return false;
  CPalette* palette = frame->GetAttachedPalette();
  return palette != nullptr && palette->GetKind() != 0;
}

namespace {
CSplash::OverlayDrawer g_OverlayDrawer = nullptr;
}  // namespace

// Has to be installed before a splash with overlay options is shown; splashes without options
// never use it.
void CSplash::SetOverlayDrawer(OverlayDrawer drawer) {
  g_OverlayDrawer = drawer;
  NoteHookInstalled("CSplash::SetOverlayDrawer", drawer != nullptr);
}

// The holder's owning flag stays 0, so the frame is not deleted here. Unless a copy was made of
// it, the caller must keep it alive until the next FinishSplash or the end of this object.
void CSplash::ShowSplashFrame(CFrame* frame, CFrameOverlayOptions* overlayOptions, intptr_t overlayArgument) {
  Holder* holder = new Holder;
  holder->m_pFrame = frame;
  ShowSplash(holder, overlayOptions, overlayArgument);
}

// Takes ownership of holder, also when it is refused. One without pixels is dropped before
// FinishSplash, so the picture already showing stays up.
void CSplash::ShowSplash(Holder* holder, CFrameOverlayOptions* overlayOptions, intptr_t overlayArgument) {
  if (holder == nullptr) return;
  if (holder->m_pFrame == nullptr || holder->m_pFrame->GetPixels() == nullptr) {
    delete holder;
    return;
  }
  FinishSplash();
  m_pHolder = holder;
  CFrame* frame = holder->m_pFrame;
  const bool runLength = (frame->GetFormat() & kFormatCompressedMask) != 0;
  const bool otherDepth = static_cast<uint32_t>(frame->GetBitsPerPixel()) != GetDefaultFrameBitDepth();
  // A copy is needed for run-length pixels, and for an overlay when the frame is the caller's,
  // which must not be drawn on, or has another depth than the default. A plain frame without
  // overlay is shown directly.
  if (runLength || (overlayOptions != nullptr && (!holder->m_bOwnsFrame || otherDepth))) {
    // The copy is made with the frame's own class where that yields a CFrame; anything else
    // created is deleted and a plain CFrame takes its place.
    CObject* made = frame->GetClassInfo()->CreateObject();
    CFrame* copy =
        made != nullptr && made->IsKindOf(CFrame::SGetClassInfo()) ? static_cast<CFrame*>(made) : nullptr;
    if (copy == nullptr) {
      delete made;
      copy = new CFrame;
    }
    copy->Create(frame->GetWidth(), frame->GetHeight(), static_cast<int32_t>(GetDefaultFrameBitDepth()));
    CRect bounds;
    frame->GetBounds(bounds);
    // Same size moved to the origin: bounds of 10..110 become 0..100, matching the new frame's own
    // coordinates.
    CRect to{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
    copy->Blit(frame, bounds, to, GetNormalBlitType());
    Holder* owning = new Holder;
    owning->m_pFrame = copy;
    owning->m_bOwnsFrame = 1;
    // Freed only after the blit, since the old holder may own the source frame.
    delete m_pHolder;
    m_pHolder = owning;
  }

  if (overlayOptions != nullptr) {
    if (g_OverlayDrawer == nullptr) RequireHook("CSplash::SetOverlayDrawer");
    g_OverlayDrawer(overlayOptions, m_pHolder->m_pFrame, overlayArgument);
  }

  CScreenFrame* screen = GetScreenFrame();
  if (HasPalette()) {
    // Comes before the fade because it runs LayOut, which sets the rectangles and blit type passed
    // next.
    DrawOnEveryPage();
    CPalette* target = m_bUseGamePalette ? &GetGamePalette() : GetPicture()->GetAttachedPalette();
    screen->FadePalette(GetPicture(), &m_SourceRect, &m_DestRect, m_pBlitType, target, 500);
    return;
  }
  // A one-second fade-out advanced by a full second at once brings the level down without drawing,
  // so that the fade-in starts from black.
  screen->FadeOut(1.0f, screen->GetHoldTime(), false);
  screen->UpdateFade(1.0f);
  screen->FadeIn(0.5f, false);
  uint32_t last = port::PortTickCount();
  uint32_t frameStart = last;
  while (screen->GetFadeLevel() < 1.0f) {
    DrawOnEveryPage();
    WaitForNextScreenFrame(frameStart);
    screen->UpdateFade(SecondsSince(last));
  }
  // The loop ends right after the update that reaches full level, so this last draw is what shows
  // it.
  DrawOnEveryPage();
}

void CSplash::FinishSplash() {
  WaitForHold();
  CScreenFrame* screen = GetScreenFrame();
  // The rectangles used below are those left by the last draw of this picture. With no picture
  // yet, nothing is laid out and the fade gets nulls.
  if (GetPicture() != nullptr) {
    if (HasPalette()) {
      screen->FadePaletteToBlack(GetPicture(), &m_SourceRect, &m_DestRect, m_pBlitType, 500);
    } else {
      screen->FadeOut(0.5f, 5.0f, false);
      uint32_t last = port::PortTickCount();
      uint32_t frameStart = last;
      while (screen->GetFadeLevel() > 0.0f) {
        DrawOnEveryPage();
        WaitForNextScreenFrame(frameStart);
        screen->UpdateFade(SecondsSince(last));
      }
      DrawOnEveryPage();
    }
  } else {
    screen->FadePaletteToBlack(nullptr, nullptr, nullptr, nullptr, 500);
  }
  delete m_pHolder;
  m_pHolder = nullptr;
}

// The first call only starts the clock. Later calls measure from the end of the previous wait, so
// the fades and any loading in between count towards the hold: with 3.0 seconds and 1.2 already
// spent, 1.8 remain.
void CSplash::WaitForHold() {
  CKeyboard* keyboard = GetKeyboard();
  keyboard->Reset(false);
  uint32_t now = port::PortTickCount();
  const uint32_t buttonsAtStart = GetMouse()->GetButtons();
  if (m_StartTime == 0) {
    keyboard->Reset(false);
    m_StartTime = now;
    return;
  }
  const uint32_t holdMilliseconds = static_cast<uint32_t>(m_HoldTime * 1000.0f);
  while (static_cast<uint32_t>(now - m_StartTime) < holdMilliseconds) {
    ProcessSystemEvents();
    if (keyboard->TakeFirstPressedKey() != 0) {
      keyboard->Reset(false);
      break;
    }
    // Buttons down at the start are masked out: with 1 held, a state of 3 leaves 2 and ends the
    // hold.
    if ((GetMouse()->GetButtons() & ~buttonsAtStart) != 0) break;
    // A close that came during the start-up (the session ending, say) waits for no picture.
    if (IsCloseDeferred()) break;
    // Asleep until the player does something or the hold ends.
    now = port::PortTickCount();
    const uint32_t waited = static_cast<uint32_t>(now - m_StartTime);
    // Time has moved on since the loop test; without this check the unsigned subtraction could
    // wrap to a huge sleep.
    if (waited < holdMilliseconds)
      WaitForSystemEvents(static_cast<float>(holdMilliseconds - waited) * 0.001f);
    now = port::PortTickCount();
  }
  keyboard->Reset(false);
  m_StartTime = now;
}

// Centres the picture at its own size: 640 x 480 on 800 x 600 gives 80, 60, 720, 540. A larger
// picture gets a negative left or top. Needs a current picture.
void CSplash::LayOut() {
  CFrame* frame = GetPicture();
  CScreenFrame* screen = GetScreenFrame();
  frame->GetBounds(m_SourceRect);
  const int32_t width = m_SourceRect.right - m_SourceRect.left;
  const int32_t height = m_SourceRect.bottom - m_SourceRect.top;
  m_DestRect.left = (screen->GetWidth() - width) / 2;
  m_DestRect.top = (screen->GetHeight() - height) / 2;
  m_DestRect.right = m_DestRect.left + width;
  m_DestRect.bottom = m_DestRect.top + height;
  m_pBlitType = GetNormalBlitType();
}

void CSplash::DrawOnEveryPage() {
  CScreenFrame* screen = GetScreenFrame();
  // The bound is inclusive, so a back-buffer count of 0 still draws and presents once.
  for (uint32_t page = 0; page <= screen->GetBackBufferCount(); ++page) {
    screen->Lock();
    LayOut();
    screen->Blit(GetPicture(), m_SourceRect, m_DestRect, m_pBlitType);
    screen->Unlock();
    screen->Present();
  }
  if (GetGameBase() != nullptr) GetGameBase()->CountDraw();
}

void CopyGameTitle(DString& title) {
  const CStartupRecord* record = GetStartupRecord();
  title.SetText(record != nullptr && record->m_pTitle != nullptr ? record->m_pTitle : "");
}

void GetVersionText(DString& text) {
  text.Format("%s %s %d", kVersionNumber, g_BuildWord.GetText(), kBuildNumber);
}

// Relies on fixed columns. In "Jun  8 2006" the month matches at index 5, atoi skips the blanks
// before 8, and the year at offset 7 becomes 106. An unknown month name stays January.
std::time_t ParseBuildTime(const char* date, const char* time) {
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  std::tm parsed{};
  for (int month = 0; month < 12; ++month) {
    if (std::strncmp(date, kMonths + month * 3, 3) == 0) {
      parsed.tm_mon = month;
      break;
    }
  }
  parsed.tm_mday = std::atoi(date + 3);
  parsed.tm_year = std::atoi(date + 7) - 1900;
  parsed.tm_hour = std::atoi(time);
  parsed.tm_min = std::atoi(time + 3);
  parsed.tm_sec = std::atoi(time + 6);
  // A negative value lets mktime work out whether daylight saving applied on that date.
  parsed.tm_isdst = -1;
  return std::mktime(&parsed);
}

std::time_t GetBuildTime() { return ParseBuildTime(kBuildDate, kBuildTime); }
