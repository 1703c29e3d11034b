/*
 * Drives the controls that settings make for themselves and checks that a change reaches the
 * setting and the configuration file at once, with no separate save. The settings come first, then
 * a window opened on their group; the controls are fetched through GetControl and worked as a user
 * would work them. Results are read back from the setting, from the file and from the command's
 * run count.
 */
#include "ui/SettingControls.h"

#include <gtest/gtest.h>

#include "TestFont.h"
#include "core/ConfigFile.h"
#include "object/Settings.h"
#include "support/TestSupport.h"
#include "ui/Button.h"
#include "ui/ListBox.h"

namespace {

struct CountingCommand : CSettingCommand {
  void Run() override { ++m_Runs; }
  int m_Runs = 0;
};

}  // namespace

TEST(SettingControls, ControlsSaveAtOnceAndRunCommands) {
  testsupport::TempDataFolder folder;
  CTestFont font;
  CJWindow::SetDefaultFont(&font);
  GetSettingsFile().SetFileName(".\\Config.INI");
  CBoolSetting grid("Show Grid", "Show Grid", "Test Group", false);
  CChoiceSetting quality("Quality", "Quality", "Test Group", "Low|Medium|High", 1);
  CountingCommand command;
  CButtonSetting reset("Reset", "Test Group", &command);
  {
    // The group name differs in case from the settings' "Test Group", so the match has to ignore
    // case. The inner scope destroys the window before the default font is cleared.
    CJSettingsWindow window(nullptr, DString("test group"));
    auto* box = dynamic_cast<CJCheckBox*>(grid.GetControl());
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->GetTitleText(), "Show Grid");
    EXPECT_FALSE(box->IsChecked());
    box->Press();  // the check box's notice reaches the setting, which saves at once
    EXPECT_TRUE(grid.GetValue());
    // The fallback 9 is a value neither state writes, so a missing key fails the check.
    EXPECT_EQ(ReadConfigInt(".\\Config.INI", "Options", "Show Grid", 9), 1);

    auto* list = dynamic_cast<CJListBox*>(quality.GetControl());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetSelectedId(), 1);
    EXPECT_NE(window.FindChildByTitle("Quality"), nullptr);
    list->SelectItemById(2, false);
    EXPECT_EQ(quality.GetSelectedIndex(), 2u);
    EXPECT_EQ(ReadConfigInt(".\\Config.INI", "Options", "Quality", 9), 2);

    auto* button = dynamic_cast<CJButton*>(reset.GetControl());
    ASSERT_NE(button, nullptr);
    button->Press();
    EXPECT_EQ(command.m_Runs, 1);
    EXPECT_FALSE(grid.HandleControlEvent(button, 0));  // another setting's control
  }
  CJWindow::SetDefaultFont(nullptr);
}
