// The setting "Music Volume" is a fraction of the full music volume (0 silent, 1 full), which
// the game's sliders and start-up use. Older settings files may hold it as a whole number of
// hundredths of a decibel (-3333 off, 0 full), as the toolkit's sound options once wrote it:
// a whole number below 0 reads as the same volume.
#pragma once

#include <cstdint>

// The stored fraction, within 0 to 1; the default when the setting is missing or unreadable.
float ReadMusicVolumeSetting(float defaultFraction);
void WriteMusicVolumeSetting(float fraction);

// Between the fraction and the music stream's hundredths of a decibel (-3333 to 0).
int32_t MusicVolumeToHundredths(float fraction);
float MusicVolumeFromHundredths(int32_t hundredths);
