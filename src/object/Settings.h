// Self-registering settings: static objects, each a named option kept as an integer key
// of the program's settings file, that add themselves to one registry when constructed.
// Their controls (a check box, a button, a labelled list box) come with the window
// toolkit; until it exists CreateControl makes none and no control event arrives.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/NamedList.h"

class CJWindow;
class CJControl;

class CSetting {
 public:
  CSetting(const char* name, const char* key, const char* group);
  virtual ~CSetting();
  CSetting(const CSetting&) = delete;
  CSetting& operator=(const CSetting&) = delete;

  virtual void CreateControl(CJWindow* window) = 0;
  virtual void Load() = 0;
  virtual bool HandleControlEvent(CJControl* control, int32_t code) = 0;
  virtual const char* GetName() const { return m_pName; }
  virtual DString GetValueText() const { return DString(); }
  virtual void Next() {}
  virtual void Previous() {}

  const DString& GetGroup() const { return m_Group; }
  const char* GetKey() const { return m_pKey; }

 protected:
  DString m_Group;
  const char* m_pName;
  const char* m_pKey;
};

class CBoolSetting : public CSetting {
 public:
  CBoolSetting(const char* name, const char* key, const char* group, bool defaultValue);
  void CreateControl(CJWindow* window) override;
  void Load() override;
  bool HandleControlEvent(CJControl* control, int32_t code) override;
  DString GetValueText() const override { return m_bValue ? DString("Yes") : DString("No"); }
  void Next() override { Set(!m_bValue); }
  void Previous() override { Set(!m_bValue); }
  virtual void Set(bool value) { m_bValue = value; }
  virtual void Save();
  bool GetValue() const { return m_bValue != 0; }

 private:
  uint8_t m_bValue;
};

class CSettingCommand {
 public:
  virtual ~CSettingCommand() = default;
  virtual void Run() = 0;
};

class CButtonSetting : public CSetting {
 public:
  CButtonSetting(const char* name, const char* group, CSettingCommand* command);
  void CreateControl(CJWindow* window) override;
  void Load() override {}
  bool HandleControlEvent(CJControl* control, int32_t code) override;

 private:
  CSettingCommand* m_pCommand;
};

class CChoiceSetting : public CSetting {
 public:
  // choices: names separated by '|'.
  CChoiceSetting(const char* name, const char* key, const char* group, const char* choices,
                 uint32_t defaultIndex);
  void CreateControl(CJWindow* window) override;
  void Load() override;
  bool HandleControlEvent(CJControl* control, int32_t code) override;
  DString GetValueText() const override;
  void Next() override;
  void Previous() override;
  virtual void Set(uint32_t index);
  virtual void Save();
  uint32_t GetSelectedIndex() const { return m_Selected; }
  const CNamedPointerList& GetChoices() const { return m_Choices; }

 private:
  uint32_t m_Selected;
  CNamedPointerList m_Choices;
};

uint32_t GetSettingCount();
CSetting* GetSettingAt(uint32_t index);
// Loads every registered setting from the settings file.
void LoadAllSettings();

// The one setting the engine registers: "Enable Loading Messages" in "Debug", off.
CBoolSetting& GetEnableLoadingMessagesSetting();
