// The "Scrap Book" window: the designers' shelf of objects kept across runs. "Add" puts the
// clipboard's contents (an object, or plain text as a text object) first in the book;
// "Delete" drops the selected scrap; "Copy" (Enter, or a double click on a row) puts it back
// on the clipboard. Every open window works on the one shared `CScrapBookData` and shows the
// other windows' changes at its next update; the last one closed writes the file.
//
// Above the list the window names what the clipboard holds. An object is rebuilt from the
// clipboard's text only when the clipboard changed, so a steady frame parses nothing and a
// text that cannot be read is reported once, not at every draw.
#pragma once

#include <cstdint>

#include "object/NamedList.h"
#include "ui/FramedWindow.h"

class CJButton;
class CJHeader;
class CJListBox;
class CScrapBookData;

class CScrapBookWindow : public CJFramedWindow {
 public:
  static constexpr const char* kSettingsSection = "Scrap Book Window 2";

  explicit CScrapBookWindow(CJWindow* parent);
  ~CScrapBookWindow() override;

  void Update(float dt) override;
  void Draw(COffsetClippedProxyFrame* target) override;
  void OnChildNotify(CJWindow* child, int32_t code) override;
  void SetRect(const CRect& rect) override;

  void Refresh();
  void OnAdd();
  void OnDelete();
  void OnCopy();

  // The one-line description of the clipboard's contents, brought up to date.
  const DString& GetClipboardDescription();

  CScrapBookData* GetData() const { return m_pData; }
  CNamedPointerList& GetRows() { return m_Rows; }
  CJListBox* GetListBox() const { return m_pListBox; }
  CJHeader* GetHeader() const { return m_pHeader; }
  CJButton* GetAddButton() const { return m_pAddButton; }
  CJButton* GetDeleteButton() const { return m_pDeleteButton; }
  CJButton* GetCopyButton() const { return m_pCopyButton; }

 private:
  void LayOut();
  int32_t Unit();

  CScrapBookData* m_pData = nullptr;  // shared; released, not deleted
  CJButton* m_pAddButton = nullptr;
  CJHeader* m_pHeader = nullptr;
  CNamedPointerList m_Rows;
  CJListBox* m_pListBox = nullptr;
  CJButton* m_pDeleteButton = nullptr;
  CJButton* m_pCopyButton = nullptr;
  uint8_t m_bBuilt = 0;
  uint32_t m_SeenGeneration = 0;  // of the shared scraps, when the rows were last filled
  bool m_bDescribed = false;
  uint32_t m_DescribedChange = 0;  // the clipboard change the description is of
  DString m_Description;
};

// A new window on the level editor window (or any parent); null without a parent.
CScrapBookWindow* CreateScrapBookWindow(CJWindow* parent);
// The level editor's "Scrapbook" entry.
void OpenScrapBookWindow(CJWindow* parent);
