// The light blit types: "Blend Amplify Light" (CAmplifyLightBlitType) and "Blend Black Bias" /
// "Blend Test Light" (two CBlackBiasBlitType objects that behave alike). Each class fixes which
// kernel draws each pair; the kernels of their own are in LightBlend.h, the others are shared
// with "Normal" and "Transparent Mask". Pairs not listed in a constructor draw nothing.
#pragma once

#include "blit/BlitType.h"

class CAmplifyLightBlitType : public CBlitType {
 public:
  CAmplifyLightBlitType();
  ~CAmplifyLightBlitType() override;
};

class CBlackBiasBlitType : public CBlitType {
 public:
  CBlackBiasBlitType();
  ~CBlackBiasBlitType() override;
};

// The global objects, built on first use.
CAmplifyLightBlitType* GetAmplifyLightBlitType();
CBlackBiasBlitType* GetBlackBiasBlitType();
CBlackBiasBlitType* GetTestLightBlitType();
