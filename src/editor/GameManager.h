// The game manager: the one object that knows whether the level screen is played or edited.
// It caches the screen's key props (looked up by class in the visible layouts; every use
// checks for null), restarts or resumes them when a level begins, keeps the glyph editor's
// per-player settings (integer variables of the current profile, read back at the start of
// every update), the selection, an internal clipboard and an undo history of glyph states.
// A prop placed on the level screen, `CPropTazelGameManager`, drives it each frame.
//
// The glyph editor's input, its commands and its shape edit host are built apart
// (`CGlyphEditing`); until they are installed they do nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "blit/Color.h"
#include "game/BoardServices.h"
#include "script/Prop.h"

class CCharacterTypedMessage;
class CGameManager;
class CPropDecal;
class CPropPositionMarker;
class CPropTazelGlyphStyleSheet;
class CTazelGridType;
class ClassInfo;

// The host through which the vector-shape tool edits one shape prop of the glyph.
class CShapeEditHost {
 public:
  virtual ~CShapeEditHost() = default;
  virtual bool HasShape() { return false; }
  // The tool lets go of its shape.
  virtual void ReleaseShape() {}
  virtual void DrawHandles() {}
};

class CGlyphEditing {
 public:
  virtual ~CGlyphEditing() = default;
  // Mode 3's share of each update: cursor, attached decal or marker.
  virtual void EditUpdate(CGameManager& manager, float seconds) {
    (void)manager;
    (void)seconds;
  }
  virtual void OnTypedKey(CGameManager& manager, CCharacterTypedMessage* message) {
    (void)manager;
    (void)message;
  }
  virtual CShapeEditHost* CreateShapeEditHost() { return new CShapeEditHost(); }
  virtual void SelectAll(CGameManager& manager) { (void)manager; }
};

// Null puts back the one that does nothing.
void SetGlyphEditing(CGlyphEditing* editing);
CGlyphEditing* GetGlyphEditing();

// The selected props of the current glyph, in selection order; the glyph owns them.
class CGlyphSelection {
 public:
  // Also lets the shape edit host go of its shape.
  void Clear();
  void Add(CProp* prop) { m_Props.push_back(prop); }
  bool Contains(CProp* prop) const;
  void Remove(CProp* prop);
  void SelectAll();
  uint32_t GetCount() const { return static_cast<uint32_t>(m_Props.size()); }
  CProp* GetAt(uint32_t index) const { return index < m_Props.size() ? m_Props[index] : nullptr; }

 private:
  std::vector<CProp*> m_Props;
};

CGlyphSelection& GetGlyphSelection();

// The key props, in the order they are looked up.
enum EGameKeyProp : uint32_t {
  KEY_PROP_LEVEL = 0,
  KEY_PROP_OBELISK,
  KEY_PROP_TRAP,
  KEY_PROP_CONVEYOR,
  KEY_PROP_LEVEL_TEXT,
  KEY_PROP_RANK,
  KEY_PROP_FALCON_GENERATOR,
  KEY_PROP_TRASH_CAN,
  KEY_PROP_METASHAPE_DISPLAY,  // looked up by each fresh start, not cached
  KEY_PROP_COUNT
};
// The class a key prop is looked up by ("CPropTazelLevel", ...); a test may name its own.
const char* GetKeyPropClassName(EGameKeyProp kind);
void SetKeyPropClassNameForTest(EGameKeyProp kind, const char* className);

class CGameManager : public CTazelGameManagerView {
 public:
  enum : int32_t {
    MODE_UNDEFINED = 0,
    MODE_IDLE = 1,
    MODE_LEVEL_EDIT_PROPS = 2,
    MODE_LEVEL_EDIT_GLYPHS = 3,
    MODE_PAUSE = 4,
    MODE_PLAY = 5,
  };
  enum : int32_t { UNDO_NONE = 0, UNDO_MOVE = 1, UNDO_REORDER = 2, UNDO_ROTATE = 3, UNDO_SCALE = 4 };
  static constexpr uint32_t kMaxUndoPoints = 40;

  CGameManager();
  ~CGameManager() override;
  CGameManager(const CGameManager&) = delete;
  CGameManager& operator=(const CGameManager&) = delete;

  virtual void Update(float seconds);
  virtual void Draw();
  virtual void HandleMessage(CMessage* message);

  void SetMode(int32_t mode);
  int32_t GetMode() const { return m_Mode; }
  void FindKeyProps();
  void ResetLevelObjects();
  void StartCurrentLevel() override { ResetLevelObjects(); }
  // Reads the editor settings from the current player; false (nothing read) without one.
  bool LoadSettings();

