// Self-registering settings: static objects, each a named option kept as an integer key
// of the program's settings file, that add themselves to one registry when constructed.
// Their controls (a check box, a button, a labelled list box) are made by the window
// toolkit through the control hooks; until those are installed CreateControl makes none.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/NamedList.h"

class CJWindow;

// What the toolkit makes for a setting, each added to the window; and what it reads back.
struct CSettingControlHooks {
  CJWindow* (*m_CheckBox)(CJWindow* window, const char* title, bool checked) = nullptr;
  CJWindow* (*m_Button)(CJWindow* window, const char* title) = nullptr;
  // A label with the name and a list box of the choices; answers the list box.
  CJWindow* (*m_Choice)(CJWindow* window, const char* title, const CNamedPointerList& choices,
                        uint32_t selected) = nullptr;
  bool (*m_IsChecked)(CJWindow* control) = nullptr;
  int32_t (*m_SelectedIndex)(CJWindow* control) = nullptr;  // -1 for none
};
void SetSettingControlHooks(const CSettingControlHooks& hooks);

class CSetting {
 public:
  CSetting(const char* name, const char* key, const char* group);
  virtual ~CSetting();
  CSetting(const CSetting&) = delete;
  CSetting& operator=(const CSetting&) = delete;

  virtual void CreateControl(CJWindow* window) = 0;
  virtual void Load() = 0;
  virtual bool HandleControlEvent(CJWindow* control, int32_t code) = 0;
  virtual const char* GetName() const { return m_pName; }
  virtual DString GetValueText() const { return DString(); }
  virtual void Next() {}
  virtual void Previous() {}

  const DString& GetGroup() const { return m_Group; }
  const char* GetKey() const { return m_pKey; }
  CJWindow* GetControl() const { return m_pControl; }

 protected:
  DString m_Group;
  const char* m_pName;
  const char* m_pKey;
  CJWindow* m_pControl = nullptr;  // the last control made; owned by its window
};

class CBoolSetting : public CSetting {
 public:
  CBoolSetting(const char* name, const char* key, const char* group, bool defaultValue);
  void CreateControl(CJWindow* window) override;
  void Load() override;
  bool HandleControlEvent(CJWindow* control, int32_t code) override;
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
  bool HandleControlEvent(CJWindow* control, int32_t code) override;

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
  bool HandleControlEvent(CJWindow* control, int32_t code) override;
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
