// The game's application object: created once by the engine's start-up, it runs every
// update and draw of the game, its typed keys and commands, the credits cache and the
// screen shots.
#pragma once

#include <cstdint>

#include "game/GameRoot.h"

class CFrameInterface;
class CProfileZone;

class CTazelGame : public CGameRoot {
 public:
  explicit CTazelGame(CSplash* splash);
  ~CTazelGame() override;

  void Init(int32_t argument) override;
  void Update(float seconds) override;
  bool Draw() override;
  bool OnCharacterTyped(uint32_t character) override;
  int32_t GetExpectedLoadCount() override { return 120; }
  int32_t GetLoadedItemCount() override;
  void SetUpResourceLists() override;
  void Step(float seconds) override;

  bool ShowsCentres() const { return m_bShowCentres; }
  bool ShowsConnections() const { return m_bShowConnections; }
  bool DragsBoard() const { return m_bBoardDrag; }
  void ToggleShowCentres() { m_bShowCentres = !m_bShowCentres; }
  void ToggleShowConnections() { m_bShowConnections = !m_bShowConnections; }
  void ToggleBoardDrag() { m_bBoardDrag = !m_bBoardDrag; }

 private:
  bool m_bShowCentres = false;
  bool m_bShowConnections = false;
  bool m_bBoardDrag = false;
  float m_LastFadeLevel = 1.0f;
};

CTazelGame* GetTazelGame();
// Makes and starts the application object; the engine's start-up calls it once.
CGameBase* CreateGameApplication();
// "-Credits.txt" into "Cache/Credits.bin" as one compressed block; a missing text is fatal.
void BuildCreditsCache();
// The frame (the current drawing target when null) into the first free name of the pattern:
// JPEG at quality 90 when the name holds ".JPG", else a 32-bit TGA. False when nothing was
// written.
bool SaveScreenShot(const char* pattern, CFrameInterface* frame);
// The profiler's selected zone (Ctrl+G, Ctrl+O with profiling on); null before the first.
CProfileZone* GetSelectedProfileZone();
bool IsProfileZoneExpanded(CProfileZone* zone);
// Level sets counted towards the loading bar: 100 / count for each loaded one.
int32_t LoadedItemCountForLevelSets(int32_t count, int32_t loaded);
