/*
 * Converts the music volume between a fraction and hundredths of a decibel on a straight line, and
 * reads and writes it in the settings file, accepting both forms when reading.
 */
#include "platform/sound/MusicVolumeSetting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/ConfigFile.h"
#include "core/DString.h"

namespace {

constexpr float kRange = 3333.0f;

}  // namespace

int32_t MusicVolumeToHundredths(float fraction) {
  // Written as a negated test so that NaN also gives off.
  if (!(fraction > 0.0f)) return -3333;
  // 0.5 gives -1666.5, which rounds away from zero to -1667.
  return static_cast<int32_t>(std::lround(std::min(fraction, 1.0f) * kRange - kRange));
}

float MusicVolumeFromHundredths(int32_t hundredths) {
  return std::clamp((static_cast<float>(hundredths) + kRange) / kRange, 0.0f, 1.0f);
}

float ReadMusicVolumeSetting(float defaultFraction) {
  DString value;
  GetSettingsFile().ReadString("Music Volume", value);
  const char* text = value.GetText();
  while (*text == ' ' || *text == '\t') ++text;
  char* end = nullptr;
  const double number = std::strtod(text, &end);
  if (end == text || !std::isfinite(number)) return defaultFraction;
  // A whole number below 0 or above 1 is the old form; 0 and 1 read as fractions, as the
  // sliders wrote them.
  if (std::strpbrk(text, ".eE") == nullptr && (number < 0.0 || number > 1.0)) {
    // Clamped before the cast to stay within int32_t: "-1667" reads as about 0.5, and "5" becomes
    // 0, which is full volume.
    const double hundredths = std::clamp(number, -10000.0, 0.0);
    return MusicVolumeFromHundredths(static_cast<int32_t>(hundredths));
  }
  return std::clamp(static_cast<float>(number), 0.0f, 1.0f);
}

void WriteMusicVolumeSetting(float fraction) {
  // NaN is the one value unequal to itself; it is stored as 0.
  GetSettingsFile().WriteFloat("Music Volume",
                               std::clamp(fraction == fraction ? fraction : 0.0f, 0.0f, 1.0f));
}
