// Kernels of the light blit types that no other blit type shares: 8-bit blends through a
// 256 x 256 table (plain and five-level run-length sources), the amplify blend of 16-bit
// translucent run-length sources, and the four-pixel level blend of plain 16-bit sources.
//
// An 8-bit blend table is the blit type's palette data read as 65,536 bytes, entry [i][j] at
// i * 256 + j; a palette without that many bytes has no table and its 8-bit pairs draw nothing.
#pragma once

#include <cstdint>

#include "blit/BlitType.h"
#include "blit/SpanKernels.h"

// The table the 8-bit light spans read while an 8-bit light kernel draws; null otherwise.
extern const uint8_t* CurrentLightTable;

// Indexed d * 32 + s for 5-bit channels: min(31, round(d + d * s / 31)) shifted into place
// (<< 11, << 6, << 0). Built by the amplify blit type's constructor.
extern uint16_t AmplifyRed565[1024];
extern uint16_t AmplifyGreen565[1024];
extern uint16_t AmplifyBlue565[1024];
void BuildAmplifyTables();

// Byte offsets into the blend table by source index for the run-length plane slots 1 to 4.
// Nothing fills them: while a slot's table is null its planes draw nothing. A table that is
// set keeps every offset at or below 65,280, so offset + 255 stays inside the blend table.
extern const uint32_t* LightOffsetTables[4];

// Span sets of the light kernels. Slot 0: d = T[s * 256 + d]; slots 1 to 4: d = T[d + Ok[s]];
// amplify: d = AmplifyLight565(d, s); white: d = 0xFFFF.
extern SpanKernelSet LightTable8Spans;
extern SpanKernelSet LightOffset8Spans[4];
extern SpanKernelSet Amplify565Spans;
extern SpanKernelSet White565Spans;
void FillLightSpanSets();

// Red and blue scaled by the source channel, green by the upper five bits of each green (the
// result's lowest green bit is 0). A destination channel of 0 stays 0; a full source doubles it.
uint32_t AmplifyLight565(uint32_t dest, uint32_t source);

// The LightTable8 literal operation with an explicit table.
void TableBlend8(uint8_t* dest, const uint8_t* source, int32_t count, const uint8_t* table);

void LightTableBlend8(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void LightPlaneBlend8(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void AmplifyPlaneBlend565Mmx(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
void AmplifyPlaneBlend565(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
// Registered only on processors with MMX; groups of four through Blend565x4Const at the level.
void LightLevelBlend565(CFrameInterface*, const CRect&, CFrameInterface*, const CRect&, CBlitType*);
