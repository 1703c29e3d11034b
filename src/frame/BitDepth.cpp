#include "frame/BitDepth.h"

#include "frame/Frame.h"

CBitDepthStep::CBitDepthStep(bool dither, int32_t targetDepth)
    : CFrameProcessStep(kFrameStepBitDepth), m_Depth(targetDepth), m_bDither(dither) {}

CFrameProcessStep* CBitDepthStep::Clone() const { return new CBitDepthStep(m_bDither, m_Depth); }

bool CBitDepthStep::Apply(CFrame*, const CRect&) { return true; }
