/*
 * Plays movies through the port's movie backend and shows them as ordinary frames. A player loads
 * its file once; asking it for pixels runs UpdateFrame, which copies a new picture into the frame
 * when the movie's frame number has changed. Players opened with a path register with a manager
 * created on first use, which borrows their pointers, draws them centred and can run them in a
 * blocking loop. A player without a movie stays usable: it has no picture and is not playing.
 */
#include "platform/FlashPlayer.h"

#include <algorithm>
#include <cstring>

#include "blit/NormalBlitType.h"
#include "core/File.h"
#include "core/FileEnumeration.h"
#include "core/FileOpen.h"
#include "core/Profiling.h"
#include "platform/FileList.h"
#include "platform/GameBase.h"
#include "platform/Keyboard.h"
#include "platform/MessagePump.h"
#include "platform/ScreenFrame.h"
#include "port/Clock.h"
#include "port/Movie.h"

IMPLEMENT_CLASS(CFlashPlayer, 1.0f, nullptr);

namespace {

CProfileZone g_UpdateFrameZone("FlashPlayer_UpdateFrame");
std::unique_ptr<CFlashPlayerManager> g_pManager;

}  // namespace

CFlashPlayer::CFlashPlayer() = default;

CFlashPlayer::CFlashPlayer(const char* moviePath, int32_t width, int32_t height) {
  // Only this constructor registers the player. It does so before the early return, so a player
  // without a movie is in the manager's list too and the destructor must take it out.
  GetFlashPlayerManager()->AddPlayer(this);
  m_bRegistered = true;
  // Nothing plays the movie: its file is not even read.
  port::MovieBackend& backend = port::GetMovieBackend();
  const size_t limit = backend.CanPlayMovies() ? backend.GetMovieSizeLimit() : 0;
  if (limit == 0) return;
  CFile file;
  if (CFile_Open(file, moviePath, kOpenRead)) {
    const uint32_t size = file.GetSize();
    if (size != 0 && size <= limit) {
      m_MovieData.resize(size);
      uint8_t more = 0;
      // A file larger than its size says (past 4 GB) is larger than the backend can use too.
      if (file.Read(m_MovieData.data(), size) != size || file.Read(&more, 1) != 0) m_MovieData.clear();
    }
    file.Close();
  }
  // A movie that cannot be read, or is too large for the backend, is handed over empty and
  // does not play.
  m_pMovie = backend.OpenMovie(m_MovieData.data(), m_MovieData.size(), width, height);
}

CFlashPlayer::~CFlashPlayer() {
  if (m_bRegistered) GetFlashPlayerManager()->RemovePlayer(this);
  // Done in the body so that the movie goes before the members, among them m_MovieData, whose
  // bytes it was opened with.
  m_pMovie.reset();
}

int32_t CFlashPlayer::GetCurrentFrame() {
  if (m_pMovie == nullptr) return -1;
  int32_t frame = m_pMovie->GetCurrentFrame();
  return frame < 0 ? -1 : frame;
}

int32_t CFlashPlayer::GetFrameCount() {
  // A known count is kept. A negative answer is not stored, so the next call asks the movie again.
  if (m_FrameCount == -1 && m_pMovie != nullptr) {
    int32_t count = m_pMovie->GetFrameCount();
    if (count >= 0) m_FrameCount = count;
  }
  return m_FrameCount;
}

void CFlashPlayer::PlayFromFrame(int32_t frame) {
  if (m_pMovie != nullptr) m_pMovie->PlayFromFrame(frame);
}

bool CFlashPlayer::IsPlaying() { return m_pMovie != nullptr && m_pMovie->IsPlaying(); }

void CFlashPlayer::UpdateFrame() {
  // Ends a nested call, as when something below asks this frame for its pixels. No return may be
  // added between setting and clearing the flag, or the picture would never change again.
  if (m_bUpdating) return;
  CProfileZoneScope zone(g_UpdateFrameZone);
  int32_t frame = 0;
  if (m_pMovie != nullptr) {
    int32_t current = m_pMovie->GetCurrentFrame();
    if (current >= 0) frame = current;
  }
  // The same frame number means the same picture, so repeated pixel requests cost little. No movie
  // or a negative number counts as frame 0.
  if (frame == m_ShownFrame) return;
  m_bUpdating = true;
  port::MoviePicture picture;
  bool havePicture = m_pMovie != nullptr && m_pMovie->TakePicture(picture);
  const int32_t bytesPerPixel = picture.m_BitsPerPixel / 8;
  if (havePicture && (bytesPerPixel != 3 && bytesPerPixel != 4)) havePicture = false;
  // The buffer must hold every row before any is copied: 640 by 480 at 3 bytes needs 921600 bytes.
  // The size_t cast keeps the product out of 32-bit arithmetic.
  if (havePicture && (picture.m_Width <= 0 || picture.m_Height <= 0 ||
                      picture.m_Pixels.size() < size_t(picture.m_Width) * picture.m_Height * bytesPerPixel)) {
    havePicture = false;
  }
  if (havePicture) {
    // The row of the picture's own pixels must come to a whole number of 32-bit words.
    int32_t width = picture.m_Width;
    while ((width * bytesPerPixel) % 4 != 0) ++width;
    // A 24-bit picture 5 pixels wide gives a frame 8 wide, as 15, 18 and 21 bytes are not
    // multiples of 4 but 24 is. 32-bit pictures keep their width.
    Create(width, picture.m_Height, 32);
    SetOffset(0, 0);
    uint8_t* pixels = CFrame::GetPixels();
    const uint32_t* rows = GetRowTable();
    if (pixels != nullptr && rows != nullptr) {
      for (int32_t y = 0; y < picture.m_Height; ++y) {
        // Source rows are packed without padding, while the frame's rows start where the row table
        // says, counted in pixels of 4 bytes.
        const uint8_t* from = picture.m_Pixels.data() + size_t(y) * picture.m_Width * bytesPerPixel;
        uint8_t* to = pixels + size_t(rows[y]) * 4;
        if (bytesPerPixel == 4) {
          std::memcpy(to, from, size_t(picture.m_Width) * 4);
        } else {
          for (int32_t x = 0; x < picture.m_Width; ++x) {
            to[x * 4] = from[x * 3];
            to[x * 4 + 1] = from[x * 3 + 1];
            to[x * 4 + 2] = from[x * 3 + 2];
            to[x * 4 + 3] = 0;
          }
        }
      }
    }
  } else {
    Free();
  }
  // Recorded even when there was no usable picture, so the frame stays empty until the number
  // changes.
  m_ShownFrame = frame;
  m_bUpdating = false;
}

