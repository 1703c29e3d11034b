/*
 * Binds pairs of source and destination formats to kernels for the light blit types. Both
 * constructors fill the tables and span sets their own kernels read before they register the list,
 * so a registered kernel finds them ready. The getters return function-local statics, which live
 * until the program ends.
 */
#include "blit/LightBlitTypes.h"

#include "blit/BlitDispatch.h"
#include "blit/LightBlend.h"
#include "blit/NormalBlitType.h"
#include "blit/RunLength.h"

namespace {

constexpr KernelRegistration kAmplifyKernels[] = {
    {8, 0, 8, 0, LightTableBlend8, nullptr},
    {16, 0, 16, 0, NormalBlit16To16, LightLevelBlend565},
    {24, 0, 24, 0, TransparentBlit24To24, nullptr},
    {32, 0, 24, 0, TransparentBlit32To24, nullptr},
    {32, 0, 32, 0, NormalBlit32To32, nullptr},
    {8, 2, 8, 0, LightPlaneBlend8, nullptr},
    {16, 4, 16, 0, AmplifyPlaneBlend565, AmplifyPlaneBlend565Mmx},
    {24, 4, 24, 0, RunLengthBlit24To24, nullptr},
};

// Differs from the amplify list in two places: it adds 32 to 16 bits, and 16-bit translucent
// run-length sources use the shared run-length kernels, so this type needs no amplify tables.
constexpr KernelRegistration kBlackBiasKernels[] = {
    {8, 0, 8, 0, LightTableBlend8, nullptr},
    {16, 0, 16, 0, NormalBlit16To16, LightLevelBlend565},
    {32, 0, 16, 0, TransparentBlit32To16, nullptr},
    {24, 0, 24, 0, TransparentBlit24To24, nullptr},
    {32, 0, 24, 0, TransparentBlit32To24, nullptr},
    {32, 0, 32, 0, NormalBlit32To32, nullptr},
    {8, 2, 8, 0, LightPlaneBlend8, nullptr},
    {16, 4, 16, 0, RunLengthBlit16To16, RunLengthBlit16To16Mmx},
    {24, 4, 24, 0, RunLengthBlit24To24, nullptr},
};

}  // namespace

CAmplifyLightBlitType::CAmplifyLightBlitType() {
  BuildAmplifyTables();
  FillLightSpanSets();
  AddKernels(kAmplifyKernels);
}

CAmplifyLightBlitType::~CAmplifyLightBlitType() = default;

CBlackBiasBlitType::CBlackBiasBlitType() {
  FillLightSpanSets();
  AddKernels(kBlackBiasKernels);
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

// A second object of the same class, so state kept in one does not reach the other.
CBlackBiasBlitType* GetTestLightBlitType() {
  static CBlackBiasBlitType testLight;
  return &testLight;
}
