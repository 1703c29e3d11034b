// The sound options: master, effects and music volume, each with a mute box. Every change is
// written to the settings file at once and reaches the sound device or the music player.
#pragma once

#include "ui/FramedWindow.h"

class CJButton;
class CJCheckBox;
class CJSlider;
class CJStaticText;

class CSoundOptionsWindow : public CJFramedWindow {
 public:
  explicit CSoundOptionsWindow(CJWindow* owner);

  void OnChildNotify(CJWindow* child, int32_t code) override;
  void RefreshEnables();

  CJSlider* GetMasterSlider() const { return m_pMasterSlider; }
  CJSlider* GetEffectsSlider() const { return m_pEffectsSlider; }
  CJSlider* GetMusicSlider() const { return m_pMusicSlider; }
  CJCheckBox* GetMasterMute() const { return m_pMasterMute; }
  CJCheckBox* GetEffectsMute() const { return m_pEffectsMute; }
  CJCheckBox* GetMusicMute() const { return m_pMusicMute; }
  CJButton* GetDoneButton() const { return m_pDone; }

 private:
  CJStaticText* m_pMasterLabel = nullptr;
  CJCheckBox* m_pMasterMute = nullptr;
  CJSlider* m_pMasterSlider = nullptr;
  CJStaticText* m_pEffectsLabel = nullptr;
  CJCheckBox* m_pEffectsMute = nullptr;
  CJSlider* m_pEffectsSlider = nullptr;
  CJStaticText* m_pMusicLabel = nullptr;
  CJCheckBox* m_pMusicMute = nullptr;
  CJSlider* m_pMusicSlider = nullptr;
  CJButton* m_pDone = nullptr;
};
