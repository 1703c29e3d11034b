/*
 * Runs a grid of falling drops over a private water copy of A and writes the blend of water and B
 * into the target. Begin has to come first: it sizes the grid from A and the sheet count and fills
 * the water. Update changes only the velocities and adds up the time; Draw moves the drops by that
 * time, so IsFinished, which looks at positions, makes progress only through Draw. Draw writes
 * only the rows a drop crosses and never paints A, so the target has to show A at the start and
 * keep its pixels between draws.
 */
#include "playfield/ABWaterfallTransition.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "object/EmbeddedObjectProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "playfield/ABTransitionPixels.h"

namespace {
int32_t Clamp255(int32_t value) { return std::clamp(value, 0, 255); }
}  // namespace

// Works in 256ths; adding 255 before the division rounds positive amounts up. That way even a load
// of 1 decays to 0 instead of lingering whenever m_DecayAlpha is above 0.
void CWaterfallFunc::Exchange(uint8_t* water, uint8_t* carried, uint32_t& weight, int32_t share) const {
  const int64_t waterAlpha = water[3], carriedAlpha = carried[3];
  if (waterAlpha == 0 && carriedAlpha == 0) return;
  const int64_t w = weight;
  // The drop picks up load in proportion to the water's alpha and loses part of what it had. With
  // the defaults, an empty drop on water of alpha 255 takes 128; on the next such pixel it keeps
  // 112 and takes 128, which makes 240.
  const int64_t take = (m_TakeAlpha * waterAlpha + 255) / 256;
  const int64_t keep = w - (m_DecayAlpha * w + 255) / 256;
  const int64_t total = take + keep;
  // At the default of 255 any load above 0 reaches the cap, so only an empty drop leaves nothing
  // behind.
  const int64_t leave = std::min<int64_t>(m_LeaveAlpha * w, 255);
  const int64_t mix = (carriedAlpha * leave + 255) / 256;
  // The water is overwritten before the drop is mixed, and the drop must take up the colour the
  // water had before.
  const uint8_t oldWater[4] = {water[0], water[1], water[2], water[3]};
  for (int i = 0; i < 3; ++i)
    water[i] = static_cast<uint8_t>(
        Clamp255(static_cast<int32_t>(oldWater[i] + ((carried[i] - oldWater[i]) * mix + 255) / 256)));
  const int64_t newAlpha = waterAlpha + ((carriedAlpha - waterAlpha) * leave + 255) / 256;
  // Average weighted by load, alpha included: a drop of 100 with keep 112 meeting water of 200
  // with take 128 becomes 153. A total of 0 would divide by zero, so the drop then keeps its
  // colour.
  if (total > 0)
    for (int i = 0; i < 4; ++i)
      carried[i] = static_cast<uint8_t>(
          Clamp255(static_cast<int32_t>((carried[i] * keep + oldWater[i] * take) / total)));
  weight = static_cast<uint32_t>(std::min<int64_t>(total, UINT32_MAX));
  // The drain comes after the exchange: at share 12, an alpha of 255 falls to 243.
  water[3] = static_cast<uint8_t>(
      Clamp255(static_cast<int32_t>(std::max<int64_t>(0, newAlpha - (newAlpha * share + 255) / 256))));
}

void CWaterfallFunc::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CIntProperty("Take Alpha", PROPERTY_OFFSET(CWaterfallFunc, m_TakeAlpha),
                                     sizeof(int32_t), 0, kPropertyShown, 128, nullptr, 0, 255));
  info->AddProperty(new CIntProperty("Decay Alpha", PROPERTY_OFFSET(CWaterfallFunc, m_DecayAlpha),
                                     sizeof(int32_t), 0, kPropertyShown, 32, nullptr, 0, 255));
  info->AddProperty(new CIntProperty("Leave Alpha", PROPERTY_OFFSET(CWaterfallFunc, m_LeaveAlpha),
                                     sizeof(int32_t), 0, kPropertyShown, 255, nullptr, 0, 255));
}

IMPLEMENT_CLASS(CWaterfallFunc, 1.0f, &CWaterfallFunc::RegisterProperties);

CABWaterfallTransition::CABWaterfallTransition() { ConstructOwnProperties(); }

CABWaterfallTransition::~CABWaterfallTransition() { DestructOwnProperties(); }

// Cells lie sheet by sheet. The answer is null outside the grid, so callers that dereference it
// directly must stay within m_Rows and m_Columns.
CABWaterfallTransition::Cell* CABWaterfallTransition::GetCell(int32_t sheet, int32_t column) {
  if (sheet < 0 || sheet >= m_Rows || column < 0 || column >= m_Columns) return nullptr;
  return &m_Cells[static_cast<size_t>(sheet) * m_Columns + column];
}

