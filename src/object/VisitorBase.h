// The preview of one resource-list item, handed out by the list's preview factory (kept with
// the list in the list registry) and shown by the editors' preview rows.
#pragma once

#include <cstdint>

class CFrameInterface;
class CResourceListBase;
struct CRect;

class CVisitorBase {
 public:
  CVisitorBase(CResourceListBase* list, int32_t index) : m_pList(list), m_Index(index) {}
  virtual ~CVisitorBase() = default;
  CVisitorBase(const CVisitorBase&) = delete;
  CVisitorBase& operator=(const CVisitorBase&) = delete;

  virtual void Draw(CFrameInterface* frame, int32_t x, int32_t y) = 0;
  virtual void Update(float seconds) = 0;
  // The base answers false.
  virtual bool OnClick(int32_t event, int32_t x, int32_t y);
  virtual void GetBounds(CRect& bounds) = 0;

  CResourceListBase* GetList() const { return m_pList; }
  int32_t GetIndex() const { return m_Index; }

 private:
  CResourceListBase* m_pList;  // not owned
  int32_t m_Index;
};

// The registry keeps a list's factory as its tag.
using ItemPreviewFactory = CVisitorBase* (*)(CResourceListBase* list, int32_t index);
