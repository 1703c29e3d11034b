// Playfield layouts and the playfield stack. A layout is one screen: its layers in order
// (first = bottom), each owning its props; layouts are items of the list "PlayfieldLayout"
// and are stored as object files. The stack shows copies of them over one another and
// decides which receive input, update and draw; scripts that push or pop in the middle of
// an update only queue the popped layouts, which go at the next update or draw.
#pragma once

#include <cstdint>
#include <vector>

#include "core/DString.h"
#include "object/Object.h"
#include "object/PairProperty.h"
#include "object/ResourceList.h"
#include "script/Script.h"

class CMessage;
class CPlayfieldLayer;
class CProp;
struct FPoint;

using CPlayfieldLayerList = TOwnedArray<CPlayfieldLayer>;

class CPlayfieldLayout : public CObject {
  DECLARE_CLASS_INFO(CPlayfieldLayout, CObject)
 public:
  CPlayfieldLayout();
  ~CPlayfieldLayout() override;

  const DString& GetName() const { return m_Name; }
  void SetName(const DString& name) { m_Name = name; }
  const DString& GetLayoutDescription() const { return m_Description; }
  uint32_t GetLastSelectedLayer() const { return m_LastSelectedLayer; }

  uint32_t GetLayerCount() const { return m_Layers.m_Count; }
  CPlayfieldLayer* GetLayer(uint32_t index) const { return m_Layers.GetAt(index); }
  // Takes ownership. After the layer at a valid index (appended when that is the last), into
  // a valid empty slot, else (index -1 too) at the end.
  void AddLayer(CPlayfieldLayer* layer, int32_t index = -1);
  void RemoveLayerAt(uint32_t index);
  // Ignoring case.
  CPlayfieldLayer* FindLayer(const DString& name) const;
  CPlayfieldLayer* FindLayerContainingText(const DString& text) const;
  CPlayfieldLayer* FindLayerContainingProp(CProp* prop) const;
  // Case-sensitive, in layer order and then prop order.
  CProp* FindPropByName(const DString& name) const;
  CProp* FindPropOfClass(ClassInfo* classInfo) const;
  // The prop nearest the point (of the class when one is given); the first of equals wins.
  CProp* FindClosestProp(const FPoint& point, ClassInfo* classInfo) const;
  // Into every layer of exactly that name, its script started each time. A layer owns its
  // props, so the first takes the prop and each further one a copy; with no such layer the
  // prop is destroyed. True when some layer took it.
  bool AddPropToLayersNamed(CProp* prop, const DString& name);
  // Mode 0 selects only that layer, mode 1 adds it to the selection; any mode remembers it.
  void SetSelectedLayer(uint32_t index, uint32_t mode);
  bool HasFlattenedBackground() const;
  bool HasBackgroundLayer() const;
  // A layout whose props link to each other is saved with its references.
  bool KeepsObjectReferences() override;

  virtual void HandleMessage(CMessage* message);
  // Scripts, then updates, then late updates, over the layers counted once.
  virtual void Update(float seconds);
  virtual void UpdateParticles(float seconds);
  // The layers, then the editor overlays when the editor or the debug outline asks for them.
  virtual void Draw();
  virtual void DrawToolTips();
  // Into the current drawing target, 24 pixels clear of every edge.
  virtual CIntPair LayoutToScreen(const CIntPair& point);
  virtual void Start();
  virtual void OnUncovered();
  virtual void OnCovered();

  // The clamp of LayoutToScreen, for callers without a layout.
  static CIntPair ClampToScreen(const CIntPair& point);

 private:
  static void RegisterProperties(ClassInfo* info);
  template <typename Visit>
  void ForEachLayer(Visit visit) const;

  CPlayfieldLayerList m_Layers;
  uint32_t m_LastSelectedLayer = 0;
  DString m_Name;
  DString m_Description;
};

// Layouts keep the links between their props (a group and its members) as object references,
// which a layout read through the list resolves rather than drops.
class CPlayfieldLayoutList : public CResourceList<CPlayfieldLayout> {
 public:
  using CResourceList<CPlayfieldLayout>::CResourceList;
  bool UsesObjectReferences() override { return true; }
};
// The list "PlayfieldLayout" (its items' file extension); the game gives it its folder.
CPlayfieldLayoutList& GetPlayfieldLayoutList();
// By name ignoring case, then the list's aliases; null when absent.
CPlayfieldLayout* GetLayoutByName(const DString& name);
CPlayfieldLayout* GetLayoutByIndex(int32_t index);
// The layout's "Name", else its item's file name; "{BAD INDEX}" and false past the end.
bool GetLayoutDisplayName(DString& out, int32_t index);

