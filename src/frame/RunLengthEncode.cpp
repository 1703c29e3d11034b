#include "frame/RunLengthEncode.h"

#include "frame/Frame.h"

CRunLengthEncodeStep::CRunLengthEncodeStep(int32_t mode) : CFrameProcessStep(kFrameStepRunLength), m_Mode(mode) {}

CFrameProcessStep* CRunLengthEncodeStep::Clone() const { return new CRunLengthEncodeStep(m_Mode); }

bool CRunLengthEncodeStep::Apply(CFrame*, const CRect&) { return true; }
