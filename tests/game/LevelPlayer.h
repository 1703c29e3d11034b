// A level of the shipped game played to its end as a person plays it: every belt item taken in
// turn from the end of the belt, power-ups used, each shape aimed from the board's open cells of
// the glyph in play and dropped there, turned with the right button when no cell of its kind
// takes it as it lies, a shape that fits nowhere dropped into the trash can, and worms stomped.
// Everything goes through the window's message queue; nothing is placed directly.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PlayDriver.h"
#include "game/BoardState.h"
#include "game/elements/PowerUps.h"
#include "game/manager/GameManager.h"

class LevelPlayer : public PlayDriver {
 protected:
  // The first glyph whose cells are still being filled; -1 when none is.
  static int32_t GlyphInPlay() {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    for (uint32_t g = 0; g < board->GetNumGlyphs(); ++g) {
      CGlyphStatus* status = board->GetGlyphStatus(g);
      if (status && status->m_Status == GLYPH_EDIT_PLAY && board->GetNumOpenPrimitives(g) > 0)
        return static_cast<int32_t>(g);
    }
    return -1;
  }
  // A power-up on the screen's part of the belt, taken as soon as it shows; else the shape
  // nearest the end of the belt that has come onto the screen.
  static CProp* BeltItem() {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    for (int powerUps = 1; powerUps >= 0; --powerUps)
      for (uint32_t i = 0; i < board->GetNumConveyorItems(); ++i) {
        CWrappedPropOnConveyor* item = board->GetConveyorItem(i);
        CProp* prop =
            powerUps ? static_cast<CProp*>(item->GetPowerUp()) : static_cast<CProp*>(item->GetShape());
        if (!prop) continue;
        FPoint at;
        prop->GetPosition(at);
        // A power-up lies on the belt down to its end; the belt takes clicks above 535.
        if (at.y > 30.0f && at.y < (powerUps ? 530.0f : 500.0f)) return prop;
      }
    return nullptr;
  }
  // The open cells under board power-ups: a player goes for the prize first.
  static std::vector<CTazelPrimitive*> PrizeCells() {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    std::vector<CTazelPrimitive*> cells;
    for (uint32_t i = 0; i < board->GetNumBoardPowerUps(); ++i)
      if (auto* ring = dynamic_cast<CPropTazelPowerupPowerup*>(board->GetBoardPowerUp(i)))
        if (ring->GetState() == CPropTazelPowerupPowerup::STATE_ON_BOARD && ring->GetPrimitive())
          cells.push_back(ring->GetPrimitive());
    return cells;
  }
  static std::vector<CTazelPrimitive*> OpenCells(uint32_t glyph) {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    std::vector<CTazelPrimitive*> cells;
    for (uint32_t c = 0; c < board->GetNumOpenPrimitives(glyph); ++c)
      cells.push_back(board->GetOpenPrimitive(glyph, c));
    return cells;
  }
  // Whether every primitive of the shape, moved by the offset, would lie on an open cell of its
  // own kind: the player's eye, which spares a mouse move to each cell that cannot take it.
  static bool LooksLikeAFit(CPropTazelShape* shape, uint32_t glyph, const FPoint& by) {
    CLevelInProgressBoard* board = GetLevelInProgressBoard();
    for (uint32_t p = 0; p < shape->GetPrimitiveCount(); ++p) {
      CTazelPrimitive* own = shape->GetPrimitive(p);
      const FPoint at = own->GetPositionRef();
      bool found = false;
      for (uint32_t c = 0; c < board->GetNumOpenPrimitives(glyph) && !found; ++c) {
        CTazelPrimitive* cell = board->GetOpenPrimitive(glyph, c);
        const FPoint there = cell->GetPositionRef();
        found = cell->GetStyleSheet() == own->GetStyleSheet() &&
                std::hypot(there.x - at.x - by.x, there.y - at.y - by.y) < 4.0f;
      }
      if (!found) return false;
    }
    return true;
  }
  // Aims the carried shape at the given cells with its first primitive, turning it between the
  // rounds; true once a drop would take it. No turn is made when no cell is of its kind.
  bool AimAt(uint32_t glyph, const std::vector<CTazelPrimitive*>& cells) {
    for (int turn = 0; turn < 6; ++turn) {
      CPropTazelShape* shape = Carried();
      if (!shape || shape->GetPrimitiveCount() == 0) return false;
      CTazelPrimitive* first = shape->GetPrimitive(0);
      bool kind = false;
      for (CTazelPrimitive* cell : cells) {
        if (cell->GetStyleSheet() != first->GetStyleSheet()) continue;
        kind = true;
        const FPoint at = cell->GetPositionRef();
        const FPoint from = first->GetPositionRef();
        const FPoint by{at.x - from.x, at.y - from.y};
        if (!LooksLikeAFit(shape, glyph, by)) continue;
        MoveTo(m_X + static_cast<int>(std::lround(by.x)), m_Y + static_cast<int>(std::lround(by.y)));
        if (Fits(shape, glyph)) return true;
      }
      if (!kind) return false;
      RightClick();
      Pass(30);  // the turn runs its course
    }
    return false;
  }
  bool AimAtOpenCells(uint32_t glyph) {
    const std::vector<CTazelPrimitive*> open = OpenCells(glyph);
    std::vector<CTazelPrimitive*> prizes;
    for (CTazelPrimitive* cell : PrizeCells())
      if (std::find(open.begin(), open.end(), cell) != open.end()) prizes.push_back(cell);
    return AimAt(glyph, prizes) || AimAt(glyph, open);
  }
  // Plays until "LevelComplete" is on top; false when the level is lost or runs out of time.
  bool PlayToWin(int maxSteps = 60 * 600) {
    const int start = m_Steps;
    while (m_Steps - start < maxSteps) {
      const std::string top = TopName();
      if (top == "LevelComplete") return true;
      if (top == "LevelLost") return false;
      CLevelInProgressBoard* board = GetLevelInProgressBoard();
      // A worm is stomped once it has been out a while, as a player who sees it come does.
      if (board->GetNumWorms() == 0)
        m_WormSince = -1;
      else if (m_WormSince < 0)
        m_WormSince = m_Steps;
      if (m_WormSince >= 0 && m_Steps - m_WormSince > 360 && m_Steps - m_LastStomp > 240) {
        ClickAt(430, 570);  // "Stomp"
        m_LastStomp = m_Steps;
      }
      const int32_t glyph = GlyphInPlay();
      CProp* item = glyph >= 0 ? BeltItem() : nullptr;
      if (!item) {
        Pass(12);
        continue;
      }
      FPoint at;
      item->GetPosition(at);
      ClickAt(static_cast<int>(at.x), static_cast<int>(at.y));
      if (!Carried()) continue;  // a power-up, used; or the shape moved on
      if (AimAtOpenCells(static_cast<uint32_t>(glyph))) {
        LeftClick();
        Step(3);
      }
      if (Carried()) {
        ClickAt(250, 545);  // the trash can takes what fits nowhere
        Pass(20);
        if (Carried()) ClickAt(55, 300);  // or back onto the belt while it charges
      }
    }
    return false;
  }
  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      PlayDriver::Step();
      if (m_Watch) m_Watch();
    }
    m_Steps += count;
  }
  // That many 60ths of a second while nothing is asked of the player, six to each pass of the
  // main loop.
  void Pass(int frames) {
    for (int i = 0; i < frames; i += 6) {
      m_Clock->AdvanceMicroseconds(6 * 16667);
      RunMainLoopPass();
      if (m_Watch) m_Watch();
    }
    m_Steps += frames;
  }
  // Hides the driver's own: the player's counts of steps go through here.
  void MoveTo(int x, int y) {
    m_X = x;
    m_Y = y;
    Post(port::WM_MOUSEMOVE, 0);
    Step(2);
  }
  void LeftClick() {
    Post(port::WM_LBUTTONDOWN, port::MK_LBUTTON);
    Step(2);
    Post(port::WM_LBUTTONUP, 0);
    Step(2);
  }
  void ClickAt(int x, int y) {
    MoveTo(x, y);
    LeftClick();
  }
  void RightClick() {
    Post(port::WM_RBUTTONDOWN, 0x0002);
    Step(2);
    Post(port::WM_RBUTTONUP, 0);
    Step(2);
  }

  int m_Steps = 0;
  int m_LastStomp = -1000;
  int m_WormSince = -1;
  std::function<void()> m_Watch;  // called after every pass of the main loop
};