uint8_t* CFlashPlayer::GetPixels() {
  UpdateFrame();
  return CFrame::GetPixels();
}

uint8_t* CFlashPlayer::GetPixelsForWrite(const CRect&) {
  UpdateFrame();
  return CFrame::GetPixels();
}

CFlashPlayerManager::CFlashPlayerManager() {
  CFileTypeFilter filter;
  filter.InitForExtension("Movies/", "swf");
  ::GetMovieList().Scan(filter, CFileList::ORDER_SORTED);
}

// The leading colons matter: without them this method would call itself.
CFileList& CFlashPlayerManager::GetMovieList() { return ::GetMovieList(); }

CFlashPlayerManager::~CFlashPlayerManager() = default;

void CFlashPlayerManager::AddPlayer(CFlashPlayer* player) { m_Players.push_back(player); }

void CFlashPlayerManager::RemovePlayer(CFlashPlayer* player) {
  m_Players.erase(std::remove(m_Players.begin(), m_Players.end(), player), m_Players.end());
}

bool CFlashPlayerManager::IsAnyPlaying() {
  for (CFlashPlayer* player : m_Players) {
    if (player->IsPlaying()) return true;
  }
  return false;
}

void CFlashPlayerManager::DrawAll() {
  CScreenFrame* screen = GetScreenFrame();
  for (CFlashPlayer* player : m_Players) {
    // Updating comes before GetBounds because a new picture can change the frame's size.
    player->UpdateFrame();
    CRect bounds;
    player->GetBounds(bounds);
    // Half the spare room goes on each side: a picture 640 wide on a screen 800 wide moves right
    // by 80. A picture wider than the screen gets a negative shift and is cropped evenly.
    int32_t dx = (screen->GetWidth() - (bounds.right - bounds.left)) / 2;
    int32_t dy = (screen->GetHeight() - (bounds.bottom - bounds.top)) / 2;
    CRect to{bounds.left + dx, bounds.top + dy, bounds.right + dx, bounds.bottom + dy};
    screen->Blit(player, bounds, to, GetNormalBlitType());
  }
}

// Blocks until no player is playing or the user interrupts, drawing and handling system events on
// each pass.
void CFlashPlayerManager::PlayAll() {
  const uint32_t start = port::PortTickCount();
  uint32_t last = start;
  CKeyboard* keyboard = GetKeyboard();
  keyboard->Reset(false);
  for (;;) {
    if (!IsAnyPlaying()) break;
    CScreenFrame* screen = GetScreenFrame();
    screen->Lock();
    screen->ClearAll();
    DrawAll();
    screen->Unlock();
    screen->Present();
    if (GetGameBase() != nullptr) GetGameBase()->CountDraw();
    const uint32_t now = port::PortTickCount();
    // Unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is 32
    // ms, passed on as 0.032 seconds.
    screen->UpdateFade(static_cast<float>(static_cast<uint32_t>(now - last)) * 0.001f);
    last = now;
    ProcessSystemEvents();
    // During the first second keys and mouse buttons are not asked, so they cannot end the loop
    // yet.
    if (static_cast<float>(static_cast<uint32_t>(now - start)) * 0.001f <= 1.0f) continue;
    if (keyboard->TakeAnyKey() != 0 || GetMouse()->GetButtons() != 0) break;
  }
  keyboard->Reset(false);
}

CFlashPlayerManager* GetFlashPlayerManager() {
  // The pointer is still null while the manager is being constructed, so its constructor must not
  // come back here.
  if (g_pManager == nullptr) g_pManager = std::make_unique<CFlashPlayerManager>();
  return g_pManager.get();
}

// Meant for when registered players are gone: the destructor of a later one would create a new
// manager and scan the movie folder again.
void DestroyFlashPlayerManager() { g_pManager.reset(); }
