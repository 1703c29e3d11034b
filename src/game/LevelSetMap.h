// The level-set map: a screen on which the player's way through a set is a path, drawn piece by
// piece as far as the player has opened the set, and a walker that stands on the marker prop
// of the level about to be played ("Isis3" for level index 2 of "Isis Level Set").
//
// Both props work out everything each update from the current player, the current set and
// the top layout; only their properties are stored. Only the first 15 levels of a set move
// the path.
#pragma once

#include <cstdint>

#include "script/Prop.h"

class CPropTazelMapPaths : public CProp {
  DECLARE_CLASS_INFO(CPropTazelMapPaths, CProp)
 public:
  static constexpr int32_t kPathLevels = 15;

  CPropTazelMapPaths();
  ~CPropTazelMapPaths() override;

  void Update(float seconds) override;
  void Draw() override;

  uint32_t GetCurrentPiece() const { return m_CurrentPiece; }
  uint32_t GetNumPieces() const { return m_PieceCount; }
  int32_t GetPiece(uint32_t index) const { return index < m_PieceCount ? m_pPieces[index] : 0; }
  // Items of the sequence list, piece i showing the path up to level i.
  void SetPieces(const int32_t* sequences, uint32_t count);

  int32_t m_LevelSet = 0;  // item of the level-set list

 private:
  static void RegisterProperties(ClassInfo* info);

  int32_t* m_pPieces = nullptr;
  uint32_t m_PieceCount = 0;
  uint32_t m_PieceCapacity = 0;
  uint32_t m_CurrentPiece = 0;  // not stored
};

class CPropTazelMapWalker : public CProp {
  DECLARE_CLASS_INFO(CPropTazelMapWalker, CProp)
 public:
  CPropTazelMapWalker();
  ~CPropTazelMapWalker() override;

  void Update(float seconds) override;
  void Draw() override;

  // The marker prop's name for the current set and level; empty without a current set.
  static DString GetMarkerName();
  float GetFraction() const { return m_fFraction; }
  // Once level 10 of "Bonus2" is open the walker is gone.
  static bool IsGone();

  int32_t m_Sequence = 0;  // item of the sequence list

 private:
  static void RegisterProperties(ClassInfo* info);

  float m_fFraction = 0.0f;  // in [0, 1), of the animation's length; not stored
};