class CPlayfieldStack {
 public:
  struct Entry {
    uint8_t m_bUpdated = 0;
    CPlayfieldLayout* m_pLayout = nullptr;
    int32_t m_ListIndex = -1;
    int32_t m_bListOwned = 0;
  };

  CPlayfieldStack() = default;
  CPlayfieldStack(const CPlayfieldStack&) = delete;
  CPlayfieldStack& operator=(const CPlayfieldStack&) = delete;
  virtual ~CPlayfieldStack();

  // From the top down to the input base, each layout current in turn.
  virtual void HandleMessage(CMessage* message);
  // From the input base up, re-reading the count after each layout: a layout pushed during
  // an update is served in the same frame, and after a pop none is served twice.
  virtual void Update(float seconds);
  virtual void UpdateParticles(float seconds);
  // From the drawing base up: each layout's draw, then its tool tips.
  virtual void Draw();
  // From the input base up, props last to first: the selection ticks down, and a marked
  // prop whose particles are done goes.
  virtual void DeleteDeadProps();

  // A deep copy of the list's layout, covering the top one, started and uncovered. A bad
  // index pushes nothing and notes it in the data build log.
  void PushLayoutCopy(int32_t listIndex);
  void PushLayoutCopyByName(const DString& name);
  // A layout made by the caller, owned by the stack from now on, pushed as a copy would be.
  void Push(CPlayfieldLayout* layout);
  void PopOne();
  void PopAll();
  // The list's own layout object, alone on the stack: edits go to the list's item.
  void GotoLayoutInPlace(int32_t listIndex);
  // Deletes the owned layouts, the queued ones too; list-owned ones stay the list's.
  void Clear();

  int32_t GetBackgroundLayoutIndex() const;
  CPlayfieldLayout* GetBackgroundLayout() const;
  CPlayfieldLayout* GetTopLayout() const;
  CProp* FindVisiblePropByName(const DString& name) const;
  CProp* FindVisiblePropOfClass(ClassInfo* classInfo) const;

  uint32_t GetCount() const { return static_cast<uint32_t>(m_Entries.size()); }
  CPlayfieldLayout* GetLayout(uint32_t index) const {
    return index < m_Entries.size() ? m_Entries[index]->m_pLayout : nullptr;
  }
  const Entry* GetEntry(uint32_t index) const {
    return index < m_Entries.size() ? m_Entries[index] : nullptr;
  }
  uint32_t GetQueuedCount() const { return static_cast<uint32_t>(m_DeleteQueue.size()); }
  // The topmost entry whose layout has a "Background" layer (input), or one holding a
  // flattened frame (drawing); the bottom entry when none above it has.
  uint32_t GetInputBaseIndex() const;
  uint32_t GetDrawingBaseIndex() const;
  uint32_t GetFirstVisibleIndex() const { return GetDrawingBaseIndex(); }

  CPlayfieldLayout* GetCurrentLayout() const { return m_pCurrent; }
  // The layout being served, else the top one.
  CPlayfieldLayout* GetCurrentPlayfieldLayout() const { return m_pCurrent ? m_pCurrent : GetTopLayout(); }
  void SetCurrentLayout(CPlayfieldLayout* layout) { m_pCurrent = layout; }

 private:
  void DeleteQueuedLayouts();
  void PushEntry(Entry* entry);

  std::vector<Entry*> m_Entries;
  std::vector<CPlayfieldLayout*> m_DeleteQueue;
  CPlayfieldLayout* m_pCurrent = nullptr;
};

CPlayfieldStack& GetPlayfieldStack();
// The layout being served at the moment (not necessarily the top one).
CPlayfieldLayout* GetCurrentPlayfieldLayout();

// The stack's statements, category "Playfield Stack".
class CStatementPushPlayfieldLayout : public CStatement {
  DECLARE_CLASS_INFO(CStatementPushPlayfieldLayout, CStatement)
 public:
  CStatementPushPlayfieldLayout() { ConstructOwnProperties(); }
  ~CStatementPushPlayfieldLayout() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  int32_t m_PlayfieldToPush = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementPopPlayfieldLayout : public CStatement {
  DECLARE_CLASS_INFO(CStatementPopPlayfieldLayout, CStatement)
 public:
  CStatementPopPlayfieldLayout() { ConstructOwnProperties(); }
  ~CStatementPopPlayfieldLayout() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  uint8_t m_bPopEverything = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementGotoPlayfieldLayout : public CStatement {
  DECLARE_CLASS_INFO(CStatementGotoPlayfieldLayout, CStatement)
 public:
  CStatementGotoPlayfieldLayout() { ConstructOwnProperties(); }
  ~CStatementGotoPlayfieldLayout() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  int32_t m_Playfield = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};
