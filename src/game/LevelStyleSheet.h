// A level: the data the designers edit for one level of a level set. It names the glyphs to
// fill, the play set the conveyor deals from and how fast, the chances of chain lightning
// and fold-outs, the power-ups, the worm spawner, the metashapes offered, the voice-over and
// the reveal text, whose phrases (separated by '|') go to the glyphs once the level is read.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/Object.h"
#include "object/StringProperty.h"
#include "script/Script.h"

class CPropTazelGlyphStyleSheet;
class VirtualArray;

// The fixed list of conveyor generate rates: 0 "Fastest" to 4 "Slowest".
VirtualArray& GetConveyorGenerateRateList();
enum : uint32_t { kGenerateFastest, kGenerateFaster, kGenerateNormal, kGenerateSlower, kGenerateSlowest };

class CPowerUpProbability : public CObject {
  DECLARE_CLASS_INFO(CPowerUpProbability, CObject)
 public:
  CPowerUpProbability() { ConstructOwnProperties(); }
  ~CPowerUpProbability() override { DestructOwnProperties(); }

  uint32_t m_PowerUp = 0;  // index into the power-up style sheets
  uint32_t m_AppearanceProbability = 20;

 private:
  static void RegisterProperties(ClassInfo* info);
};

// A run of resource indexes as the array descriptor lays it out.
struct SIndexArray {
  uint32_t* m_pData = nullptr;
  uint32_t m_Count = 0;
  uint32_t m_Capacity = 0;
};

class CPropTazelLevelStyleSheet : public CObject {
  DECLARE_CLASS_INFO(CPropTazelLevelStyleSheet, CObject)
 public:
  CPropTazelLevelStyleSheet();
  ~CPropTazelLevelStyleSheet() override;

  void AfterRead(CObjectSlot* replacementSlot) override;
  // A text edited in the property window reaches the glyphs as a read one does.
  void OnPropertiesEdited() override { DistributeRevealText(); }

  uint32_t GetNumGlyphs() const { return m_Glyphs.m_Count; }
  // Glyph i (below the count); -1: the recently edited glyph, its index first brought below
  // the count. Null without glyphs.
  CPropTazelGlyphStyleSheet* GetGlyph(int32_t index);
  // Takes the glyph; the one held there before is deleted. Nothing for an index past the count.
  void SetGlyph(uint32_t index, CPropTazelGlyphStyleSheet* glyph);
  void SwapGlyphs(uint32_t first, uint32_t second);
  // Takes the glyph into place i (past the count: appended); false, and the glyph deleted,
  // when the list is full or cannot grow.
  bool InsertGlyph(uint32_t index, CPropTazelGlyphStyleSheet* glyph);
  // Deletes glyph i (below the count) and closes the gap.
  void DeleteGlyph(uint32_t index);
  // Puts the glyph in place i and hands back the one that was there (the caller owns it);
  // null, and the glyph left with the caller, for an index past the count.
  CPropTazelGlyphStyleSheet* ExchangeGlyph(uint32_t index, CPropTazelGlyphStyleSheet* glyph);
  // Appends default glyphs until glyph i exists and makes it the edited one; false (nothing
  // changes) for an index of the reveal text's glyph limit or more.
  bool SetRecentlyEditedGlyph(uint32_t index);
  uint32_t GetRecentlyEditedGlyph() const { return m_RecentlyEditedGlyph; }

  // Entries of "Metashape List" whose metashape fits the current grid type (or any grid).
  uint32_t GetNumMetaShapesForGrid();
  // The metashape index of the i-th fitting entry; 0 when there are fewer.
  uint32_t GetMetaShapeForGrid(uint32_t index);
  void SetMetaShapeForGrid(uint32_t index, uint32_t metaShape);
  // Appends an entry (editor).
  void AddMetaShape(uint32_t metaShape);
  // Before the i-th fitting entry; at the end for an index past them.
  void InsertMetaShapeForGrid(uint32_t index, uint32_t metaShape);
  // Removes the i-th fitting entry, when there is one.
  void RemoveMetaShapeForGrid(uint32_t index);
  uint32_t GetNumMetaShapes() const { return m_MetaShapes.m_Count; }

  // Hands each glyph its phrase of the translated reveal text.
  void DistributeRevealText();

  const DString& GetName() const { return m_Name; }
  const CStringPair& GetRevealText() const { return m_RevealText; }
  void SetRevealText(const DString& text);

  // Levels show at most this many glyphs: the reveal text keeps words for 32.
  static constexpr uint32_t kMaxGlyphs = 32;

  DString m_Name;
  CStringPair m_RevealText;
  uint32_t m_LevelVoiceOverAudio = 0;
  uint32_t m_ShapeSetToPlay = 0;
  uint32_t m_ConveyorGenerateRate = kGenerateNormal;
  float m_fConveyorBeltSpeedModifier = 100.0f;                   // percent of normal
  float m_fMaxConveyorFullnessForAcceleratedGeneration = 25.0f;  // percent
  uint32_t m_ChainLightningChance = 25;                          // percent
  uint32_t m_FoldOutChance = 100;                                // percent
  uint32_t m_AccelerateWhenPlayableIsLess = 1;
  float m_fForcedShapeHintLevel = 0.0f;  // ratio
  CObject* m_pWormSpawner = nullptr;
  CObject* m_pPowerUpSpawner = nullptr;
  TOwnedArray<CPowerUpProbability> m_PowerUpProbabilities;

 private:
  static void RegisterProperties(ClassInfo* info);
  int32_t FindMetaShapeEntryForGrid(uint32_t index);

  uint32_t m_RecentlyEditedGlyph = 0;
  SIndexArray m_MetaShapes;
  TOwnedArray<CPropTazelGlyphStyleSheet> m_Glyphs;
};
