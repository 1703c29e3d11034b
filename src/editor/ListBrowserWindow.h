// The list browser: the registered lists by name, the chosen list's items (as its folder tree
// where it has one), and Edit, New and Duplicate. New items are named and placed by the
// file-name dialog that the list prepares; the list then makes and adds the item.
#pragma once

#include <cstdint>

#include "ui/FramedWindow.h"

class CFileNameRequest;
class CJButton;
class CJListBox;
class CObject;
class VirtualArray;

class CListBrowserWindow : public CJFramedWindow {
 public:
  explicit CListBrowserWindow(CJWindow* parent);
  ~CListBrowserWindow() override;

  bool OnKeyDown(int32_t key) override;
  void OnChildNotify(CJWindow* child, int32_t code) override;
  void SetRect(const CRect& rect) override;

  void ShowChosenList();
  void Edit();
  // source: the object the new item copies (Duplicate), or null (New).
  void CreateItem(CObject* source);
  void Duplicate();

  CJListBox* GetListChooser() const { return m_pListChooser; }
  CJListBox* GetItemList() const { return m_pItemList; }
  CJButton* GetEditButton() const { return m_pEdit; }
  CJButton* GetNewButton() const { return m_pNew; }
  CJButton* GetDuplicateButton() const { return m_pDuplicate; }
  CFileNameRequest* GetRequest() const { return m_pRequest; }
  VirtualArray* GetChosenList() const { return m_pChosenList; }

 private:
  void OnRequestDone();
  int32_t SelectedItem() const;

  CJListBox* m_pListChooser = nullptr;
  CJListBox* m_pItemList = nullptr;
  CJButton* m_pEdit = nullptr;
  CJButton* m_pNew = nullptr;
  CJButton* m_pDuplicate = nullptr;
  int32_t m_SpaceBelowItems = 0;
  int32_t m_SpaceBelowButtons = 0;
  CFileNameRequest* m_pRequest = nullptr;         // owned
  CFileNameRequest* m_pRetiredRequest = nullptr;  // owned; its dialog may still call back
  VirtualArray* m_pChosenList = nullptr;
  bool m_bReady = false;
};
