// The game manager: the one object that knows whether the level screen is played or edited.
// It caches the screen's key props (looked up by class in the visible layouts; every use
// checks for null), restarts or resumes them when a level begins, keeps the glyph editor's
// per-player settings (integer variables of the current profile, read back at the start of
// every update), the selection, an internal clipboard and an undo history of glyph states.
// A prop placed on the level screen, `CPropTazelGameManager`, drives it each frame.
//
// In mode 3 the manager is the glyph editor: the level prop hands it the mouse on the board
// and its prop the typed keys (GlyphEditInput.cpp); its commands change the current glyph of
// the current level, saving an undo point first (GlyphEditCommands.cpp); a shape edit host
// lets the vector-shape tool edit one shape prop (GlyphShapeEditHost.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "blit/Color.h"
#include "core/MathTables.h"
#include "object/PointerToBeNulled.h"
#include "script/Prop.h"

class CCharacterTypedMessage;
class CGameManager;
class CJPopupMenu;
class CJWindow;
class CPropDecal;
class CPropPositionMarker;
class CPropShape;
class CPropTazelGlyphStyleSheet;
class CPropTazelLevel;
class CPropTazelLevelText;
class CPropTazelObelisk;
class CPropTazelShapeConveyor;
class CPropTazelTrap;
class CSequence;
class CShapeEditHost;
class CTazelGridType;
class ClassInfo;
struct CRect;

// The selected props of the current glyph, in selection order; the glyph owns them. Entries
// hold their props weakly: a prop deleted elsewhere drops out of the list.
class CGlyphSelection {
 public:
  CGlyphSelection();
  ~CGlyphSelection();
  CGlyphSelection(const CGlyphSelection&) = delete;
  CGlyphSelection& operator=(const CGlyphSelection&) = delete;

  // Also lets the shape edit host go of its shape.
  void Clear();
  void Add(CProp* prop);
  bool Contains(CProp* prop);
  void Remove(CProp* prop);
  void SelectAll();
  uint32_t GetCount();
  CProp* GetAt(uint32_t index);
  // The live props in order; SetProps replaces the order (stacking commands sort it).
  std::vector<CProp*> GetProps();
  void SetProps(const std::vector<CProp*>& props);

 private:
  void DropDead();
  std::vector<std::unique_ptr<CWeakObjectPointer>> m_Props;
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
// The class a key prop is looked up by ("CPropTazelLevel", ...); a test may name its own
// (null puts the game's back).
const char* GetKeyPropClassName(EGameKeyProp kind);
void SetKeyPropClassNameForTest(EGameKeyProp kind, const char* className);

// A key prop held by the manager; its slot is cleared when the prop dies (a layout left
// takes its props along).
class CKeyPropWatch : public CWeakObjectPointer {
 public:
  void OnTargetDestroyed() override;
  uint32_t m_Kind = 0;
};

class CGameManager {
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
  virtual ~CGameManager();
  CGameManager(const CGameManager&) = delete;
  CGameManager& operator=(const CGameManager&) = delete;

  virtual void Update(float seconds);
  virtual void Draw();
  virtual void HandleMessage(CMessage* message);

  void SetMode(int32_t mode);
  int32_t GetMode() const { return m_Mode; }
  // Play or pause whose level screen has gone (a script went to another layout) ends here:
  // the manager goes idle. Run before each update.
  void EndPlayWhenLevelGone();
  // A key prop is being destroyed: its slot forgets it.
  void OnKeyPropDestroyed(uint32_t kind, CObject* prop);
  void FindKeyProps();
  void ResetLevelObjects();
  // Restarts the current level's game props on the playfield (or resumes a suspended game).
  void StartCurrentLevel() { ResetLevelObjects(); }
  // Reads the editor settings from the current player; false (nothing read) without one.
  bool LoadSettings();

  int32_t GetLevelSetIndex() const { return m_LevelSetIndex; }
  // Stores the index and, with a current player, the player's "level set".
  void SetLevelSetIndex(int32_t index);
  // "Grid for Set" of the current level's play set; -1 without level or set.
  int32_t GetCurrentGridType();
  // The grid of the current level, else grid 0.
  CTazelGridType* GetCurrentGridTypeObject();
  // Pixels per shape width of a primitive outline.
  float GetBoardScale() const { return m_fPrimitiveSize; }
  CPropTazelObelisk* GetObelisk();
  CPropTazelLevel* GetLevelProp();
  CPropTazelShapeConveyor* GetConveyor();
  // The visible trap; null without one.
  CPropTazelTrap* GetTrap();
  // True once the visible trap's fire has begun: the belt takes no clicks then.
  bool IsTrapActive();
  CPropTazelLevelText* GetLevelText();
  // Holds the prop as that key prop until the next look-up (a test's own stand-in stays so).
  void SetKeyProp(EGameKeyProp kind, CProp* prop);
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
  CShapeEditHost* GetOrCreateShapeEditHost();

