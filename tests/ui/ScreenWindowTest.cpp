#include "ui/ScreenWindow.h"

#include <string>

#include <gtest/gtest.h>

#include "frame/Frame.h"
#include "platform/Keyboard.h"

namespace {

// Records which of the tree's operations reached it.
class Recorder : public CJWindow {
 public:
  explicit Recorder(CJWindow* parent) : CJWindow(parent, "Recorder") { m_bFocusable = true; }
  bool OnMouseDown(int32_t, CJPoint) override {
    log += "down ";
    return true;
  }
  bool OnDoubleClick(int32_t, CJPoint, bool&) override {
    log += "double ";
    return true;
  }
  bool Cut() override { return Note("cut "); }
  bool Copy() override { return Note("copy "); }
  bool Paste() override { return Note("paste "); }
  bool Delete() override { return Note("delete "); }
  std::string log;

 private:
  bool Note(const char* what) {
    log += what;
    return true;
  }
};

struct ScreenFixture : public ::testing::Test {
  void SetUp() override {
    frame.Create(800, 600, 32);
    screen = new CScreenWindow(&frame, nullptr);
    recorder = new Recorder(screen);
    recorder->SetRectXYWH(0, 0, 100, 100);
    screen->AddChild(recorder, 0, nullptr, 0, 0, 1);
    GetMouse()->SetPositionFromSystem(10, 10);
    screen->Update(0.0f);
  }
  void TearDown() override {
    GetMouse()->SetButtonBits(0, 31);
    GetKeyboard()->Reset(false);
    delete screen;
  }
  void Type(int32_t key, uint32_t scanCode = 0) {
    if (scanCode) GetKeyboard()->KeyDown(scanCode);
    screen->OnKeyDown(key);
    if (scanCode) GetKeyboard()->KeyUp(scanCode);
  }
  CFrame frame;
  CScreenWindow* screen = nullptr;
  Recorder* recorder = nullptr;
};

}  // namespace

TEST_F(ScreenFixture, IsTheCurrentScreenWindowAndCoversTheFrame) {
  EXPECT_EQ(GetScreenWindow(), screen);
  EXPECT_EQ(screen->GetRect(), (CRect{0, 0, 800, 600}));
  EXPECT_EQ(recorder->GetScreenRoot(), screen);
}

TEST_F(ScreenFixture, AHandledDoubleClickDropsThePress) {
  GetMouse()->SetButtonBits(CMouse::BUTTON_LEFT, 0);
  GetMouse()->SetDoubleClickBits(CMouse::BUTTON_LEFT);
  screen->Update(0.0f);
  EXPECT_EQ(recorder->log, "double ");
  GetMouse()->SetButtonBits(0, CMouse::BUTTON_LEFT);
  screen->Update(0.0f);
  GetMouse()->SetButtonBits(CMouse::BUTTON_LEFT, 0);
  screen->Update(0.0f);
  EXPECT_EQ(recorder->log, "double down ");
}

TEST_F(ScreenFixture, ClipboardKeys) {
  struct Case {
    int32_t key;
    uint32_t scanCode;
    const char* expected;
  };
  const Case cases[] = {
      {16, 42, "paste "}, {16, 29, "copy "}, {16, 0, ""},       {17, 54, "cut "},
      {17, 0, "delete "}, {3, 0, "copy "},   {22, 0, "paste "}, {24, 0, "cut "},
  };
  for (const Case& c : cases) {
    recorder->log.clear();
    Type(c.key, c.scanCode);
    EXPECT_EQ(recorder->log, c.expected) << c.key << " " << c.scanCode;
  }
}
