// Registered classes and lists shared by the resource-list and resource-reference tests.
// Files live under "Data" in the test's temporary folder; every fixture file is written by
// the test itself.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/DString.h"
#include "core/FileOpen.h"
#include "core/ZipFileSystem.h"
#include "object/ClassInfo.h"
#include "object/Object.h"
#include "object/ResourceList.h"
#include "support/TestSupport.h"

namespace reslist_test {

class CResItem : public CObject {
  DECLARE_CLASS_INFO(CResItem, CObject)
 public:
  CResItem() { ConstructOwnProperties(); }
  ~CResItem() override { DestructOwnProperties(); }
  static void RegisterProperties(ClassInfo* info);
  void AfterRead(CObjectSlot* slot) override;

  int32_t m_Value = 0;
};

class CResOther : public CObject {
  DECLARE_CLASS_INFO(CResOther, CObject)
 public:
  CResOther() { ConstructOwnProperties(); }
  ~CResOther() override { DestructOwnProperties(); }
  static void RegisterProperties(ClassInfo* info);

  int32_t m_Value = 0;
};

// Resource references into NamedItems(): "Sounds/Start Sound" (default "Beta"), "Plain" (no
// default), "Fallback" (default "Gamma", falls back to it) and "Loose" (no default, falls back).
class CResHolder : public CObject {
  DECLARE_CLASS_INFO(CResHolder, CObject)
 public:
  CResHolder() { ConstructOwnProperties(); }
  ~CResHolder() override { DestructOwnProperties(); }
  static void RegisterProperties(ClassInfo* info);

  int32_t m_Start = 0;
  int32_t m_Plain = 0;
  int32_t m_Fallback = 0;
  int32_t m_Loose = 0;
};

// Registered as "Test Items" over the folder "Resources"; tests point it where they need.
CResourceList<CResItem>& NamedItems();

// The text form of an item.
std::string ItemText(int32_t value, const char* className = "CResItem");

// A temporary folder whose data folder is "Data", with no archives mounted.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CloseArchives();
    SetDataFolder("Data");
  }
  void TearDown() override {
    NamedItems().RemoveAll();
    SetDataFolder(".");
  }
  void WriteData(const std::string& name, const std::string& bytes) { m_Folder.Write("Data/" + name, bytes); }
  bool DataExists(const std::string& name) const { return m_Folder.Exists("Data/" + name); }
  std::string ReadData(const std::string& name) const { return m_Folder.Read("Data/" + name); }

  testsupport::TempDataFolder m_Folder;
};

}  // namespace reslist_test
