/*
 * Builds three rows of label, mute box and slider, fills them from the settings file, and then
 * turns the controls' notifications into volume changes. OnChildNotify() handles presses under
 * code 0 and slider moves under code 1, and passes the new state to the sound device or the music
 * stream as well as to the settings. Master and music positions become offsets from -3333 to 0,
 * while effects become a factor from 0.5 to 1. A mute leaves the slider's position alone, so
 * clearing the box can restore the volume from it.
 */
#include "ui/SoundOptionsWindow.h"

#include <algorithm>

#include "core/ConfigFile.h"
#include "core/LocalizedString.h"
#include "platform/sound/MusicStream.h"
#include "platform/sound/MusicVolumeSetting.h"
#include "platform/sound/SoundDevice.h"
#include "ui/Button.h"
#include "ui/Slider.h"

namespace {

CLocalizedString g_TitleText("Sound Options", "title of the sound options window");
CLocalizedString g_MasterText("Master Volume", "sound options");
CLocalizedString g_MuteText("Mute", "sound options");
CLocalizedString g_EffectsText("Sfx Volume", "sound effects volume");
CLocalizedString g_MusicText("Music Volume", "sound options");
CLocalizedString g_DoneText("DONE", "sound options");

// Every slider runs over 3334 positions, 0 to 3333.
constexpr int32_t kPositions = 3334;
// Besides being the last position it is the shift between positions and offsets: position 3000
// stands for 3000 - 3333 = -333.
constexpr int32_t kTop = 3333;
constexpr float kEffectsFactor = 0.000150015f;  // 1 / 6666

// Position 0 gives 0.5, 1111 about 0.667 and 3333 about 1. The slider alone therefore never
// reaches zero; the mute sends that.
float EffectsScale(int32_t value) { return float(value) * kEffectsFactor + 0.5f; }

}  // namespace

CSoundOptionsWindow::CSoundOptionsWindow(CJWindow* owner) : CJFramedWindow(owner, g_TitleText) {
  CConfigFile& settings = GetSettingsFile();
  // The pointers are taken by reference, so each call creates the controls and fills in the
  // members the rest of the class relies on.
  auto row = [&](const DString& text, CJStaticText*& label, CJCheckBox*& mute, CJSlider*& slider) {
    label = new CJStaticText(this, text);
    AddChild(label, 8, nullptr, kDefaultGap, kDefaultGap, 0);
    mute = new CJCheckBox(this, g_MuteText.GetText(), nullptr);
    AddChild(mute, 14, nullptr, kDefaultGap, kDefaultGap, 0);
    slider = new CJSlider(this, kPositions, 0);
    AddChild(slider, 8, nullptr, kDefaultGap, kDefaultGap, 0);
    // Has to follow AddChild(), which does the first placement; this then lines the slider up with
    // its label.
    slider->MoveToX(label->GetRect().left);
  };
  row(g_MasterText, m_pMasterLabel, m_pMasterMute, m_pMasterSlider);
  row(g_EffectsText, m_pEffectsLabel, m_pEffectsMute, m_pEffectsSlider);
  row(g_MusicText, m_pMusicLabel, m_pMusicMute, m_pMusicSlider);
  m_pDone = new CJButton(this, g_DoneText, nullptr);
  m_pDone->SizeToTitle();
  AddChild(m_pDone, 8, nullptr, kDefaultGap, kDefaultGap, 0);

  const int32_t master = settings.ReadInt("Master Volume", kTop);
  // Clamped because the file can hold any number: -5 becomes 0 and 5000 becomes 3333.
  m_pMasterSlider->SetValue(std::clamp(master, 0, kTop), true);
  m_pMasterMute->SetChecked(settings.ReadInt("Master Mute", 0) != 0);
  // The key must match, letter for letter, the one OnChildNotify() writes.
  const float effects = settings.ReadFloat("SFx Voume", 1.0f);
  // EffectsScale() turned round: 0.75 gives 0.25 * 6666 = 1666.5, which is cut to position 1666.
  const float fromEffects = (effects - 0.5f) * 6666.0f;
  // A NaN is not equal to itself, so this test sends it to 0 before the cast, which has no defined
  // result for it.
  m_pEffectsSlider->SetValue(std::clamp(fromEffects == fromEffects ? int32_t(fromEffects) : 0, 0, kTop),
                             true);
  m_pEffectsMute->SetChecked(settings.ReadInt("SFx Mute", 0) != 0);
  const int32_t music = MusicVolumeToHundredths(ReadMusicVolumeSetting(MusicVolumeFromHundredths(-1112)));
  // Hundredths count down from 0, so -1112 lands on position 2221.
  m_pMusicSlider->SetValue(std::clamp(music + kTop, 0, kTop), true);
  m_pMusicMute->SetChecked(settings.ReadInt("Music Mute", 0) != 0);
  // Comes last because it reads the three boxes set above.
  RefreshEnables();
}

