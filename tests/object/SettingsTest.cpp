/*
 * Takes settings through registration, loading, stepping and saving against a Config.INI in a
 * temporary folder. A setting joins a shared list when it is constructed and leaves it when
 * destroyed, so the inner block bounds the lifetimes that the counts around it measure.
 */
#include "object/Settings.h"

#include <gtest/gtest.h>

#include "core/ConfigFile.h"
#include "support/TestSupport.h"

namespace {

struct CountingCommand : CSettingCommand {
  void Run() override { ++m_Runs; }
  int m_Runs = 0;
};

TEST(Settings, SettingsRegisterLoadTheirDefaultsAndSave) {
  testsupport::TempDataFolder folder;
  GetSettingsFile().SetFileName(".\\Config.INI");
  // Other settings may already be registered, so later checks are relative to this count.
  uint32_t before = GetSettingCount();
  {
    CBoolSetting flag("Show Grid", "Show Grid", nullptr, true);
    CChoiceSetting mode("Mode", "Mode", "Display", "Low|Medium|High", 2);
    CountingCommand command;
    CButtonSetting button("Reset", "Display", &command);
    EXPECT_EQ(GetSettingCount(), before + 3);
    EXPECT_EQ(GetSettingAt(before), &flag);
    EXPECT_EQ(flag.GetGroup(), "Default");

    flag.Load();  // the key is absent: the default stays
    EXPECT_TRUE(flag.GetValue());
    EXPECT_EQ(flag.GetValueText(), "Yes");
    flag.Next();
    flag.Save();
    // Next turned true into false; the fallback 9 would show up if Save had written no key.
    EXPECT_EQ(ReadConfigInt(".\\Config.INI", "Options", "Show Grid", 9), 0);

    EXPECT_EQ(mode.GetValueText(), "High");
    mode.Next();  // wraps to the first choice
    EXPECT_EQ(mode.GetSelectedIndex(), 0u);
    mode.Previous();
    EXPECT_EQ(mode.GetSelectedIndex(), 2u);
    // Going back from 2 selects 1. The second setting starts at 0, so its Medium can only come
    // from the file.
    mode.Previous();
    mode.Save();
    CChoiceSetting again("Mode", "Mode", "Display", "Low|Medium|High", 0);
    again.Load();
    EXPECT_EQ(again.GetValueText(), "Medium");

    EXPECT_TRUE(button.HandleControlEvent(nullptr, 0));
    EXPECT_FALSE(button.HandleControlEvent(nullptr, 1));
    EXPECT_EQ(command.m_Runs, 1);
  }
  EXPECT_EQ(GetSettingCount(), before);
  EXPECT_STREQ(GetEnableLoadingMessagesSetting().GetName(), "Enable Loading Messages");
  EXPECT_EQ(GetEnableLoadingMessagesSetting().GetGroup(), "Debug");
  EXPECT_FALSE(GetEnableLoadingMessagesSetting().GetValue());
}

}  // namespace