  // The glyph editor. Points are screen points; glyph coordinates are those minus the level
  // prop's position. Buttons are the mouse bits (1 left, 2 right); wheel deltas in notches.
  CPropTazelGlyphStyleSheet* GetCurrentGlyph();
  // The glyph's list the prop layer names: 0 revealed props, 1 game-board props.
  uint32_t GetPropListKind() const { return m_PropLayer == 0 ? 0u : 1u; }
  CPropTazelLevel* GetLevel();
  FPoint GetLevelOrigin();
  FPoint ToGlyph(const FPoint& point);
  // Saves the current level set; false when there is none, it was deleted in this run (its file
  // is not written back) or the save failed.
  bool SaveCurrentLevelSet();
  // Whether the glyph editor changed the current level set since it last saved it: pastes,
  // nudges, reorders, undo and redo save nothing of their own.
  bool HasUnsavedGlyphEdits() const { return m_bUnsavedGlyphEdits != 0; }
  // The game is closing: what the glyph editor changed since its last save is kept.
  void SaveGlyphEditsAtExit();

  // Presses, moves and releases in mode 3 are always taken; the wheel never is.
  bool OnMouseDown(uint32_t buttons, const FPoint& point);
  bool OnMouseUp(uint32_t buttons, const FPoint& point);
  bool OnMouseMove(const FPoint& point, const FPoint& delta);
  bool OnMouseDoubleClick(uint32_t buttons, const FPoint& point);
  bool OnMouseWheel(int32_t delta, const FPoint& point);
  void OnCharacterTyped(CCharacterTypedMessage* message);
  void EditUpdate(float seconds);
  CProp* PickPropAt(int32_t x, int32_t y);
  void RubberBandSelect(const CRect& rect);
  // The menu, or null without a root window.
  CJPopupMenu* OpenContextMenu(const CIntPair& point);
  void EditPropertiesAt(int32_t x, int32_t y);

  void SelectAll();
  void ClearSelection();
  void CopySelection();
  void CutSelection();
  void PasteAt(int32_t x, int32_t y);
  void DeleteSelection();
  void DeleteProp(CProp* prop);
  void MoveSelectionBy(int32_t dx, int32_t dy);
  void RotateSelection(float degrees);
  void ScaleSelection(float factor);
  void MoveSelectedUp();
  void MoveSelectedDown();
  void MoveSelectedTop();
  void MoveSelectedBottom();
  void PaintPrimitive(const FPoint& point);
  CPropShape* CreateShapeAt(const FPoint& point);
  void BindShape(CPropShape* prop);
  // Both take the object: it joins the glyph.
  void PlaceDecal(CPropDecal* decal);
  void PlaceMarker(CPropPositionMarker* marker);
  // Before an object of the glyph (or a glyph state) goes: property windows on it or inside
  // it close, the property history forgets it and the shape host lets go of it.
  void ReleaseEditedObject(CObject* object);
  // Undo or Redo, with the error sound when there is nothing to do.
  void UndoOrComplain();
  void RedoOrComplain();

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
  CKeyPropWatch m_KeyPropWatches[KEY_PROP_METASHAPE_DISPLAY];
  // The level prop played in modes 4 and 5 (kind KEY_PROP_COUNT), and whether it died there.
  CKeyPropWatch m_PlayedLevel;
  uint8_t m_bPlayedLevelGone = 0;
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
  uint8_t m_bUnsavedGlyphEdits = 0;
  int32_t m_AttachedMarkerSystem = 0;  // the particle index running on the attached marker
  int32_t m_CursorSequences[6] = {-1, -1, -1, -1, -1, -1};  // indices in the sequence list, once found
  bool m_bCursorsLoaded = false;

 private:
  // The history belongs to the current glyph: false (and nothing changed) without one; a
  // change of glyph or level empties it first.
  bool CheckUndoHistory();
  void ClearUndoHistory();
  bool SwapWithUndoEntry(uint32_t entry);
  void DrawSelection();
  void DeleteUndoEntry(CPropTazelGlyphStyleSheet* glyph);
  void RemoveFromGlyph(CPropTazelGlyphStyleSheet* glyph, CProp* prop);
  // The centre of the selected props' positions' bounding box; shapes are re-centred first.
  FPoint GetSelectionCentre(const std::vector<CProp*>& props, bool recentre);
  void SortSelectionByIndex(std::vector<CProp*>& props);
  void UpdateCursor();
  void UpdateAttachedDecal(float seconds);
  void UpdateAttachedMarker(float seconds);
  void PaintToolPress(uint32_t buttons, const FPoint& point);
  void EraseToolPress(uint32_t buttons, const FPoint& point);
  void SelectToolPress(uint32_t buttons, const FPoint& point);
  void ShapeToolPress(uint32_t buttons, const FPoint& point);
};

CGameManager& GetGameManager();
// The window the glyph editor's menus go on: the game's root window; a test may name its own.
CJWindow* GetGlyphEditorRootWindow();
void SetGlyphEditorRootWindowForTest(CJWindow* root);

// What the editors answer for the game below them (the property editors, the property
// history, the preview rows, the level editor's tools): installed at program load; a test
// that replaced one puts them back.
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
