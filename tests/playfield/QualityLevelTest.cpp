/*
 * Checks how the current quality level is chosen, stored and shown. A test writes level files into
 * a temporary folder, calls Open to point the global list at them, and then reads the current
 * level, which is chosen on first use from the stored setting or else from the processor class.
 * The list, the settings file name and the processor query are global, so the fixture redirects
 * them and puts them back.
 */
#include "playfield/QualityLevel.h"

#include <string>

#include <gtest/gtest.h>

#include "core/ConfigFile.h"
#include "script/ExpressionValue.h"
#include "support/TestSupport.h"

namespace {

// A global, because the query is a plain function pointer and cannot carry a value of its own.
int32_t g_ProcessorClass = 5;
int32_t TestProcessorClass() { return g_ProcessorClass; }

std::string LevelText(const char* name) {
  return std::string("CQualityLevel\r\n{\r\n\tName=") + name + "\r\n\tParticles Filtered=1\r\n}\r\n";
}

class QualityFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_PreviousSettings = GetSettingsFile().GetFileName();
    GetSettingsFile().SetFileName("./Quality.CFG");
    SetQualityProcessorClassQuery(&TestProcessorClass);
  }
  void TearDown() override {
    GetQualityLevelList().RemoveAll();
    GetQualityLevelList().ForgetCurrent();
    GetSettingsFile().SetFileName(m_PreviousSettings.c_str());
    SetQualityProcessorClassQuery(nullptr);
  }
  // To be called after the level files are written. Forgetting the current level makes the next
  // read choose afresh.
  void Open() {
    GetQualityLevelList().RemoveAll();
    GetQualityLevelList().ForgetCurrent();
    GetQualityLevelList().SetSource(nullptr, "Resources", 0);
  }
  DString Setting() {
    // This text remains when the setting is absent, which keeps a missing setting apart from an
    // empty one.
    DString value("(none)");
    GetSettingsFile().ReadString("Quality", value);
    return value;
  }
  static int32_t CurrentByExpression() {
    CExpressionGetCurrentQualityLevelIndex expression;
    CExpressionValue value;
    ScriptExecutionContext context;
    expression.Evaluate(context, value);
    return value.GetInt();
  }

  testsupport::TempDataFolder m_Folder;
  std::string m_PreviousSettings;
};

}  // namespace

TEST_F(QualityFixture, FirstChoiceBySettingThenProcessor) {
  m_Folder.Write("Resources/Default.QualityLevel", LevelText("Best"));
  m_Folder.Write("Resources/Reduced.QualityLevel", LevelText(""));
  Open();
  CQualityLevelList& list = GetQualityLevelList();
  // Levels are found by file name without the extension; the "Name" inside the file is for
  // display.
  const int32_t reduced = list.Find("Reduced"), best = list.Find("Default");
  ASSERT_GE(reduced, 0);
  ASSERT_GE(best, 0);

  // A class 5 processor starts on "Reduced", and choosing writes nothing.
  EXPECT_EQ(CurrentByExpression(), reduced);
  EXPECT_EQ(list.GetCurrentQualityLevel()->m_bParticlesFiltered, 1);
  EXPECT_EQ(Setting(), "(none)");

  // A script's choice is stored by list name and wins the next run on any processor.
  CStatementSetCurrentQualityLevel statement;
  statement.m_QualityLevel = static_cast<uint32_t>(best);
  ScriptExecutionContext context;
  context.m_bContinue = 1;
  statement.Execute(context);
  EXPECT_TRUE(statement.IsDone());
  EXPECT_EQ(Setting(), "Default");
  // Stands for a new run: the choice in memory is gone while the stored setting remains.
  list.ForgetCurrent();
  EXPECT_EQ(CurrentByExpression(), best);
  list.SetCurrentQualityLevel(99);  // past the count: nothing changes
  EXPECT_EQ(list.GetCurrentIndex(), static_cast<uint32_t>(best));

  // A setting that names no level falls back to the first.
  GetSettingsFile().WriteString("Quality", "Gone");
  list.ForgetCurrent();
  EXPECT_EQ(CurrentByExpression(), 0);
  g_ProcessorClass = 7;
  GetSettingsFile().WriteString("Quality", "");
  list.ForgetCurrent();
  EXPECT_EQ(CurrentByExpression(), 0);  // an empty setting names nothing either
  // The variable outlives the test, so the value is put back for the next one.
  g_ProcessorClass = 5;

  // The options list shows "Name", else the list name.
  EXPECT_EQ(list.GetItemDisplayText(best), "Best");
  EXPECT_EQ(list.GetItemDisplayName(reduced), "Reduced");
  // Index 5 is past the two levels, and the answer is an error text instead of a crash.
  EXPECT_EQ(list.GetItemDisplayText(5), "ERROR getting Quality Display String");

  CExpressionGetSpecificQualityLevelIndex specific;
  specific.m_QualityLevel = static_cast<uint32_t>(reduced);
  CExpressionValue value;
  specific.Evaluate(context, value);
  EXPECT_EQ(value.GetInt(), reduced);
}

TEST_F(QualityFixture, AnEmptyListGetsASavedDefault) {
  // The folder exists but holds no file with the level extension, so the list starts out empty.
  m_Folder.Write("Resources/Notes.txt", "not a level");
  Open();
  CQualityLevel* level = GetQualityLevelList().GetCurrentQualityLevel();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->m_Name, "5 - Default");
  EXPECT_EQ(GetQualityLevelList().GetCount(), 1);
  EXPECT_EQ(GetQualityLevelList().GetItemName(0), "Default");
  ASSERT_TRUE(m_Folder.Exists("Resources/Default.QualityLevel"));
  EXPECT_NE(m_Folder.Read("Resources/Default.QualityLevel").find("5 - Default"), std::string::npos);
  // Creating and saving the default level is not a choice by the user, so the setting stays
  // absent.
  EXPECT_EQ(Setting(), "(none)");
}
