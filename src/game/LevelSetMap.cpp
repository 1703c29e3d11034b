/*
 * Redraws a level-set map from the current player's progress. Each prop's Update reads the
 * profile, set and layout and stores a small result, the path piece or the walker's position and
 * fraction, and its Draw then blits from that result. The walker's Draw also asks IsGone, so it
 * vanishes without waiting for an update. The array property filled in at registration is what
 * later resizes the path's pieces.
 */
#include "game/LevelSetMap.h"

#include <cmath>

#include "blit/Color.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/BoardServices.h"
#include "game/LevelSet.h"
#include "object/ArrayProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "player/PlayerProfileSet.h"
#include "playfield/PlayfieldLayout.h"

namespace {

// Set by CPropTazelMapPaths::RegisterProperties and used by SetPieces, so the class must be
// registered before pieces are set.
ArrayProperty* g_pPiecesArray = nullptr;

const CColor kOpaqueWhite = CColor::CColorRGBA(255, 255, 255, 255);

CResourceReferenceProperty* SequenceReference(const char* name, uint32_t offset) {
  return new CResourceReferenceProperty(name, offset, sizeof(int32_t), 0, &GetSequenceList(), kPropertyShown,
                                        nullptr);
}

// With 8 frames a fraction of 0.99 gives 7.92 and so frame 7. The count must not be 0, which would
// give -1; Update returns before that.
int32_t ShownFrame(uint32_t count, float fraction) {
  auto frame = static_cast<int32_t>(std::floor(static_cast<float>(count) * fraction));
  const auto last = static_cast<int32_t>(count) - 1;
  return frame < 0 ? 0 : (frame > last ? last : frame);
}

}  // namespace

// Paths

CPropTazelMapPaths::CPropTazelMapPaths() { ConstructOwnProperties(); }
CPropTazelMapPaths::~CPropTazelMapPaths() { DestructOwnProperties(); }

void CPropTazelMapPaths::SetPieces(const int32_t* sequences, uint32_t count) {
  g_pPiecesArray->SetCount(this, count, -1, true);
  // Bounded by the array's real count as well as the wanted one, in case the resize yields fewer
  // slots.
  for (uint32_t i = 0; i < m_PieceCount && i < count; ++i) m_pPieces[i] = sequences[i];
}

void CPropTazelMapPaths::Update(float seconds) {
  CProp::Update(seconds);
  const uint32_t before = m_CurrentPiece;
  if (CPlayerProfile* profile = GetCurrentPlayerProfile()) {
    // Each read makes the record when it is missing, so the player's file holds the first 15
    // levels of every set a map shows.
    for (int32_t i = kPathLevels - 1; i >= 0; --i) {
      CPlayerLevelStats* stats = profile->GetLevelStats(m_LevelSet, i);
      // Searching from the top, the highest open level wins even if lower ones are locked. Levels
      // without a piece are passed over: with 10 pieces and level 12 open, the search can settle
      // on 9 at most. When none fits, the old piece stays.
      if (stats && stats->IsNotLocked() && static_cast<uint32_t>(i) < m_PieceCount) {
        m_CurrentPiece = static_cast<uint32_t>(i);
        break;
      }
    }
  }
  if (m_CurrentPiece != before) MarkDirtyArea();
}

void CPropTazelMapPaths::Draw() {
  // Covers an empty array, where 0 >= 0, and a piece left beyond the end after SetPieces shortened
  // the array.
  if (m_CurrentPiece >= m_PieceCount) return;
  const int32_t sequence = m_pPieces[m_CurrentPiece];
  if (sequence == 0) return;
  FPoint at;
  GetPosition(at);
  BlitSequenceFrameAndRecord(sequence, 0, at.x, at.y, 0.0f, 1.0f, kOpaqueWhite, 0, 0, 0);
}

