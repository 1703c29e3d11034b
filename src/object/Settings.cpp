/*
 * Settings enter a shared registry when constructed and leave it when destroyed, so indices follow
 * construction order and shift when one goes. LoadAllSettings reads the stored values over the
 * defaults. CreateControl builds a control through the installed hooks and remembers it;
 * HandleControlEvent accepts events from that control, then sets and saves the new value or runs
 * the command. Next and Previous change the value without saving it.
 */
#include "object/Settings.h"

#include <vector>

#include "core/ConfigFile.h"
#include "core/Hooks.h"
#include "core/LoadingConsole.h"

namespace {

// Creating the vector on first use makes it ready for static settings in any source file, whatever
// their order of construction. It is never deleted, so their destructors can still reach it at
// exit.
std::vector<CSetting*>& Registry() {
  static std::vector<CSetting*>* settings =
      new std::vector<CSetting*>();  // static settings outlive it otherwise
  return *settings;
}

int32_t ReadSettingInt(const char* key, int32_t defaultValue) {
  const CConfigFile& file = GetSettingsFile();
  return ReadConfigInt(file.GetFileName(), file.GetSection(), key, defaultValue);
}

void WriteSettingInt(const char* key, int32_t value) {
  const CConfigFile& file = GetSettingsFile();
  WriteConfigInt(file.GetFileName(), file.GetSection(), key, value);
}

// A function-local static lets the hooks be installed or queried during static initialization as
// well.
CSettingControlHooks& Hooks() {
  static CSettingControlHooks s_Hooks;
  return s_Hooks;
}

}  // namespace

// The whole set is replaced, so hooks left null in the argument are cleared. The check box hook
// alone decides what is noted as installed.
void SetSettingControlHooks(const CSettingControlHooks& hooks) {
  Hooks() = hooks;
  NoteHookInstalled("SetSettingControlHooks", hooks.m_CheckBox != nullptr);
}

// The group is copied, but name and key are kept as pointers and must outlive the setting. A null
// key means the value is neither loaded nor saved.
CSetting::CSetting(const char* name, const char* key, const char* group)
    : m_Group(group != nullptr ? group : "Default"), m_pName(name != nullptr ? name : ""), m_pKey(key) {
  Registry().push_back(this);
}

CSetting::~CSetting() {
  std::vector<CSetting*>& settings = Registry();
  for (auto it = settings.begin(); it != settings.end(); ++it) {
    // The constructor adds each setting once, so the search can stop here; erase has also made the
    // iterator unusable.
    if (*it == this) {
      settings.erase(it);
      break;
    }
  }
}

CBoolSetting::CBoolSetting(const char* name, const char* key, const char* group, bool defaultValue)
    : CSetting(name, key, group), m_bValue(defaultValue ? 1 : 0) {}

// A second call replaces the remembered control, and events from the earlier one are then ignored.
void CBoolSetting::CreateControl(CJWindow* window) {
  if (!Hooks().m_CheckBox) RequireHook("SetSettingControlHooks");
  m_pControl = Hooks().m_CheckBox(window, m_pName, m_bValue != 0);
}

void CBoolSetting::Load() {
  // The current value serves as the default, so a missing key changes nothing. Any nonzero number
  // loads as true: a stored 2 would be saved back as 1.
  if (m_pKey != nullptr) m_bValue = ReadSettingInt(m_pKey, m_bValue) != 0;
}

bool CBoolSetting::HandleControlEvent(CJWindow* control, int32_t code) {
  // The null test matters because m_pControl is null until a control is made, and two nulls would
  // match.
  if (code != 0 || control == nullptr || control != m_pControl || !Hooks().m_IsChecked) return false;
  Set(Hooks().m_IsChecked(control));
  Save();
  return true;
}

void CBoolSetting::Save() {
  if (m_pKey != nullptr) WriteSettingInt(m_pKey, m_bValue ? 1 : 0);
}

// The command is not deleted here, so its owner must keep it alive as long as the button can be
// used.
CButtonSetting::CButtonSetting(const char* name, const char* group, CSettingCommand* command)
    : CSetting(name, nullptr, group), m_pCommand(command) {}

void CButtonSetting::CreateControl(CJWindow* window) {
  if (!Hooks().m_Button) RequireHook("SetSettingControlHooks");
  m_pControl = Hooks().m_Button(window, m_pName);
}

