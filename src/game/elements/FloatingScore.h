// Floating scores: every award of points in a level is rounded, added to the level's score
// and shown as a number that rises from where it was earned and fades out over its life.
#pragma once

#include <cstdint>

#include "core/MathTables.h"
#include "object/PairProperty.h"
#include "object/StringProperty.h"
#include "script/Prop.h"

class CBlitType;

class CPropTazelFloatingScore : public CProp {
  DECLARE_CLASS_INFO(CPropTazelFloatingScore, CProp)
 public:
  CPropTazelFloatingScore();
  ~CPropTazelFloatingScore() override;

  void Update(float seconds) override;
  void Draw() override;

  // 255 at birth, 0 at the end of its life, along a quarter cosine.
  int32_t GetAlpha() const;
  float GetRise() const { return m_fRise; }
  float GetAge() const { return m_fAge; }

  CStringPair m_Text;  // the second string is drawn
  int32_t m_Font = 0;
  float m_fTimeToLive = 2.0f;  // seconds
  float m_fAge = 0.0f;         // not stored
  CFloatPair m_InitialTextOffset{0.0f, -20.0f};
  float m_fRise = 0.0f;     // pixels; not stored
  int32_t m_Velocity = 20;  // pixels per second
  int32_t m_Justification = 1;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// The score an award of amount gives: a multiple of 50, at least 100.
int32_t RoundFloatingScore(int32_t amount);
// Rounds the amount, shows it on the top layer of the current layout at the position (moved
// down past scores already there) and, with a current player, adds it to the level's score. It is
// drawn in the tuning data's "Score/Floating Text Font".
void SpawnFloatingScore(int32_t amount, const FPoint* position);