  int32_t GetLevelSetIndex() override { return m_LevelSetIndex; }
  void SetLevelSetIndex(int32_t index) override;
  int32_t GetCurrentGridType() override;
  // The grid of the current level, else grid 0.
  CTazelGridType* GetCurrentGridTypeObject();
  float GetBoardScale() override { return m_fPrimitiveSize; }
  CTazelObeliskView* GetObelisk() override;
  CTazelLevelPropView* GetLevelProp() override;
  CPropTazelShapeConveyor* GetConveyor() override;
  // The visible trap as the level and the click area see it; null without one.
  CTazelTrapView* GetTrap() override;
  bool IsTrapActive() override;
  CTazelLevelTextView* GetLevelText() override;
  CProp* GetKeyProp(EGameKeyProp kind) const {
    return kind < KEY_PROP_METASHAPE_DISPLAY ? m_pKeyProps[kind] : nullptr;
  }

  // The next level reset is a resume, once.
  void SetResumePending(bool pending) { m_bResumePending = pending ? 1 : 0; }
  bool IsResumePending() const { return m_bResumePending != 0; }

  // The undo history of the current glyph; key 1 to 4 coalesces a run of that kind.
  void SaveUndoPoint(int32_t key);
  bool Undo();
  bool Redo();
  bool CanUndo();
  bool CanRedo();
  uint32_t GetUndoCount() const { return static_cast<uint32_t>(m_UndoHistory.size()); }
  uint32_t GetUndoPosition() const { return m_UndoPosition; }

  CShapeEditHost* GetShapeEditHost() const { return m_pShapeEditHost; }

  int32_t m_UndoCoalescingKey = UNDO_NONE;
  int32_t m_Mode = MODE_UNDEFINED;
  CShapeEditHost* m_pShapeEditHost = nullptr;
  CPropDecal* m_pAttachedDecal = nullptr;
  CPropPositionMarker* m_pAttachedMarker = nullptr;
  int32_t m_RubberBandStartX = 0;
  int32_t m_RubberBandStartY = 0;
  uint8_t m_bLeftDragActive = 0;
  uint8_t m_bRightDragActive = 0;
  uint8_t m_bDraggingSelection = 0;
  float m_fPressTimer = 9e9f;  // seconds since the select tool's press
  float m_fMoveRemainderX = 0.0f;
  float m_fMoveRemainderY = 0.0f;
  CProp* m_pKeyProps[KEY_PROP_METASHAPE_DISPLAY] = {};
  int32_t m_PropLayer = 1;  // 0 the revealed props, 1 the game-board props
  int32_t m_EditTool = 0;   // 1 paint, 2 erase, 3 select, 4 vector shape, 5 particle marker, 6 decal, 7 hand
  int32_t m_DecalIndex = 0;
  int32_t m_ParticleIndex = 0;
  uint8_t m_bShowDecals = 1;
  uint8_t m_bShowShapes = 1;
  uint8_t m_bShowParticles = 1;
  uint8_t m_bShowGrid = 1;
  int32_t m_LevelSetIndex = 0;
  int32_t m_PreviousLevelSetIndex = -1;
  CColor m_FillColour;
  CColor m_OutlineColour;
  float m_fLineWidth = 2.0f;
  int32_t m_PrimitiveDepth = 1;
  float m_fDecalAngle = 0.0f;         // degrees
  float m_fDecalScale = 1.0f;         // 0.1 to 1.0
  float m_fPrimitiveSize = 28.0f;     // pixels per unit of a primitive outline point
  std::vector<CObject*> m_Clipboard;  // owned clones
  uint32_t m_UndoGlyphIndex = 0;
  uint32_t m_UndoLevelIndex = 0;
  std::vector<CPropTazelGlyphStyleSheet*> m_UndoHistory;  // owned, newest first
  uint32_t m_UndoPosition = 0;                            // entries at the front that hold redo states
  uint8_t m_bResumePending = 0;

 private:
  // The history belongs to the current glyph: false (and nothing changed) without one; a
  // change of glyph or level empties it first.
  bool CheckUndoHistory();
  void ClearUndoHistory();
  bool SwapWithUndoEntry(uint32_t entry);
  void SetKeyProp(EGameKeyProp kind, CProp* prop);
  void DrawSelection();
};

CGameManager& GetGameManager();
// The manager as the board asks it; installed at program load (tests that put in a double of
// their own put this back).
CTazelGameManagerView* GetGameManagerBoardView();

// What the editors answer for the game below them (the board's view of the manager, the key
// props, the player link): installed at program load; a test that replaced one puts them back.
void InstallEditorHooks();

// Placed on the level screen: its update, draw and messages are the game manager's.
class CPropTazelGameManager : public CProp {
  DECLARE_CLASS_INFO(CPropTazelGameManager, CProp)
 public:
  CPropTazelGameManager();
  ~CPropTazelGameManager() override;
  void Update(float seconds) override;
  void Draw() override;
  void HandleMessage(CMessage* message) override;
};
