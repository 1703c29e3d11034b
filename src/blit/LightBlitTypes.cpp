#include "blit/LightBlitTypes.h"

#include "blit/BlitDispatch.h"
#include "blit/LightBlend.h"
#include "blit/NormalBlitType.h"
#include "blit/RunLength.h"
#include "core/CpuInfo.h"

CAmplifyLightBlitType::CAmplifyLightBlitType() {
  BuildAmplifyTables();
  FillLightSpanSets();
  AddKernel(8, 0, 8, 0, LightTableBlend8);
  AddKernel(16, 0, 16, 0, GetCpuInfo().HasMMX() ? LightLevelBlend565 : NormalBlit16To16);
  AddKernel(24, 0, 24, 0, TransparentBlit24To24);
  AddKernel(32, 0, 24, 0, TransparentBlit32To24);
  AddKernel(32, 0, 32, 0, NormalBlit32To32);
  AddKernel(8, 2, 8, 0, LightPlaneBlend8);
  AddKernel(16, 4, 16, 0, GetCpuInfo().HasMMX() ? AmplifyPlaneBlend565Mmx : AmplifyPlaneBlend565);
  AddKernel(24, 4, 24, 0, RunLengthBlit24To24);
}

CAmplifyLightBlitType::~CAmplifyLightBlitType() = default;

CBlackBiasBlitType::CBlackBiasBlitType() {
  FillLightSpanSets();
  AddKernel(8, 0, 8, 0, LightTableBlend8);
  AddKernel(16, 0, 16, 0, GetCpuInfo().HasMMX() ? LightLevelBlend565 : NormalBlit16To16);
  AddKernel(32, 0, 16, 0, TransparentBlit32To16);
  AddKernel(24, 0, 24, 0, TransparentBlit24To24);
  AddKernel(32, 0, 24, 0, TransparentBlit32To24);
  AddKernel(32, 0, 32, 0, NormalBlit32To32);
  AddKernel(8, 2, 8, 0, LightPlaneBlend8);
  AddKernel(16, 4, 16, 0, GetCpuInfo().HasMMX() ? RunLengthBlit16To16Mmx : RunLengthBlit16To16);
  AddKernel(24, 4, 24, 0, RunLengthBlit24To24);
}

CBlackBiasBlitType::~CBlackBiasBlitType() = default;

CAmplifyLightBlitType* GetAmplifyLightBlitType() {
  static CAmplifyLightBlitType amplify;
  return &amplify;
}

CBlackBiasBlitType* GetBlackBiasBlitType() {
  static CBlackBiasBlitType blackBias;
  return &blackBias;
}

CBlackBiasBlitType* GetTestLightBlitType() {
  static CBlackBiasBlitType testLight;
  return &testLight;
}