void CABWaterfallTransition::Begin() {
  const int32_t width = m_pFrameA ? std::max(0, m_pFrameA->GetWidth()) : 0;
  const int32_t height = m_pFrameA ? std::max(0, m_pFrameA->GetHeight()) : 0;
  m_Columns = width;
  // The sheet count is fixed here; later changes to m_NumSheets wait for the next Begin.
  m_Rows = std::max(0, m_NumSheets);
  m_Cells.assign(static_cast<size_t>(m_Columns) * m_Rows, Cell{});
  m_bHasGrid = true;
  m_fSinceLastDraw = 0.0f;
  // Drag rates that balance gravity at the terminal velocity: 250 / 700 gives about -0.36 per
  // second. They are computed only here, whereas Update reads m_fGravity afresh.
  m_fFreeRate = -(m_fGravity / m_fTerminalVelocityNoObstacle);
  m_fBlockedRate = -(m_fGravity / m_fTerminalVelocityBlocked);
  for (int32_t k = 0; k < m_Rows; ++k)
    for (int32_t x = 0; x < m_Columns; ++x) {
      Cell& cell = *GetCell(k, x);
      // Sheets start stacked above the screen. At a spacing of 26, sheet 0 starts at -1, sheet 1
      // at -27 and sheet 19 at -495, so the last sheet enters last.
      cell.y = -1.0f - static_cast<float>(k) * m_fInitialSheetSpacing;
      cell.velocity = 0.0f;
      cell.weight = 0;
      cell.carried[3] = 0;
    }

  m_Water.Create(width, height, 32);
  const Pixels32 water = ReadPixels32(&m_Water);
  const Pixels32 a = ReadPixels32(m_pFrameA);
  const Pixels32 b = ReadPixels32(m_pFrameB);
  if (!water.IsValid()) return;
  // At least 1, to avoid dividing by zero. With the default of 0, a difference of a single colour
  // unit already gives full alpha.
  const float d = std::max(static_cast<float>(m_SourceDifferenceForMaxWaterBlend), 1.0f);
  const auto m = static_cast<float>(m_MinWaterBlendLevel);
  const int32_t w = CommonWidth({&water, &a}), h = CommonHeight({&water, &a});
  const int32_t bw = b.IsValid() ? b.m_Width : 0, bh = b.IsValid() ? b.m_Height : 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* pa = a.Bytes(x, y);
      uint8_t* pw = water.Bytes(x, y);
      pw[0] = pa[0];
      pw[1] = pa[1];
      pw[2] = pa[2];
      // Where B has no pixel, A counts as different from it.
      float t = 1.0f;
      if (x < bw && y < bh) {
        const uint8_t* pb = b.Bytes(x, y);
        const int32_t diff = std::abs(pa[2] - pb[2]) + std::abs(pa[1] - pb[1]) + std::abs(pa[0] - pb[0]);
        t = std::clamp(static_cast<float>(diff) / d, 0.0f, 1.0f);
      }
      // Maps t from 0..1 to m..255: with m = 5, pixels equal in A and B still get alpha 5, and
      // fully different ones 255.
      pw[3] = static_cast<uint8_t>(t * (255.0f - m) + m);
    }
}

void CABWaterfallTransition::Update(float seconds) {
  m_fSinceLastDraw += seconds;
  // Exponential decay over the step keeps the drag factor between 0 and 1 for negative rates,
  // however long the step is.
  const float free = std::exp(seconds * m_fFreeRate);
  const float blocked = std::exp(seconds * m_fBlockedRate);
  const int32_t height = m_pFrameA ? m_pFrameA->GetHeight() : 0;
  const Pixels32 water = ReadPixels32(&m_Water);
  for (int32_t k = 0; k < m_Rows; ++k)
    for (int32_t x = 0; x < m_Columns; ++x) {
      Cell& cell = *GetCell(k, x);
      cell.velocity += m_fGravity * seconds;
      const auto yi = static_cast<int32_t>(cell.y);
      // Drops in row 0, off the screen or outside the water fall with free drag. Elsewhere the
      // water's alpha blends the two factors, reaching the blocked one at 255.
      if (yi < 1 || yi >= height || !water.IsValid() || x >= water.m_Width || yi >= water.m_Height)
        cell.velocity *= free;
      else
        cell.velocity *= free + static_cast<float>(water.Bytes(x, yi)[3]) / 255.0f * (blocked - free);
    }
}

bool CABWaterfallTransition::IsFinished() {
  // Counts as finished before the first Begin and when there are no sheets.
  if (!m_bHasGrid || m_Rows == 0) return true;
  const int32_t height = m_pFrameA ? m_pFrameA->GetHeight() : 0;
  // Only the last sheet is tested, and each of its drops must have passed A's bottom edge.
  for (int32_t x = 0; x < m_Columns; ++x)
    if (GetCell(m_Rows - 1, x)->y < static_cast<float>(height)) return false;
  return true;
}