void CPropTazelMapPaths::RegisterProperties(ClassInfo* info) {
  using T = CPropTazelMapPaths;
  info->AddProperty(new CResourceReferenceProperty("Name Of Path", PROPERTY_OFFSET(T, m_LevelSet),
                                                   sizeof(int32_t), 0, &GetLevelSetList(), kPropertyShown,
                                                   nullptr));
  info->AddProperty(g_pPiecesArray = new ArrayProperty(
                        "Path Pieces", PROPERTY_OFFSET(T, m_PieceCount), sizeof(uint32_t),
                        PROPERTY_OFFSET(T, m_PieceCapacity), sizeof(uint32_t), PROPERTY_OFFSET(T, m_pPieces),
                        sizeof(int32_t*), "m_PathSequenceArray", true, SequenceReference("Path Sequence", 0),
                        kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CPropTazelMapPaths, 1.0f, &CPropTazelMapPaths::RegisterProperties);

// Walker

CPropTazelMapWalker::CPropTazelMapWalker() { ConstructOwnProperties(); }
CPropTazelMapWalker::~CPropTazelMapWalker() { DestructOwnProperties(); }

DString CPropTazelMapWalker::GetMarkerName() {
  CPropTazelLevelSet* set = GetCurrentLevelSet();
  if (!set) return DString();
  DString name = set->GetName();
  const int32_t at = name.FindText(" Level Set");
  // 10 is the length of " Level Set": in "Isis Level Set" the text is found at 4, leaving "Isis",
  // and level index 2 then appends "3".
  if (at >= 0) name.Delete(static_cast<uint32_t>(at), 10);
  // -1 without a player, which names the marker of level 0.
  name.AppendFormat("%d", set->GetCurrentLevelIndex() + 1);
  return name;
}

bool CPropTazelMapWalker::IsGone() {
  CPlayerProfile* profile = GetCurrentPlayerProfile();
  if (!profile) return false;
  CPlayerLevelStats* stats = profile->GetLevelStats(GetLevelSetList().Find("Bonus2"), 10);
  return stats && stats->IsNotLocked();
}

void CPropTazelMapWalker::Update(float seconds) {
  CProp::Update(seconds);
  const DString marker = GetMarkerName();
  CPlayfieldLayout* top = GetPlayfieldStack().GetTopLayout();
  if (!marker.IsEmpty() && top) {
    // When no prop has the marker's name, the walker keeps its last position.
    if (CProp* found = top->FindPropByName(marker)) {
      FPoint at;
      found->GetPosition(at);
      SetPosition(at);
      MarkMovedArea();
    }
  }
  CSequence* sequence = GetSequenceList().GetAt(m_Sequence);
  const uint32_t count = sequence ? sequence->GetFrameCount() : 0;
  // A sequence without frames has no step to take: the walker stands still.
  if (count == 0) return;
  const float old = m_fFraction;
  float next = old + sequence->GetFramesPerSecond() * seconds / static_cast<float>(count);
  // 10 frames at 20 per second step by 0.2 in 0.1 seconds, so 0.9 becomes 1.1 and wraps to 0.1.
  // The remainder also handles a long update that spans several loops.
  if (next >= 1.0f) next = std::fmod(next, 1.0f);
  if (ShownFrame(count, old) != ShownFrame(count, next)) {
    // Marked once with the old fraction and once with the new, so both frames' areas are covered
    // if they differ.
    MarkDirtyArea();
    m_fFraction = next;
    MarkDirtyArea();
  }
  // Kept even when the frame stays the same, or steps smaller than one frame would be lost and the
  // animation would never advance.
  m_fFraction = next;
}

void CPropTazelMapWalker::Draw() {
  if (IsMarkedForDeletion() || !GetSequenceList().GetAt(m_Sequence)) return;
  if (IsGone()) return;
  FPoint at;
  GetPosition(at);
  BlitSequenceAtFraction(m_Sequence, m_fFraction, at.x, at.y, 0.0f, 1.0f, kOpaqueWhite, 0, 0, 0);
}

void CPropTazelMapWalker::RegisterProperties(ClassInfo* info) {
  info->AddProperty(SequenceReference("Sequence", PROPERTY_OFFSET(CPropTazelMapWalker, m_Sequence)));
}

IMPLEMENT_CLASS(CPropTazelMapWalker, 1.0f, &CPropTazelMapWalker::RegisterProperties);
