// The list browser: the registered lists by name, the chosen list's items (as its folder tree
// where it has one), and Edit, New and Duplicate. New items are named and placed by the
// file-name dialog that the list prepares; the list then makes and adds the item.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/FramedWindow.h"

class CFileNameRequest;
class CJButton;
class CJListBox;
class CObject;
class VirtualArray;

// What the browsers over the list registry share: the chooser of registered lists, which
// remembers its choice as "Selected List" in the window's section; Enter edits and Escape
// closes; a resize stretches the columns to the right edge and the tall list to the bottom,
// with the buttons kept under it.
class CRegistryBrowserWindow : public CJFramedWindow {
 public:
  CRegistryBrowserWindow(CJWindow* parent, const char* title);

  bool OnKeyDown(int32_t key) override;
  void SetRect(const CRect& rect) override;
  virtual void Edit() = 0;

  // The list's folder tree where it has one, else its items.
  static void ShowListItems(CJListBox* items, VirtualArray* list);

 protected:
  // Adds the chooser with the remembered list (else the first) selected; placeMode as AddChild.
  CJListBox* AddListChooser(int32_t rows, int32_t width, int32_t placeMode);
  void RememberChosenList();
  // The widths follow the first stretched window; call once the children are placed.
  void KeepLayout(std::vector<CJWindow*> stretched, CJWindow* tall, std::vector<CJWindow*> below);
  void SetLayoutReady() { m_bLayoutReady = true; }
  virtual void OnStretched(int32_t width) { (void)width; }

  CJListBox* m_pListChooser = nullptr;

 private:
  const char* m_pTitle;  // also the settings section
  std::vector<CJWindow*> m_Stretched;
  CJWindow* m_pTall = nullptr;
  std::vector<CJWindow*> m_Below;
  int32_t m_SpaceBelowTall = 0;
  bool m_bLayoutReady = false;
};

class CListBrowserWindow : public CRegistryBrowserWindow {
 public:
  explicit CListBrowserWindow(CJWindow* parent);
  ~CListBrowserWindow() override;

  void OnChildNotify(CJWindow* child, int32_t code) override;

  void ShowChosenList();
  void Edit() override;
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

  CJListBox* m_pItemList = nullptr;
  CJButton* m_pEdit = nullptr;
  CJButton* m_pNew = nullptr;
  CJButton* m_pDuplicate = nullptr;
  CFileNameRequest* m_pRequest = nullptr;         // owned
  CFileNameRequest* m_pRetiredRequest = nullptr;  // owned; its dialog may still call back
  VirtualArray* m_pChosenList = nullptr;
};
