/*
 * Drives the colour picker window on its own and as opened from a colour row of a property window.
 * The fixture puts a default font, a 32-bit frame depth and an active root window in place, all of
 * which the windows rely on. Input goes in as mouse calls, a slider value or a direct hue and
 * saturation, and comes out in the target colour, the text fields and a change counter. The picker
 * reaches its target through a pointer, so the last test closes row and picker in both orders to
 * check that neither keeps a link to the other.
 */
#include "editor/ColorPicker.h"

#include <gtest/gtest.h>

#include "../support/TestSupport.h"
#include "../ui/TestFont.h"
#include "blit/ColorProperty.h"
#include "editor/PropertyEditors.h"
#include "editor/PropertyWindow.h"
#include "object/ClassInfo.h"
#include "object/Object.h"
#include "ui/Button.h"
#include "ui/ScreenWindow.h"
#include "ui/Slider.h"
#include "ui/TextEdit.h"

namespace colortest {

// The count lives in the test, because the handler itself is handed to the picker; the int must
// outlive the last Invoke.
class CCounter : public CCallback {
 public:
  explicit CCounter(int* count) : m_pCount(count) {}
  void Invoke() override { ++*m_pCount; }
  int* m_pCount;
};

class CTinted : public CObject {
  DECLARE_CLASS_INFO(CTinted, CObject)
 public:
  CTinted() {
    ConstructOwnProperties();
    ResetAllPropertiesToDefault();
  }
  ~CTinted() override { DestructOwnProperties(); }
  CColor m_Tint;

 private:
  static void RegisterProperties(ClassInfo* info) {
    // The defaults 10, 20, 30 reach m_Tint through the reset in the constructor, and the row then
    // shows "10" in field 0 and "30" in field 2.
    info->AddProperty(new CColorProperty("Tint", PROPERTY_OFFSET(CTinted, m_Tint), sizeof(CColor), 0,
                                         kPropertyShown, 10, 20, 30, 255, nullptr));
  }
};
IMPLEMENT_CLASS(CTinted, 1.0f, &CTinted::RegisterProperties);

class Picker : public ::testing::Test {
 protected:
  void SetUp() override {
    CJWindow::SetDefaultFont(&font);
    // The depth is a global setting, so the old value is kept for TearDown to put back.
    m_OldDepth = GetDefaultFrameBitDepth();
    SetDefaultFrameBitDepth(32);
    root.SetRectXYWH(0, 0, 800, 600);
    root.SetActive(true);
  }
  void TearDown() override {
    root.CloseChildren();
    SetDefaultFrameBitDepth(m_OldDepth);
    // The font is a member of this fixture, so the global pointer to it must be cleared before the
    // fixture goes.
    CJWindow::SetDefaultFont(nullptr);
  }
  CTestFont font;
  CScreenWindow root{nullptr, nullptr};  // where property windows open
  testsupport::TempDataFolder folder;
  uint32_t m_OldDepth = 0;
};

}  // namespace colortest

using namespace colortest;

TEST(Hls, GreysAndPrimaries) {
  float r, g, b;
  for (float hue : {0.0f, 90.0f, 200.0f, 359.0f}) {
    // With saturation 0 the hue must not matter: 0.5 * 255 is 127.5, which the int cast cuts to
    // 127.
    HlsToRgb(hue, 0.5f, 0.0f, r, g, b);
    EXPECT_EQ(int(r * 255), 127) << hue;
    EXPECT_EQ(int(g * 255), 127) << hue;
    EXPECT_EQ(int(b * 255), 127) << hue;
  }
  HlsToRgb(0.0f, 0.5f, 1.0f, r, g, b);
  EXPECT_FLOAT_EQ(r, 1.0f);
  EXPECT_FLOAT_EQ(g, 0.0f);
  EXPECT_FLOAT_EQ(b, 0.0f);
  HlsToRgb(120.0f, 0.5f, 1.0f, r, g, b);
  EXPECT_FLOAT_EQ(g, 1.0f);
}

