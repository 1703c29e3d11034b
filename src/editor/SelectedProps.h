// The level editor's selection: props in selection order, each with the name of the layer that
// held it, and the commands that act on them within the edited layout. The selection is a
// registered object so that several props travel through the clipboard together. Entries hold
// their props weakly: a prop deleted elsewhere reads as an empty entry.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_set>

#include "core/DString.h"
#include "object/Object.h"
#include "object/PointerToBeNulled.h"

struct CIntPair;
struct CRect;
class CPlayfieldLayout;
class CPlayfieldLayer;
class CProp;

// Places a prop for the editor: its stored (initial) place, and its running place when it has
// one. A group's marker moves alone; its members are placed on their own.
void MovePropTo(CProp* prop, const CIntPair& at);

class CSelectedProp : public CObject {
  DECLARE_CLASS_INFO(CSelectedProp, CObject)

 public:
  CSelectedProp();
  CSelectedProp(CProp* prop, const DString& layerName);
  ~CSelectedProp() override;
  bool KeepsObjectReferences() override { return true; }

  // Null once the prop has died.
  CProp* GetProp();
  void SetProp(CProp* prop);

  CProp* m_pSelectedProp = nullptr;  // not owned
  DString m_LayerName;

 private:
  static void RegisterProperties(ClassInfo* info);
  CWeakObjectPointer m_Watch;
  CProp* m_pWatched = nullptr;  // what m_Watch was set to
};

enum : int32_t {
  kSelectReplace = 0,
  kSelectAdd = 1,
  kSelectToggle = 2,
  kSelectAddAlone = 3,  // no group expansion
};

class CSelectedProps : public CObject {
  DECLARE_CLASS_INFO(CSelectedProps, CObject)

 public:
  CSelectedProps();
  ~CSelectedProps() override;
  bool KeepsObjectReferences() override { return true; }

  // layout: where layer names are looked up (the edited layout); may be null.
  void SetLayout(CPlayfieldLayout* layout) { m_pLayout = layout; }
  CPlayfieldLayout* GetLayout() const { return m_pLayout; }

  // Alt (either key) keeps a group member from bringing its group.
  void Select(CProp* prop, int32_t mode, bool altHeld = false);
  void Deselect(CProp* prop);
  bool Contains(CProp* prop);
  void Clear();
  uint32_t GetCount() const { return m_Count; }
  CSelectedProp* GetEntry(uint32_t index) const { return index < m_Count ? m_ppEntries[index] : nullptr; }
  CProp* GetFirstSelectedProp();

  // A selected group moves its members along, except those selected themselves, so that
  // no prop moves twice.
  void MoveSelectionBy(int32_t dx, int32_t dy);
  void RotateSelectionBy(float degrees);
  void ScaleSelectionBy(float amount);
  void SpreadSelection(float distance);
  void SelectAll();
  void SendToBack();
  void BringToFront();
  void SendBackward();
  void BringForward();
  void UngroupSelectedProps();
  // From the last entry to the first, each prop leaves its layer for the layout's current
  // one; the entries keep their layer names.
  void MoveSelectedPropsToCurrentLayer();
  // The topmost prop whose point test takes the point, on the layers selected in the editor
  // (all layers when allLayers); layerIndex gets its layer's index, -1 for none.
  CProp* FindPropUnderPoint(const CIntPair& point, bool allLayers, int32_t* layerIndex = nullptr) const;
  // The rubber band from start to end: props of the selected layers whose rectangle test takes
  // it are added, or toggled with Control; without Control the selection is emptied first. A band
  // narrower or lower than 2 pixels grows by 1 to the right or down.
  void SelectInBand(const CIntPair& start, const CIntPair& end, bool controlHeld);
  static CRect BandRect(const CIntPair& start, const CIntPair& end);

  // Every selected prop leaves its layer and is deleted: a group's members go before the group,
  // and beforeDelete runs for each prop first (to close windows that show it).
  void DeleteSelectedProps(const std::function<void(CProp*)>& beforeDelete = nullptr);

 private:
  static void RegisterProperties(ClassInfo* info);
  void Add(CProp* prop);
  void RemoveAt(uint32_t index);
  std::unordered_set<CProp*> SelectedSet();
  // The entry's layer when it still holds the entry's prop, else null.
  enum : uint32_t { kStackToBack, kStackToFront, kStackBackward, kStackForward };
  // The four stacking commands: every selected prop in turn within its own layer.
  void Restack(uint32_t command);

  CSelectedProp** m_ppEntries = nullptr;
  uint32_t m_Count = 0;
  uint32_t m_Capacity = 0;
  CPlayfieldLayout* m_pLayout = nullptr;  // not owned
};
