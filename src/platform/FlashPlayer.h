// Movies shown as frames: the logo movie of the start-up and the tutorial movies. The
// movie itself is played by the platform's movie backend; a player copies the backend's
// current picture into its 32-bit pixels whenever the movie's frame number changes.
// Where the backend can play nothing, a player has no movie: it reports that it is not
// playing, so the start-up loop ends at once and tutorial frames stay empty.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frame/Frame.h"

namespace port {
class Movie;
}
class CFileList;

class CFlashPlayer : public CFrame {
  DECLARE_CLASS_INFO(CFlashPlayer, CFrame)

 public:
  // Used by creation by name: no movie, and not one of the manager's players.
  CFlashPlayer();
  // Reads the movie through the file layer and hands it to the backend at that size.
  CFlashPlayer(const char* moviePath, int32_t width, int32_t height);
  ~CFlashPlayer() override;

  // Brings the pixels up to the movie's current frame.
  void UpdateFrame();
  // -1 without a movie or when the backend fails to answer.
  int32_t GetCurrentFrame();
  // Asked once, then kept; -1 without a movie or while the backend fails to answer.
  int32_t GetFrameCount();
  void PlayFromFrame(int32_t frame);
  bool IsPlaying();
  bool HasMovie() const { return m_pMovie != nullptr; }
  // Bytes of the movie file held for the backend.
  size_t GetMovieDataSize() const { return m_MovieData.size(); }
  int32_t GetShownFrame() const { return m_ShownFrame; }

  uint8_t* GetPixels() override;
  uint8_t* GetPixelsForWrite(const CRect& rect) override;

 private:
  std::unique_ptr<port::Movie> m_pMovie;
  std::vector<uint8_t> m_MovieData;
  int32_t m_FrameCount = -1;
  int32_t m_ShownFrame = -1;
  bool m_bRegistered = false;
  bool m_bUpdating = false;
};

class CFlashPlayerManager {
 public:
  CFlashPlayerManager();
  ~CFlashPlayerManager();
  CFlashPlayerManager(const CFlashPlayerManager&) = delete;
  CFlashPlayerManager& operator=(const CFlashPlayerManager&) = delete;

  bool IsAnyPlaying();
  // Every live player brought up to date and drawn centred on the screen frame, in order.
  void DrawAll();
  // Plays the live players until none plays any more or, after the first second, a key or
  // mouse button skips them.
  void PlayAll();

  void AddPlayer(CFlashPlayer* player);
  void RemovePlayer(CFlashPlayer* player);
  const std::vector<CFlashPlayer*>& GetPlayers() const { return m_Players; }
  // The ".swf" files below "Movies/", sorted by name; tutorial movies are picked by index.
  CFileList& GetMovieList();

 private:
  std::vector<CFlashPlayer*> m_Players;
};

CFlashPlayerManager* GetFlashPlayerManager();
// Tests start again from a manager that has not scanned the movies yet.
void DestroyFlashPlayerManager();