TEST_F(Picker, PicksWriteTheTargetKeepingItsAlphaAndTheSliderOnlyRedraws) {
  auto* picker = new ColorPickerWindow(&root);
  root.AddChildInFront(picker, 0, nullptr, 0, 0, 0);
  EXPECT_STREQ(picker->GetTitleText(), "Color");
  EXPECT_EQ(picker->GetRect().left, 640 - picker->GetWidth());
  EXPECT_EQ(picker->GetRect().top, 0);
  EXPECT_STREQ(picker->GetSettingsSection(), "ColorPickerWindow");
  EXPECT_STREQ(picker->GetHueText()->GetTitleText(), "??");
  EXPECT_STREQ(picker->GetSaturationText()->GetTitleText(), "??");
  EXPECT_STREQ(picker->GetLightnessText()->GetTitleText(), "??");
  EXPECT_EQ(picker->GetSwatch()->m_Colour.GetRed(), 127);
  // The slider value over 128 is the lightness: 64 gives 0.5, hence the grey 127 in the swatch.
  EXPECT_EQ(picker->GetSlider()->GetValue(), 64);

  CColor target;
  target.Set(1, 2, 3, 77);
  int changes = 0;
  picker->SetTargetColor(&target);
  picker->SetChangeHandler(new CCounter(&changes));
  CHueGradientControl* gradient = picker->GetGradientControl();
  const CRect r = gradient->GetScreenRect();
  // Left edge: hue 0; bottom row: saturation just below 1.
  EXPECT_TRUE(gradient->OnMouseDown(0, CJPoint{r.left, r.bottom - 1}));
  EXPECT_FLOAT_EQ(gradient->GetHue(), 0.0f);
  EXPECT_LT(gradient->GetSaturation(), 1.0f);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(target.GetAlpha(), 77);
  // Saturation is slightly under 1 here, so red and green only come close to 255 and 0.
  EXPECT_GT(target.GetRed(), 250);
  EXPECT_LT(target.GetGreen(), 5);
  EXPECT_STREQ(picker->GetHueText()->GetTitleText(), "0");
  // The last column: just below 360.
  int32_t cursor = 0;
  // The right edge is exclusive, so the last column is right - 1; the top row is saturation 0.
  EXPECT_TRUE(gradient->OnDrag(CJPoint{r.right - 1, r.top}, CJPoint{0, 0}, 1, cursor));
  EXPECT_EQ(cursor, 6);
  EXPECT_LT(gradient->GetHue(), 360.0f);
  EXPECT_GT(gradient->GetHue(), 358.0f);
  EXPECT_EQ(gradient->GetCursorAt(CJPoint{0, 0}), 4);
  // Saturation 0: the grey of the lightness.
  EXPECT_EQ(target.GetRed(), 127);
  EXPECT_EQ(target.GetBlue(), 127);

  // The slider redraws the gradient and leaves swatch and target alone.
  CColor before = target;
  CColor pixel;
  ASSERT_TRUE(gradient->GetGradient().GetPixel(10, 0, pixel));
  // 16 / 128 is 0.125, and 0.125 * 255 is 31.875, cut to 31. Row 0 has no saturation, so the pixel
  // is that grey whatever hue column 10 has.
  picker->GetSlider()->SetValue(16, false);
  EXPECT_FLOAT_EQ(gradient->GetLightness(), 0.125f);
  CColor after;
  ASSERT_TRUE(gradient->GetGradient().GetPixel(10, 0, after));
  EXPECT_EQ(pixel.GetRed(), 127);
  EXPECT_EQ(after.GetRed(), 31);
  EXPECT_EQ(target.GetRed(), before.GetRed());
  EXPECT_EQ(picker->GetSwatch()->m_Colour.GetRed(), before.GetRed());
  // The mouse press and the drag made the two changes; the slider added none.
  EXPECT_EQ(changes, 2);
  EXPECT_STREQ(picker->GetLightnessText()->GetTitleText(), "31");
}

TEST_F(Picker, TheRowsPickerOutlivesTheRow) {
  CTinted tinted;
  ClearPropertyHistory();
  CEditorPropertyWindow* w = OpenPropertyWindow(&tinted, &tinted);
  CColorPropertyEditor* row = dynamic_cast<CColorPropertyEditor*>(w->GetRows().at(0));
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row->GetField(0)->GetTitleText(), "10");
  EXPECT_STREQ(row->GetField(2)->GetTitleText(), "30");
  EXPECT_EQ(row->GetField(3), nullptr);
  EXPECT_STREQ(row->GetSpot()->GetTitleText(), "Color Spot");
  EXPECT_EQ(row->GetSpot()->GetWidth(), 22);
  // A value typed in a field is stored.
  row->GetField(1)->SetTitle(DString("200"));
  EXPECT_TRUE(row->OnControlEvent(row->GetField(1), 1));
  EXPECT_EQ(tinted.m_Tint.GetGreen(), 200);

  row->OpenPicker();
  ColorPickerWindow* picker = row->GetPicker();
  ASSERT_NE(picker, nullptr);
  // The picker is a child of the root and not of the property window, which is what lets it
  // outlive the row.
  EXPECT_EQ(picker->GetParent(), &root);
  row->OpenPicker();  // a second click brings the same one forward
  EXPECT_EQ(row->GetPicker(), picker);
  picker->SetHueSaturation(120.0f, 1.0f);
  EXPECT_EQ(tinted.m_Tint.GetGreen(), 255);
  EXPECT_EQ(tinted.m_Tint.GetRed(), 0);
  EXPECT_STREQ(row->GetField(1)->GetTitleText(), "255");

  // The window closes; the picker stays and picks without reaching the row.
  w->Destroy();
  // This deletes the closed window, so `w` and `row` must not be used again until they are
  // reassigned below.
  DeleteClosedPropertyWindows();
  EXPECT_EQ(picker->GetTargetColor(), nullptr);
  picker->SetHueSaturation(0.0f, 1.0f);
  // Hue 0 would have brought green down to 0, so 255 shows that the pick wrote nothing.
  EXPECT_EQ(tinted.m_Tint.GetGreen(), 255);
  picker->Destroy();

  // And the picker closing first is forgotten by the row.
  w = OpenPropertyWindow(&tinted, &tinted);
  row = dynamic_cast<CColorPropertyEditor*>(w->GetRows().at(0));
  row->OpenPicker();
  row->GetPicker()->Destroy();
  EXPECT_EQ(row->GetPicker(), nullptr);
  w->Destroy();
}
