// The least of playfield layouts and the layout stack that the layers and scripts need: a
// layout owns its layers in order and runs the per-frame passes over them; the stack shows
// layouts over one another. Neither is registered or stored yet.
#pragma once

#include <cstdint>
#include <vector>

#include "core/DString.h"
#include "object/PairProperty.h"

class CMessage;
class CPlayfieldLayer;
class CProp;

class CPlayfieldLayout {
 public:
  CPlayfieldLayout() = default;
  CPlayfieldLayout(const CPlayfieldLayout&) = delete;
  CPlayfieldLayout& operator=(const CPlayfieldLayout&) = delete;
  virtual ~CPlayfieldLayout();

  const DString& GetName() const { return m_Name; }
  void SetName(const DString& name) { m_Name = name; }

  // Takes ownership.
  void AddLayer(CPlayfieldLayer* layer);
  uint32_t GetLayerCount() const { return static_cast<uint32_t>(m_Layers.size()); }
  CPlayfieldLayer* GetLayer(uint32_t index) const {
    return index < m_Layers.size() ? m_Layers[index] : nullptr;
  }
  // Ignoring case.
  CPlayfieldLayer* FindLayer(const DString& name) const;
  CPlayfieldLayer* FindLayerContainingProp(CProp* prop) const;
  // Case-sensitive, in layer order and then prop order.
  CProp* FindPropByName(const DString& name) const;
  // Into every layer of that exact name. The first takes the prop itself, later ones copies;
  // false (the caller keeps the prop) when no layer has the name.
  bool AddPropToLayersNamed(CProp* prop, const DString& name);
  static CIntPair LayoutToScreen(const CIntPair& point);
  static CIntPair ClampToScreen(const CIntPair& point) { return LayoutToScreen(point); }
  bool HasFlattenedBackground() const;
  bool HasBackgroundLayer() const;

  // The passes.
  virtual void HandleMessage(CMessage* message);
  virtual void Update(float seconds);
  virtual void UpdateParticles(float seconds);
  virtual void Draw();
  virtual void Start();
  virtual void OnUncovered();
  virtual void OnCovered();
  virtual void DrawEditor();

 private:
  DString m_Name;
  std::vector<CPlayfieldLayer*> m_Layers;
};

class CPlayfieldStack {
 public:
  CPlayfieldStack() = default;
  CPlayfieldStack(const CPlayfieldStack&) = delete;
  CPlayfieldStack& operator=(const CPlayfieldStack&) = delete;
  ~CPlayfieldStack();

  // Takes ownership, covers the layout below and starts the new one.
  void Push(CPlayfieldLayout* layout);
  // Deletes the top layout (covered first) and uncovers the one below.
  void Pop();
  void Clear();
  uint32_t GetCount() const { return static_cast<uint32_t>(m_Layouts.size()); }
  CPlayfieldLayout* GetLayout(uint32_t index) const {
    return index < m_Layouts.size() ? m_Layouts[index] : nullptr;
  }
  CPlayfieldLayout* GetTopLayout() const { return m_Layouts.empty() ? nullptr : m_Layouts.back(); }
  // The layout whose passes run now, else the top.
  CPlayfieldLayout* GetCurrentPlayfieldLayout() const { return m_pCurrent ? m_pCurrent : GetTopLayout(); }
  // Of the visible layouts: from the topmost with a flattened background up to the top.
  CProp* FindVisiblePropByName(const DString& name) const;
  // The topmost layout with a "Background" layer; the bottom one when none has.
  CPlayfieldLayout* GetBackgroundLayout() const;
  // Ticks every prop's selection, last first, and deletes the marked props whose particles
  // have finished.
  void DeleteDeadProps();
  uint32_t GetFirstVisibleIndex() const;

  // One frame: the visible layouts' updates and particles, then the dead-prop sweep.
  void Update(float seconds);
  void Draw();
  void HandleMessage(CMessage* message);

 private:
  std::vector<CPlayfieldLayout*> m_Layouts;
  CPlayfieldLayout* m_pCurrent = nullptr;
};

CPlayfieldStack& GetPlayfieldStack();
CPlayfieldLayout* GetCurrentPlayfieldLayout();
