#include "playfield/PlayfieldLayout.h"

#include "playfield/PlayfieldLayer.h"
#include "script/Prop.h"

CPlayfieldLayout::~CPlayfieldLayout() {
  for (CPlayfieldLayer* layer : m_Layers) delete layer;
}

void CPlayfieldLayout::AddLayer(CPlayfieldLayer* layer) {
  if (layer) m_Layers.push_back(layer);
}

CPlayfieldLayer* CPlayfieldLayout::FindLayer(const DString& name) const {
  for (CPlayfieldLayer* layer : m_Layers)
    if (layer->GetName().CompareNoCase(name) == 0) return layer;
  return nullptr;
}

CPlayfieldLayer* CPlayfieldLayout::FindLayerContainingProp(CProp* prop) const {
  for (CPlayfieldLayer* layer : m_Layers)
    if (layer->ContainsProp(prop)) return layer;
  return nullptr;
}

CProp* CPlayfieldLayout::FindPropByName(const DString& name) const {
  for (CPlayfieldLayer* layer : m_Layers) {
    for (uint32_t i = 0; i < layer->GetPropCount(); ++i) {
      CProp* prop = layer->GetProp(i);
      if (prop && prop->GetName().Compare(name) == 0) return prop;
    }
  }
  return nullptr;
}

bool CPlayfieldLayout::AddPropToLayersNamed(CProp* prop, const DString& name) {
  if (!prop) return false;
  bool placed = false;
  for (CPlayfieldLayer* layer : m_Layers) {
    if (layer->GetName().Compare(name) != 0) continue;
    // A layer owns its props, so a second layer of that name gets a copy.
    CProp* entry = placed ? static_cast<CProp*>(prop->Clone()) : prop;
    if (!entry) continue;
    layer->AddProp(entry);
    placed = true;
  }
  return placed;
}

CIntPair CPlayfieldLayout::LayoutToScreen(const CIntPair& point) { return ::ClampToScreen(point); }

bool CPlayfieldLayout::HasFlattenedBackground() const {
  CPlayfieldLayer* background = FindLayer("Background");
  return background && background->HasFlattenedFrame();
}

bool CPlayfieldLayout::HasBackgroundLayer() const { return FindLayer("Background") != nullptr; }

void CPlayfieldLayout::HandleMessage(CMessage* message) {
  for (CPlayfieldLayer* layer : m_Layers) layer->HandleMessage(message);
}

void CPlayfieldLayout::Update(float seconds) {
  for (CPlayfieldLayer* layer : m_Layers) layer->ExecuteScripts(seconds);
  for (CPlayfieldLayer* layer : m_Layers) layer->Update(seconds);
  for (CPlayfieldLayer* layer : m_Layers) layer->LateUpdate(seconds);
}

void CPlayfieldLayout::UpdateParticles(float seconds) {
  for (CPlayfieldLayer* layer : m_Layers) layer->UpdateParticles(seconds);
}

void CPlayfieldLayout::Draw() {
  for (CPlayfieldLayer* layer : m_Layers) layer->Draw();
  for (CPlayfieldLayer* layer : m_Layers) layer->DrawToolTips();
}

void CPlayfieldLayout::Start() {
  for (CPlayfieldLayer* layer : m_Layers) layer->StartScripts();
}

void CPlayfieldLayout::OnUncovered() {
  for (CPlayfieldLayer* layer : m_Layers) layer->OnLayoutUncovered();
}

void CPlayfieldLayout::OnCovered() {
  for (CPlayfieldLayer* layer : m_Layers) layer->OnLayoutCovered();
}

void CPlayfieldLayout::DrawEditor() {
  for (CPlayfieldLayer* layer : m_Layers) layer->DrawEditor();
}

// The stack

CPlayfieldStack::~CPlayfieldStack() { Clear(); }

void CPlayfieldStack::Push(CPlayfieldLayout* layout) {
  if (!layout) return;
  if (CPlayfieldLayout* below = GetTopLayout()) below->OnCovered();
  m_Layouts.push_back(layout);
  CPlayfieldLayout* previous = m_pCurrent;
  m_pCurrent = layout;
  layout->Start();
  m_pCurrent = previous;
}

void CPlayfieldStack::Pop() {
  if (m_Layouts.empty()) return;
  CPlayfieldLayout* top = m_Layouts.back();
  top->OnCovered();
  m_Layouts.pop_back();
  if (m_pCurrent == top) m_pCurrent = nullptr;
  delete top;
  if (CPlayfieldLayout* uncovered = GetTopLayout()) uncovered->OnUncovered();
}

void CPlayfieldStack::Clear() {
  while (!m_Layouts.empty()) {
    delete m_Layouts.back();
    m_Layouts.pop_back();
  }
  m_pCurrent = nullptr;
}

uint32_t CPlayfieldStack::GetFirstVisibleIndex() const {
  for (uint32_t i = GetCount(); i-- > 0;)
    if (m_Layouts[i]->HasFlattenedBackground()) return i;
  return 0;
}

CProp* CPlayfieldStack::FindVisiblePropByName(const DString& name) const {
  for (uint32_t i = GetFirstVisibleIndex(); i < GetCount(); ++i)
    if (CProp* prop = m_Layouts[i]->FindPropByName(name)) return prop;
  return nullptr;
}

CPlayfieldLayout* CPlayfieldStack::GetBackgroundLayout() const {
  for (uint32_t i = GetCount(); i-- > 0;)
    if (m_Layouts[i]->HasBackgroundLayer()) return m_Layouts[i];
  return m_Layouts.empty() ? nullptr : m_Layouts.front();
}

void CPlayfieldStack::DeleteDeadProps() {
  for (CPlayfieldLayout* layout : m_Layouts) {
    for (uint32_t l = 0; l < layout->GetLayerCount(); ++l) {
      CPlayfieldLayer* layer = layout->GetLayer(l);
      for (uint32_t i = layer->GetPropCount(); i-- > 0;) {
        CProp* prop = layer->GetProp(i);
        if (!prop) continue;
        prop->TickSelection();
        if (prop->IsMarkedForDeletion() && prop->AreParticleSystemsComplete()) layer->RemovePropAt(i);
      }
    }
  }
}

void CPlayfieldStack::Update(float seconds) {
  CPlayfieldLayout* previous = m_pCurrent;
  for (uint32_t i = GetFirstVisibleIndex(); i < GetCount(); ++i) {
    m_pCurrent = m_Layouts[i];
    m_pCurrent->Update(seconds);
    m_pCurrent->UpdateParticles(seconds);
  }
  m_pCurrent = previous;
  DeleteDeadProps();
}

void CPlayfieldStack::Draw() {
  for (uint32_t i = GetFirstVisibleIndex(); i < GetCount(); ++i) m_Layouts[i]->Draw();
}

void CPlayfieldStack::HandleMessage(CMessage* message) {
  if (CPlayfieldLayout* top = GetTopLayout()) top->HandleMessage(message);
}

CPlayfieldStack& GetPlayfieldStack() {
  static CPlayfieldStack s_Stack;
  return s_Stack;
}

CPlayfieldLayout* GetCurrentPlayfieldLayout() { return GetPlayfieldStack().GetCurrentPlayfieldLayout(); }
