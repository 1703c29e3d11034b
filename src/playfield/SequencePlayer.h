// The sequence player: an animation of the sequence list shown on a prop, advanced at the
// sequence's own rate, repeated a number of times and then resting on its last frame. It
// hangs on the prop as the "Sequence Player" slot, made by the first play.
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "core/MathTables.h"
#include "object/Object.h"

class CProp;
class CSequence;

class CSequencePlayer : public CObject {
  DECLARE_CLASS_INFO(CSequencePlayer, CObject)
 public:
  enum : uint32_t {
    FLAG_REVERSE = 1,
    FLAG_BLIT_4 = 2,
    FLAG_BLIT_8 = 4,
    FLAG_RANDOM_START = 8,
    FLAG_STOPPED = 16,
  };

  CSequencePlayer();
  ~CSequencePlayer() override;

  virtual void Update(CProp* prop, float seconds);
  // At the prop's position plus the offset (none: no offset).
  virtual void Draw(CProp* prop, const FPoint* offset);

  static CSequencePlayer* FindForProp(CProp* prop);
  // Made and stored when the prop has none.
  static CSequencePlayer* GetForProp(CProp* prop);
  static void PlayForProp(CProp* prop, uint32_t sequenceIndex, uint32_t playCount, uint32_t flags);
  // Goes on with the running play when it already shows that sequence.
  static void PlayNewForProp(CProp* prop, uint32_t sequenceIndex, uint32_t playCount, uint32_t flags);
  static void HideForProp(CProp* prop);
  static void SetColorForProp(CProp* prop, const CColor& colour);

  // The frame Draw shows now; -1 for none.
  int32_t GetShownFrameIndex();

  float m_fPosition = 0.0f;
  uint32_t m_SequenceIndex = 0;
  CSequence* m_pSequence = nullptr;
  uint32_t m_PlayCount = 0;
  uint32_t m_PlaysDone = 0;
  uint32_t m_Flags = 0;
  float m_fAngle = 0.0f;
  CColor m_Colour = CColor::CColorRGBA(255, 255, 255, 255);
};

// Lets props reach their players (the prop base's sequence service and the play hooks) and
// makes the prop's "Sequence Player" slot take players only.
void InstallSequencePlayer();