void CSoundOptionsWindow::RefreshEnables() {
  m_pMasterSlider->SetEnabled(!m_pMasterMute->IsChecked());
  m_pEffectsSlider->SetEnabled(!m_pEffectsMute->IsChecked());
  m_pMusicSlider->SetEnabled(!m_pMusicMute->IsChecked());
}

void CSoundOptionsWindow::OnChildNotify(CJWindow* child, int32_t code) {
  CConfigFile& settings = GetSettingsFile();
  CSoundDevice* device = GetSoundDevice();
  if (code == 0) {
    if (child == m_pDone) {
      CloseLater();  // inside the button's own input handling
      return;
    }
    if (child == m_pMasterMute) {
      const bool muted = m_pMasterMute->IsChecked();
      settings.WriteInt("Master Mute", muted ? 1 : 0);
      // While muted, the offset is far below the -3333 that the slider can reach.
      device->SetVolumeOffset(muted ? -10000 : m_pMasterSlider->GetValue() - kTop);
      RefreshEnables();
    } else if (child == m_pEffectsMute) {
      const bool muted = m_pEffectsMute->IsChecked();
      settings.WriteInt("SFx Mute", muted ? 1 : 0);
      device->SetMasterVolumeScale(muted ? 0.0f : EffectsScale(m_pEffectsSlider->GetValue()));
      RefreshEnables();
    } else if (child == m_pMusicMute) {
      const bool muted = m_pMusicMute->IsChecked();
      settings.WriteInt("Music Mute", muted ? 1 : 0);
      GetMusicStream()->SetVolume(muted ? -kTop : m_pMusicSlider->GetValue() - kTop);
      RefreshEnables();
    }
  } else if (code == 1) {
    if (child == m_pMasterSlider) {
      const int32_t value = m_pMasterSlider->GetValue();
      device->SetVolumeOffset(value - kTop);
      settings.WriteInt("Master Volume", value);
      // Moving a slider ends its mute, so the file, the box and the enabled state are changed
      // together to stay in agreement.
      settings.WriteInt("Master Mute", 0);
      m_pMasterMute->SetChecked(false);
      RefreshEnables();
    } else if (child == m_pEffectsSlider) {
      const float scale = EffectsScale(m_pEffectsSlider->GetValue());
      device->SetMasterVolumeScale(scale);
      settings.WriteFloat("SFx Voume", scale);
      settings.WriteInt("SFx Mute", 0);
      m_pEffectsMute->SetChecked(false);
      RefreshEnables();
    } else if (child == m_pMusicSlider) {
      const int32_t volume = m_pMusicSlider->GetValue() - kTop;
      WriteMusicVolumeSetting(MusicVolumeFromHundredths(volume));
      settings.WriteInt("Music Mute", 0);
      m_pMusicMute->SetChecked(false);
      RefreshEnables();
      GetMusicStream()->SetVolume(volume);
      GetMusicStream()->Refresh();
    }
  }
  // Reached for every notification except the Done press, which has already returned.
  CJFramedWindow::OnChildNotify(child, code);
}