bool CButtonSetting::HandleControlEvent(CJWindow* control, int32_t code) {
  if (code != 0 || control != m_pControl || m_pCommand == nullptr) return false;
  m_pCommand->Run();
  return true;
}

CChoiceSetting::CChoiceSetting(const char* name, const char* key, const char* group, const char* choices,
                               uint32_t defaultIndex)
    : CSetting(name, key, group), m_Selected(defaultIndex) {
  DString all(choices != nullptr ? choices : "");
  // Each pass cuts off the text before the first bar. "A||B" gives A, an empty name and B, with
  // the values 0, 1 and 2; empty text gives no choices.
  while (all.IsNotEmpty()) {
    DString first, rest;
    int32_t bar = all.FindChar('|');
    if (bar < 0) {
      first = all;
    } else {
      first = all.Left(static_cast<uint32_t>(bar));
      rest = all.MidFrom(static_cast<uint32_t>(bar) + 1);
    }
    m_Choices.AddNamedItem(first, m_Choices.GetCount());
    all = rest;
  }
}

void CChoiceSetting::CreateControl(CJWindow* window) {
  if (!Hooks().m_Choice) RequireHook("SetSettingControlHooks");
  m_pControl = Hooks().m_Choice(window, m_pName, m_Choices, m_Selected);
}

// The number is not checked against the choices, so m_Selected can lie past the end; a stored -1
// becomes 4294967295. The methods below allow for that.
void CChoiceSetting::Load() {
  if (m_pKey != nullptr)
    m_Selected = static_cast<uint32_t>(ReadSettingInt(m_pKey, static_cast<int32_t>(m_Selected)));
}

bool CChoiceSetting::HandleControlEvent(CJWindow* control, int32_t code) {
  if (code != 1 || control == nullptr || control != m_pControl || !Hooks().m_SelectedIndex) return false;
  const int32_t index = Hooks().m_SelectedIndex(control);
  // With nothing selected in the list box, the old choice stays and nothing is saved.
  if (index < 0) return false;
  Set(static_cast<uint32_t>(index));
  Save();
  return true;
}

DString CChoiceSetting::GetValueText() const {
  if (m_Selected >= static_cast<uint32_t>(m_Choices.GetCount())) return DString();
  return m_Choices.GetItemName(static_cast<int32_t>(m_Selected));
}

void CChoiceSetting::Next() {
  uint32_t count = static_cast<uint32_t>(m_Choices.GetCount());
  if (count == 0) return;
  // With three choices, 2 wraps to 0 and an out-of-range 7 also goes to 0. For 4294967295 the
  // addition itself overflows to 0.
  Set(m_Selected + 1 >= count ? 0 : m_Selected + 1);
}

void CChoiceSetting::Previous() {
  uint32_t count = static_cast<uint32_t>(m_Choices.GetCount());
  if (count == 0) return;
  // With three choices, 0 and an out-of-range 7 both go to 2; so does 3, by plain subtraction.
  Set(m_Selected == 0 || m_Selected > count ? count - 1 : m_Selected - 1);
}

void CChoiceSetting::Set(uint32_t index) { m_Selected = index; }

void CChoiceSetting::Save() {
  if (m_pKey != nullptr) WriteSettingInt(m_pKey, static_cast<int32_t>(m_Selected));
}

uint32_t GetSettingCount() { return static_cast<uint32_t>(Registry().size()); }

CSetting* GetSettingAt(uint32_t index) { return index < Registry().size() ? Registry()[index] : nullptr; }

void LoadAllSettings() {
  for (CSetting* setting : Registry()) setting->Load();
  // Loading only changes the setting's own value, so it is passed on to the loading console here,
  // after the loop.
  SetLoadingMessagesSetting(GetEnableLoadingMessagesSetting().GetValue());
}

// The static is built on the first call, and the constant below makes that call during static
// initialization, which puts the setting in the registry even if nobody else asks for it.
CBoolSetting& GetEnableLoadingMessagesSetting() {
  static CBoolSetting setting("Enable Loading Messages", "Enable Loading Messages", "Debug", false);
  return setting;
}

namespace {
// Registered before the program proper runs, like every setting.
const bool g_Registered = (GetEnableLoadingMessagesSetting(), true);
}  // namespace
