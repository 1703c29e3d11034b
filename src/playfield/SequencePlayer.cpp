/*
 * Plays frame sequences on props. Each prop keeps its player in an object property: the playing
 * functions create it when needed, while updating and drawing only look for it. Update moves a
 * position measured in frames, GetShownFrameIndex turns it into a frame number, and Draw blits
 * that frame at the prop's position. InstallSequencePlayer connects all this to the script side
 * through a service and a set of hooks, and must run before props can play through them.
 */
#include "playfield/SequencePlayer.h"

#include <cmath>

#include "core/Random.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "object/ObjectPointerProperty.h"
#include "script/Prop.h"
#include "script/PropPlugins.h"
#include "script/PropSequencePlayer.h"

CSequencePlayer::CSequencePlayer() { ConstructOwnProperties(); }
CSequencePlayer::~CSequencePlayer() { DestructOwnProperties(); }

// The position always counts in playing order, even for a reversed sequence; the reversal is
// applied when a frame is looked up. A stopped player keeps its position and is still drawn.
void CSequencePlayer::Update(CProp*, float seconds) {
  if (!m_pSequence || (m_Flags & FLAG_STOPPED)) return;
  const uint32_t count = m_pSequence->GetFrameCount();
  // A sequence without frames has nothing to advance through.
  if (count == 0) return;
  const float frames = static_cast<float>(count);
  m_fPosition += m_pSequence->GetFramesPerSecond() * seconds;
  // Written as a negated comparison so that a NaN position also lands here instead of staying
  // forever.
  if (!(m_fPosition < frames)) {
    ++m_PlaysDone;
    // With 10 frames and two plays, 9.5 plus 1.0 gives 10.5, which wraps to 0.5; the second time
    // the end is reached, the position is held at 9, the last frame. A step longer than the
    // sequence still counts as one play. The finite test keeps fmod from turning infinity into
    // NaN.
    if (m_PlaysDone < m_PlayCount && std::isfinite(m_fPosition))
      m_fPosition = std::fmod(m_fPosition, frames);
    else
      m_fPosition = frames - 1.0f;
  }
}

int32_t CSequencePlayer::GetShownFrameIndex() {
  if (!m_pSequence) return -1;
  const int64_t count = m_pSequence->GetFrameCount();
  const int64_t at = static_cast<int64_t>(std::floor(m_fPosition));
  // Reversed, position 2.7 of 10 frames gives 10 - 2 - 1 = 7. Signed 64-bit values let an
  // out-of-range result go negative, to be caught below, rather than wrap.
  const int64_t index = (m_Flags & FLAG_REVERSE) ? count - at - 1 : at;
  return index >= 0 && index < count ? static_cast<int32_t>(index) : -1;
}

void CSequencePlayer::Draw(CProp* prop, const FPoint* offset) {
  if (!m_pSequence || !prop) return;
  const int32_t index = GetShownFrameIndex();
  CFrame* frame = index >= 0 ? m_pSequence->GetFrame(static_cast<uint32_t>(index)) : nullptr;
  if (!frame) return;
  // Passes on just these two bits, so player flags such as the stopped one do not reach the blit.
  const uint32_t flags = ((m_Flags & FLAG_BLIT_4) ? 4u : 0u) + ((m_Flags & FLAG_BLIT_8) ? 8u : 0u);
  FPoint at;
  prop->GetPosition(at);
  if (offset) {
    at.x += offset->x;
    at.y += offset->y;
  }
  prop->BlitFrameAndRecord(static_cast<int32_t>(m_SequenceIndex), frame, at.x, at.y, m_fAngle, 1.0f, m_Colour,
                           flags, static_cast<uint32_t>(m_pSequence->GetXOffset()),
                           static_cast<uint32_t>(m_pSequence->GetYOffset()));
}

// Does not create a player, so asking about a prop that has never played leaves it unchanged. The
// cast relies on the required class set in InstallSequencePlayer.
CSequencePlayer* CSequencePlayer::FindForProp(CProp* prop) {
  return prop ? static_cast<CSequencePlayer*>(GetPropSequencePlayerProperty()->GetObject(prop)) : nullptr;
}

CSequencePlayer* CSequencePlayer::GetForProp(CProp* prop) {
  if (!prop) return nullptr;
  if (CSequencePlayer* player = FindForProp(prop)) return player;
  GetPropSequencePlayerProperty()->SetObject(prop, new CSequencePlayer);
  // Read back through the property, so the caller gets what the prop really holds.
  return FindForProp(prop);
}

