// Screen brightness: when the screen frame copies pixels with "Normal", it may substitute one of
// these blit types to show the game brighter or darker, or to convert 5-6-5 to a 5-5-5 screen.
// Every kernel overwrites the destination with the converted pixel; only the run-length kernel
// blends. The 16-bit kernels read the class's amounts a5 = L >> 3 and a6 = L >> 2 of its last
// level; the byte kernels read their factor from BlitTint, which SetBrightnessLevel sets to
// (L, L, L, 255) when brightening and (255 - L, 255 - L, 255 - L, 255) when darkening.
#pragma once

#include <cstdint>

#include "blit/BlitType.h"

// A blit type with a brightness level 0..255 (out-of-range levels are clamped).
class CBrightnessBlitType : public CBlitType {
 public:
  ~CBrightnessBlitType() override;
  virtual void SetBrightnessLevel(int32_t level) = 0;
  int32_t GetBrightnessLevel() const { return m_Level; }

 protected:
  int32_t m_Level = 0;
};

class CBrightenBlitType : public CBrightnessBlitType {
 public:
  CBrightenBlitType();
  ~CBrightenBlitType() override;
  void SetBrightnessLevel(int32_t level) override;
};

class CDarkenBlitType : public CBrightnessBlitType {
 public:
  CDarkenBlitType();
  ~CDarkenBlitType() override;
  void SetBrightnessLevel(int32_t level) override;
};

class CConvert555BlitType : public CBlitType {
 public:
  CConvert555BlitType();
  ~CConvert555BlitType() override;
};

class CBrighten555BlitType : public CBrightnessBlitType {
 public:
  CBrighten555BlitType();
  ~CBrighten555BlitType() override;
  void SetBrightnessLevel(int32_t level) override;
};

class CDarken555BlitType : public CBrightnessBlitType {
 public:
  CDarken555BlitType();
  ~CDarken555BlitType() override;
  void SetBrightnessLevel(int32_t level) override;
};

CBrightenBlitType* GetBrightenBlitType();
CDarkenBlitType* GetDarkenBlitType();
CConvert555BlitType* GetConvert555BlitType();
CBrighten555BlitType* GetBrighten555BlitType();
CDarken555BlitType* GetDarken555BlitType();

// The screen frame's substitution for "Normal", as a pure rule. factor is the screen's
// effective level (fade level times brightness); level = (factor - 1) * 128 truncated, or
// (factor - 1) * 255 truncated when that is negative. A 16-bit 5-6-5 screen brightens from 4 and
// darkens from -4; every other screen needs 8 and -8: a 5-5-5 screen converts through the 5-5-5
// types, a 24- or 32-bit screen uses the brighten and darken types (the ones with kernels for its
// depth), and an 8-bit screen keeps "Normal" (its brightness lives in its palette).
enum class ScreenBlitKind { Normal, Brighten, Darken, Convert555, Brighten555, Darken555 };
struct ScreenBlitChoice {
  ScreenBlitKind kind;
  int32_t level;  // for SetBrightnessLevel, 0 when the kind has none
};
int32_t ScreenBrightnessLevel(float factor);
ScreenBlitChoice ChooseScreenBlit(float factor, uint32_t bitsPerPixel, bool is565);
// The blit type of a choice for a blit with requested: other blit types than "Normal" pass
// through unchanged; a levelled type gets its level set.
CBlitType* ApplyScreenBlitChoice(const ScreenBlitChoice& choice, CBlitType* requested);

// Per-pixel rules, exposed for the screen's own conversions.
uint32_t BrightenPixel565(uint32_t pixel, uint32_t a5, uint32_t a6);
uint32_t DarkenPixel565(uint32_t pixel, uint32_t a5, uint32_t a6);
// Red and the upper five bits of green move down one bit; the lowest green bit is dropped.
uint32_t ConvertPixel555(uint32_t pixel);
