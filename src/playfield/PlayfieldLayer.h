// A playfield layer: a named, ordered list of props updated, drawn and offered input as a
// unit. A layer named "background" can be flattened: drawn once into a snapshot that then
// serves as the background of the dirty-rectangle frame, so its props are not drawn again.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/Object.h"
#include "script/Script.h"

class CFrame;
class CMessage;
class CProp;

using CPropList = TOwnedArray<CProp>;

class CPlayfieldLayer : public CObject {
  DECLARE_CLASS_INFO(CPlayfieldLayer, CObject)
 public:
  CPlayfieldLayer();
  ~CPlayfieldLayer() override;

  void AfterRead(CObjectSlot* replacementSlot) override;
  // When one of its props does: grouped props save their links.
  bool KeepsObjectReferences() override;

  virtual void HandleMessage(CMessage* message);
  virtual void ExecuteScripts(float seconds);
  virtual void Update(float seconds);
  virtual void UpdateParticles(float seconds);
  virtual void LateUpdate(float seconds);
  virtual void StartScripts();
  virtual void OnLayoutUncovered();
  virtual void OnLayoutCovered();
  virtual void Draw();
  virtual void DrawToolTips();
  virtual void DrawEditor();

  uint32_t GetPropCount() const { return m_Props.m_Count; }
  CProp* GetProp(uint32_t index) const { return m_Props.GetAt(index); }
  // Index -1 appends; any other inserts there (clamped to the count). Starts the prop's script.
  void AddProp(CProp* prop, uint32_t index = 0xFFFFFFFFu);
  // Appends without starting the script.
  void AppendProp(CProp* prop);
  void RemovePropAt(uint32_t index);
  void DeleteProp(CProp* prop);
  void DetachProp(CProp* prop);
  // Puts the props in a new order: position i takes the prop that stood at from[i], which must
  // name every index once; false (and nothing changed) otherwise. Nothing is started or
  // reallocated.
  bool SetPropOrder(const uint32_t* from, uint32_t count);
  bool ContainsProp(CProp* prop) const;
  bool HasFlattenedFrame() const { return m_pFlattenedFrame != nullptr; }
  CFrame* GetFlattenedFrame() const { return m_pFlattenedFrame; }
  int32_t GetFlattenCountdown() const { return m_FlattenCountdown; }
  CProp* FindNextPropInSequence(CProp* prop);
  CProp* FindPropOfSameSeries(CProp* prop);
  void Flatten();
  void ReleaseFlattenedFrame();

  const DString& GetName() const { return m_Name; }
  void SetName(const DString& name) { m_Name = name; }
  bool IsVisible() const { return m_bIsVisible != 0; }
  void SetVisible(bool visible) { m_bIsVisible = visible ? 1 : 0; }
  void SetFlattenIfNamedBackground(bool on) { m_bFlattenIfNamedBackground = on ? 1 : 0; }
  bool IsSelectedInEditor() const { return m_bIsSelectedInEditor != 0; }
  void SetSelectedInEditor(bool on) { m_bIsSelectedInEditor = on ? 1 : 0; }

 private:
  static void RegisterProperties(ClassInfo* info);
  int32_t IndexOf(CProp* prop) const;
  // Of the other props with exactly the prop's name, the nearest; null when there is none.
  CProp* FindNearestNamesake(CProp* prop);

  int32_t m_FlattenCountdown = 2;
  CFrame* m_pFlattenedFrame = nullptr;
  DString m_Name;
  uint8_t m_bFlattenIfNamedBackground = 1;
  uint8_t m_bIsVisible = 1;
  uint8_t m_bIsSelectedInEditor = 0;
  CPropList m_Props;
};

// The global flattening switch, on while a layer draws what it is about to snapshot.
bool IsLayerFlatteningOn();
void SetLayerFlatteningOn(bool on);

// The name with its trailing number raised by one, the digit count kept or grown ("Gem09" ->
// "Gem10", "007" -> "008", "A99" -> "A100"); false when the name has no trailing digits after
// its first character.
bool NextNameInSequence(const DString& name, DString& out);
