// A fixture whose property windows open on a root window of their own, 800 x 600, with the
// test font, a fresh history and a temporary current folder; every window goes at the end.
#pragma once

#include <gtest/gtest.h>

#include "../support/TestSupport.h"
#include "../ui/TestFont.h"
#include "editor/PropertyWindow.h"
#include "ui/ScreenWindow.h"

class PropertyWindowHost : public ::testing::Test {
 protected:
  void SetUp() override {
    CJWindow::SetDefaultFont(&m_Font);
    m_Root.SetRectXYWH(0, 0, 800, 600);
    ClearPropertyHistory();
  }
  void TearDown() override {
    if (CEditorPropertyWindow* w = GetCurrentPropertyWindow()) w->Destroy();
    DeleteClosedPropertyWindows();
    m_Root.CloseChildren();
    CJWindow::SetDefaultFont(nullptr);
  }
  // The open window's n-th row as the kind of editor the test expects, or null.
  template <class Row>
  Row* RowAt(size_t n) {
    CEditorPropertyWindow* window = GetCurrentPropertyWindow();
    return window && n < window->GetRows().size() ? dynamic_cast<Row*>(window->GetRows()[n]) : nullptr;
  }
  // The root's next update, where closed windows go.
  void Settle() {
    m_Root.Update(0.0f);
    DeleteClosedPropertyWindows();
  }

  CTestFont m_Font;
  testsupport::TempDataFolder m_Folder;
  CScreenWindow m_Root{nullptr, nullptr};  // where property windows open
};