// Starts from the beginning even if the same sequence is already playing. The flags are replaced
// as a whole, which also clears a stop, while colour and angle are kept.
void CSequencePlayer::PlayForProp(CProp* prop, uint32_t sequenceIndex, uint32_t playCount, uint32_t flags) {
  CSequencePlayer* player = GetForProp(prop);
  if (!player) return;
  player->m_PlayCount = playCount;
  player->m_PlaysDone = 0;
  player->m_SequenceIndex = sequenceIndex;
  player->m_pSequence = GetSequenceList().GetAt(static_cast<int32_t>(sequenceIndex));
  player->m_fPosition = 0.0f;
  if ((flags & FLAG_RANDOM_START) && player->m_pSequence)
    player->m_fPosition = static_cast<float>(GetGlobalRandom().Random(player->m_pSequence->GetFrameCount()));
  player->m_Flags = flags;
}

// Leaves a sequence that is already showing where it is, apart from clearing a stop, so it can be
// called every frame without restarting the animation. The play count and flags are then ignored.
void CSequencePlayer::PlayNewForProp(CProp* prop, uint32_t sequenceIndex, uint32_t playCount,
                                     uint32_t flags) {
  CSequencePlayer* player = GetForProp(prop);
  if (!player) return;
  player->m_Flags &= ~static_cast<uint32_t>(FLAG_STOPPED);
  // A hidden player shows nothing to go on with: the play starts afresh.
  if (sequenceIndex != player->m_SequenceIndex || !player->m_pSequence)
    PlayForProp(prop, sequenceIndex, playCount, flags);
}

void CSequencePlayer::HideForProp(CProp* prop) {
  // Dropping the sequence is enough to silence Update and Draw. The player stays with its colour
  // and sequence index, which is why PlayNewForProp also tests the pointer.
  if (CSequencePlayer* player = FindForProp(prop)) player->m_pSequence = nullptr;
}

void CSequencePlayer::SetColorForProp(CProp* prop, const CColor& colour) {
  // Creates the player if needed, so a colour set before the first play is not lost.
  if (CSequencePlayer* player = GetForProp(prop)) player->m_Colour = colour;
}

IMPLEMENT_CLASS(CSequencePlayer, 1.0f, nullptr);

namespace {

class CSequenceService : public CPropSequenceService {
 public:
  bool HasPlayer(CProp* prop) override { return CSequencePlayer::FindForProp(prop) != nullptr; }
  void Update(CProp* prop, float seconds) override {
    if (CSequencePlayer* player = CSequencePlayer::FindForProp(prop)) player->Update(prop, seconds);
  }
  void Draw(CProp* prop) override {
    if (CSequencePlayer* player = CSequencePlayer::FindForProp(prop)) player->Draw(prop, nullptr);
  }
};

// A count of -1 becomes 4294967295 plays, in practice endless.
uint32_t AsCount(int32_t count) { return static_cast<uint32_t>(count); }

}  // namespace

void InstallSequencePlayer() {
  // Static because its address is handed over and must outlive this function.
  static CSequenceService s_Service;
  SetPropSequenceService(&s_Service);
  PropSequencePlayerHooks hooks;
  hooks.play = [](CProp* prop, int32_t sequence, int32_t count, uint32_t flags) {
    CSequencePlayer::PlayForProp(prop, static_cast<uint32_t>(sequence), AsCount(count), flags);
  };
  hooks.set = [](CProp* prop, int32_t sequence, int32_t count, uint32_t flags) {
    CSequencePlayer::PlayNewForProp(prop, static_cast<uint32_t>(sequence), AsCount(count), flags);
  };
  hooks.setColour = [](CProp* prop, const CColor& colour) { CSequencePlayer::SetColorForProp(prop, colour); };
  // Stopping through the hook hides the sequence; it does not set the stopped flag, which would
  // leave the frame visible.
  hooks.stop = [](CProp* prop) { CSequencePlayer::HideForProp(prop); };
  hooks.draw = [](CProp* prop, const FPoint* offset) {
    if (CSequencePlayer* player = CSequencePlayer::FindForProp(prop)) player->Draw(prop, offset);
  };
  SetPropSequencePlayerHooks(hooks);
  GetPropSequencePlayerProperty()->SetRequiredClass(CSequencePlayer::SGetClassInfo());
}