void CABWaterfallTransition::Draw(CFrameInterface* target) {
  const int32_t n = m_Rows;
  const Pixels32 b = ReadPixels32(m_pFrameB);
  const Pixels32 water = ReadPixels32(&m_Water);
  Pixels32 out = ReadPixels32(target);
  // Limited to m_Columns as well, because GetCell answers null beyond the grid.
  const int32_t w = std::min(CommonWidth({&b, &water, &out}), m_Columns);
  const int32_t h = CommonHeight({&b, &water, &out});
  if (n == 0 || w <= 0 || h <= 0) {
    m_fSinceLastDraw = 0.0f;
    return;
  }
  // The size is settled through read access first, so that write access is requested for just the
  // shared area.
  out = WritePixels32(target, CRect{0, 0, w, h});
  if (!out.IsValid()) return;
  for (int32_t k = 0; k < n; ++k) {
    // The drain grows from sheet to sheet: with 20 sheets the first has 255 / 20 = 12 and the last
    // but one 127.
    const int32_t share = 255 / (n - k);
    const bool last = k == n - 1;
    for (int32_t x = 0; x < w; ++x) {
      Cell& cell = *GetCell(k, x);
      const float y0 = cell.y;
      const float y1 = y0 + cell.velocity * m_fSinceLastDraw;
      // The end row is excluded and becomes the first row of the next draw, so a drop handles each
      // row once. Going from 10.6 to 13.2 covers rows 10 to 12, and the next draw starts at 13.
      const auto end = static_cast<int32_t>(y1);
      // Rows above the screen are passed over, not the end of the walk: a drop entering the
      // screen in one step still washes the rows it crosses.
      for (int32_t y = std::max(static_cast<int32_t>(y0), 0); y < end; ++y) {
        if (y >= h) break;
        uint32_t* pixel = out.Row(y) + x;
        const uint32_t bPixel = b.Row(y)[x];
        // The last sheet copies B outright, alpha included, and leaves the water alone.
        if (last) {
          *pixel = bPixel;
          continue;
        }
        uint8_t* wp = water.Bytes(x, y);
        // The exchange must precede the blend below, which uses the water's new colour and alpha.
        m_ExchangeFunc.Exchange(wp, cell.carried, cell.weight, share);
        const auto* bp = reinterpret_cast<const uint8_t*>(&bPixel);
        auto* op = reinterpret_cast<uint8_t*>(pixel);
        for (int i = 0; i < 3; ++i)
          op[i] = static_cast<uint8_t>(bp[i] + ((wp[i] - bp[i]) * wp[3] + 255) / 256);
        op[3] = 0;
      }
      // Stored unrounded, so slow drops add up fractions of a row across draws.
      cell.y = y1;
    }
  }
  m_fSinceLastDraw = 0.0f;
}

void CABWaterfallTransition::RegisterProperties(ClassInfo* info) {
  using T = CABWaterfallTransition;
  info->AddProperty(CFloatPropertyWithUnits("Gravity", "pixels/s/s", PROPERTY_OFFSET(T, m_fGravity),
                                            sizeof(float), 0, kPropertyShown, 250.0f, nullptr, 0.0f, 0.0f,
                                            0.0f));
  info->AddProperty(new CFloatProperty("Initial Sheet Spacing", "",
                                       PROPERTY_OFFSET(T, m_fInitialSheetSpacing), sizeof(float), 0,
                                       kPropertyShown, 26.0f, nullptr, 0.0f, 0.0f, 0.0f));
  info->AddProperty(new CIntProperty("Num Sheets", PROPERTY_OFFSET(T, m_NumSheets), sizeof(int32_t), 0,
                                     kPropertyShown, 20, nullptr, 0, 100));
  // The upper limit of 765 is the largest sum that three colour channels can differ by, 3 * 255.
  info->AddProperty(new CUIntProperty("Source Difference For Max Water Blend", "color units",
                                      PROPERTY_OFFSET(T, m_SourceDifferenceForMaxWaterBlend),
                                      sizeof(uint32_t), 0, kPropertyShown, 0, nullptr, 0, 765));
  // A limit of 255 keeps the alpha computed in Begin within a byte.
  info->AddProperty(new CUIntProperty("Min Water Blend Level", "alpha units",
                                      PROPERTY_OFFSET(T, m_MinWaterBlendLevel), sizeof(uint32_t), 0,
                                      kPropertyShown, 5, nullptr, 0, 255));
  info->AddProperty(CFloatPropertyWithUnits("Terminal Velocity No Obstacle", "pixels/s",
                                            PROPERTY_OFFSET(T, m_fTerminalVelocityNoObstacle), sizeof(float),
                                            0, kPropertyShown, 700.0f, nullptr, 0.0f, 10000.0f, 10.0f));
  info->AddProperty(CFloatPropertyWithUnits("Terminal Velocity Blocked", "pixels/s",
                                            PROPERTY_OFFSET(T, m_fTerminalVelocityBlocked), sizeof(float), 0,
                                            kPropertyShown, 250.0f, nullptr, 0.0f, 10000.0f, 10.0f));
  info->AddProperty(new CEmbeddedObjectProperty("Exchange Func", PROPERTY_OFFSET(T, m_ExchangeFunc),
                                                sizeof(CWaterfallFunc), 0, kPropertyShown));
}

IMPLEMENT_CLASS(CABWaterfallTransition, 1.0f, &CABWaterfallTransition::RegisterProperties);
