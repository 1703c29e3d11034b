// Screen transitions from an outgoing frame A to an incoming frame B. The owner starts one with
// both frames, then each frame calls Update and Draw into its target until IsFinished answers
// true. Transitions never own A or B.
#pragma once

#include <cstdint>

#include "object/Object.h"

class CFrameInterface;

class CABTransition : public CObject {
  DECLARE_CLASS_INFO(CABTransition, CObject)
 public:
  CABTransition() { ConstructOwnProperties(); }
  ~CABTransition() override { DestructOwnProperties(); }

  virtual void Update(float seconds) = 0;
  virtual bool IsFinished() = 0;
  virtual void Draw(CFrameInterface* target) = 0;
  virtual void Begin() {}

  // Keeps both frames (not owned) and restarts the transition.
  void Start(CFrameInterface* frameA, CFrameInterface* frameB);
  CFrameInterface* GetFrameA() const { return m_pFrameA; }
  CFrameInterface* GetFrameB() const { return m_pFrameB; }

  // Draws the whole of frame at (x, y) of target with the blit type.
  static void DrawWhole(CFrameInterface* target, CFrameInterface* frame, int32_t x, int32_t y,
                        class CBlitType* type);

 protected:
  CFrameInterface* m_pFrameA = nullptr;
  CFrameInterface* m_pFrameB = nullptr;
};

// A cross-fade: B drawn over A at the alpha of the elapsed share of the fade.
class CABAlphaTransition : public CABTransition {
  DECLARE_CLASS_INFO(CABAlphaTransition, CABTransition)
 public:
  CABAlphaTransition() { ConstructOwnProperties(); }
  ~CABAlphaTransition() override { DestructOwnProperties(); }
  void Update(float seconds) override { m_fElapsed += seconds; }
  bool IsFinished() override { return m_fElapsed >= m_fTimeToFade; }
  void Draw(CFrameInterface* target) override;
  void Begin() override { m_fElapsed = 0.0f; }
  float GetMix() const;

  float m_fElapsed = 0.0f;
  float m_fTimeToFade = 1.25f;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// A slide of A out and B in, eased at both ends; the distance comes from A's size.
class CABScrollTransition : public CABTransition {
  DECLARE_CLASS_INFO(CABScrollTransition, CABTransition)
 public:
  enum { kRight = 0, kLeft = 1, kUp = 2, kDown = 3 };
  CABScrollTransition() { ConstructOwnProperties(); }
  ~CABScrollTransition() override { DestructOwnProperties(); }
  void Update(float seconds) override;
  bool IsFinished() override { return m_fElapsed >= m_fTimeToScroll; }
  void Draw(CFrameInterface* target) override;
  void Begin() override;
  float GetProgress() const;

  int32_t m_Direction = kRight;
  float m_fTimeToScroll = 2.0f;
  float m_fElapsed = 0.0f;
  int32_t m_StartSound = 0;
  int32_t m_FinishSound = 0;
  bool m_bFinishSoundPlayed = false;

 private:
  static void RegisterProperties(ClassInfo* info);
};
