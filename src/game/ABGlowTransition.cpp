/*
 * Runs the glow transition as a numbered sequence of stages shared by Update and Draw. In stages 0
 * to 4 Update performs one piece of preparation and sets m_bWorkDone, and Draw clears the flag and
 * moves to the next stage without drawing. Stages 1 to 4 run twice, first for glow A and then for
 * glow B, so preparation takes nine Update and Draw pairs. In stages 5 to 7 Update adds up time
 * and Draw cross-fades A, glow A, glow B and B in turn; stage 8 is the end. Begin must come first,
 * as it sizes the glow frames and resets the stage.
 */
#include "game/ABGlowTransition.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "blit/BlitDispatch.h"
#include "blit/ColorProperty.h"
#include "blit/NormalBlitType.h"
#include "game/LevelProp.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/NamedList.h"
#include "object/ResourceReferenceProperty.h"
#include "playfield/ABTransitionPixels.h"
#include "script/PropServices.h"

namespace {

// The numbers must match the style sheet's enum (kLinear to kSine), because the chosen one is
// stored and Ease switches on it.
const SStaticArrayPair kFadeWays[] = {
    {0, "Linear"}, {1, "Bend In"}, {2, "Bend Out"}, {3, "Sine"}, {0, nullptr}};
CStaticArrayList& FadeWayList() {
  static CStaticArrayList s_List(kFadeWays);
  return s_List;
}

// Sums the absolute differences of blue, green and red, leaving alpha out. The result lies between
// 0 and 765, which fixes the 766 entries of the weight table in ColorizeGlowFrame.
int32_t ChannelDifference(const uint8_t* p, const uint8_t* q) {
  return std::abs(p[2] - q[2]) + std::abs(p[1] - q[1]) + std::abs(p[0] - q[0]);
}

// A binomial filter of 2n + 1 taps over one line of alphas, the line extended by repeating its
// end values; a line shorter than n repeats its last value as far as the filter reads.
void BlurLine(std::vector<uint8_t>& line, uint32_t n, std::vector<uint64_t>& stages) {
  const auto length = static_cast<int64_t>(line.size());
  if (length == 0) return;
  const int64_t taps = 2 * static_cast<int64_t>(n);
  // Zeroed for each line so that nothing carries over from the previous one; the caller passes the
  // vector in so its memory is reused.
  stages.assign(static_cast<size_t>(taps), 0);
  // In place: each write trails the reads by n values, and the last read comes before the
  // last write.
  const int64_t feedCount = length + taps;
  for (int64_t t = 0; t < feedCount; ++t) {
    const int64_t index = std::clamp<int64_t>(t - n, 0, length - 1);
    uint64_t value = line[static_cast<size_t>(index)];
    for (int64_t s = 0; s < taps; ++s) {
      const uint64_t previous = stages[static_cast<size_t>(s)];
      stages[static_cast<size_t>(s)] = value;
      value += previous;
    }
    // The first 2n inputs merely fill the stages. From then on each step completes the value
    // centred n places behind the latest input, and the shift divides by 2 to the power taps, the
    // sum of the weights.
    if (t >= taps)
      line[static_cast<size_t>(t - taps)] = static_cast<uint8_t>(std::min<uint64_t>(value >> taps, 255));
  }
}

}  // namespace

// Built on the first call, so property registration can use the list whatever the order of static
// initialisation.
CResourceList<CABGlowTransitionStyleSheet>& GetGlowStyleSheetList() {
  // The burn's folder: the two lists tell their files apart by extension.
  static CResourceList<CABGlowTransitionStyleSheet> s_List(
      "ABGlowTransitionStyleSheet", "Resources/ABBurnTransitionStyleSheets", "ABGlowTransitionStyleSheet");
  return s_List;
}

// Describes the style sheet's fields to the property system. The default values given here repeat
// the member initialisers in the class, so a change to one has to be made in the other as well.
void CABGlowTransitionStyleSheet::RegisterProperties(ClassInfo* info) {
  using S = CABGlowTransitionStyleSheet;
  const struct {
    const char* time;
    const char* way;
    uint32_t timeOffset, wayOffset;
    float value;
  } fades[] = {
      {"Time to Fade to Glow A", "Way to Fade to Glow A", PROPERTY_OFFSET(S, m_fTimeToFadeToGlowA),
       PROPERTY_OFFSET(S, m_WayToFadeToGlowA), 0.7f},
      {"Time to Fade to Glow B", "Way to Fade to Glow B", PROPERTY_OFFSET(S, m_fTimeToFadeToGlowB),
       PROPERTY_OFFSET(S, m_WayToFadeToGlowB), 1.0f},
      {"Time to Fade to B", "Way to Fade to B", PROPERTY_OFFSET(S, m_fTimeToFadeToB),
       PROPERTY_OFFSET(S, m_WayToFadeToB), 0.7f},
  };
  for (const auto& fade : fades) {
    info->AddProperty(new CFloatProperty(fade.time, "", fade.timeOffset, sizeof(float), 0, kPropertyShown,
                                         fade.value, nullptr, 0.0f, 10.0f, 0.1f));
    info->AddProperty(new CResourceReferenceProperty(fade.way, fade.wayOffset, sizeof(uint32_t), 0,
                                                     &FadeWayList(), kPropertyShown, nullptr));
  }
  info->AddProperty(new CColorProperty("Inner Glow Color", PROPERTY_OFFSET(S, m_InnerGlowColour),
                                       sizeof(CColor), 0, kPropertyShown, 255, 255, 240, 255, nullptr));
  info->AddProperty(new CColorProperty("Outer Glow Color", PROPERTY_OFFSET(S, m_OuterGlowColour),
                                       sizeof(CColor), 0, kPropertyShown, 255, 200, 32, 255, nullptr));
  // The limit of 27 is the same one that the two blur functions apply to the value.
  info->AddProperty(new CUIntProperty("Filter Kernel Size", PROPERTY_OFFSET(S, m_FilterKernelSize),
                                      sizeof(uint32_t), 0, kPropertyShown, 16, nullptr, 0, 27));
  const struct {
    const char* name;
    uint32_t offset, value;
    const char* help;
  } thresholds[] = {
      {"Advanced/Board Diff for full glow", PROPERTY_OFFSET(S, m_BoardDiffForFullGlow), 24,
       "The glow intensity is multiplied by:\n (total change in pixel value from frame to board)/this "
       "value\nif "
       "0, then it ignores the color diff between board and frame"},
      {"Advanced/Transitions Diff for full glow", PROPERTY_OFFSET(S, m_TransitionsDiffForFullGlow), 48,
       "The glow intensity is multiplied by:\n (total change in pixel value from pre to post frame)/this "
       "value\nif 0, then it ignores the color diff between end and start frames"},
      {"Advanced/Board Diff to use inbetween", PROPERTY_OFFSET(S, m_BoardDiffToUseInbetween), 48,
       "The base pixels for the glow frames are blended to the board with:\n (total change in pixel value "
       "from "
       "pre to post frame)/this value\nif 0, then it just uses the board as the base outright"},
  };
  for (const auto& threshold : thresholds) {
    // 1530 is twice the largest ChannelDifference, so a threshold at that limit lets even the
    // greatest change reach only half strength.
    auto* property = new CUIntProperty(threshold.name, threshold.offset, sizeof(uint32_t), 0, kPropertyShown,
                                       threshold.value, nullptr, 0, 1530);
    property->SetDescription(threshold.help);
    info->AddProperty(property);
  }
}

IMPLEMENT_CLASS(CABGlowTransitionStyleSheet, 1.0f, &CABGlowTransitionStyleSheet::RegisterProperties);

// Does not answer null: when the list has no sheet at the index, all transitions share one static
// sheet with the default values.
CABGlowTransitionStyleSheet* CABGlowTransition::GetStyleSheet() {
  if (CABGlowTransitionStyleSheet* sheet = GetGlowStyleSheetList().GetAt(static_cast<int32_t>(m_StyleSheet)))
    return sheet;
  static CABGlowTransitionStyleSheet s_Defaults;
  return &s_Defaults;
}

// The glow frames take the size of B, or 0 x 0 without one, and are re-created only if size or
// depth differs. m_fElapsed is not reset here, because Draw does so when the fades start.
void CABGlowTransition::Begin() {
  m_Stage = 0;
  const int32_t width = m_pFrameB ? std::max(0, m_pFrameB->GetWidth()) : 0;
  const int32_t height = m_pFrameB ? std::max(0, m_pFrameB->GetHeight()) : 0;
  for (CFrame* glow : {&m_GlowA, &m_GlowB})
    if (glow->GetWidth() != width || glow->GetHeight() != height || glow->GetBitsPerPixel() != 32)
      glow->Create(width, height, 32);
  m_bSecondPass = 0;
  m_bWorkDone = 0;
}

// Opaque black, then the board background of the game manager's level prop.
void CABGlowTransition::PrepareGlowFrames() {
  // Null without a level prop or with one of another class; the frames then stay black.
  auto* level = dynamic_cast<CPropTazelLevel*>(GetGameManagerLevelProp());
  for (CFrame* glow : {&m_GlowA, &m_GlowB}) {
    const Pixels32 pixels = ReadPixels32(glow);
    for (int32_t y = 0; y < pixels.m_Height; ++y) std::fill_n(pixels.Row(y), pixels.m_Width, 0xFF000000u);
    if (level) level->DrawBoardBackground(glow);
  }
}

// Reads the board from the glow frame's colours and writes the intensity into its alpha, leaving
// the colours for ColorizeGlowFrame. With the default thresholds 24 and 48, a pixel that differs
// by 12 from the board and by 24 from the other frame gets 0.5 x 0.5 = 0.25, an alpha of 63.
void CABGlowTransition::ComputeGlowIntensity(CFrame* glow, CFrameInterface* source, CFrameInterface* other) {
  CABGlowTransitionStyleSheet* sheet = GetStyleSheet();
  const Pixels32 g = ReadPixels32(glow), s = ReadPixels32(source), o = ReadPixels32(other);
  const int32_t w = CommonWidth({&g, &s, &o}), h = CommonHeight({&g, &s, &o});
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* pg = g.Bytes(x, y);
      const uint8_t* ps = s.Bytes(x, y);
      float intensity = 1.0f;
      // A threshold of 0 drops its factor, which also avoids dividing by zero.
      if (sheet->m_BoardDiffForFullGlow != 0)
        intensity = std::clamp(
            static_cast<float>(ChannelDifference(ps, pg)) / static_cast<float>(sheet->m_BoardDiffForFullGlow),
            0.0f, 1.0f);
      if (sheet->m_TransitionsDiffForFullGlow != 0)
        intensity *= std::clamp(static_cast<float>(ChannelDifference(ps, o.Bytes(x, y))) /
                                    static_cast<float>(sheet->m_TransitionsDiffForFullGlow),
                                0.0f, 1.0f);
      pg[3] = static_cast<uint8_t>(std::clamp(static_cast<int32_t>(intensity * 255.0f), 0, 255));
    }
}

// First half of a two-way blur: filtering rows and then columns gives the full two-dimensional
// filter at far lower cost. Colours stay untouched, and a kernel size of 0 leaves the alphas as
// they are.
void CABGlowTransition::BlurAlphaRows(CFrame* frame, uint32_t kernelSize) {
  // With n at most 27 there are 54 stages, and 255 times 2 to the 54th stays below 2 to the 62nd,
  // within the 64-bit sums.
  const uint32_t n = std::min<uint32_t>(kernelSize, 27);
  const Pixels32 p = ReadPixels32(frame);
  if (n < 1 || !p.IsValid()) return;
  std::vector<uint8_t> line(static_cast<size_t>(p.m_Width));
  std::vector<uint64_t> stages;
  for (int32_t y = 0; y < p.m_Height; ++y) {
    for (int32_t x = 0; x < p.m_Width; ++x) line[static_cast<size_t>(x)] = p.Bytes(x, y)[3];
    BlurLine(line, n, stages);
    for (int32_t x = 0; x < p.m_Width; ++x) p.Bytes(x, y)[3] = line[static_cast<size_t>(x)];
  }
}

// Works on the result of BlurAlphaRows, copying each column into a line and back so that BlurLine
// sees consecutive values.
void CABGlowTransition::BlurAlphaColumns(CFrame* frame, uint32_t kernelSize) {
  const uint32_t n = std::min<uint32_t>(kernelSize, 27);
  const Pixels32 p = ReadPixels32(frame);
  if (n < 1 || !p.IsValid()) return;
  std::vector<uint8_t> line(static_cast<size_t>(p.m_Height));
  std::vector<uint64_t> stages;
  for (int32_t x = 0; x < p.m_Width; ++x) {
    for (int32_t y = 0; y < p.m_Height; ++y) line[static_cast<size_t>(y)] = p.Bytes(x, y)[3];
    BlurLine(line, n, stages);
    for (int32_t y = 0; y < p.m_Height; ++y) p.Bytes(x, y)[3] = line[static_cast<size_t>(y)];
  }
}

// Needs the board in the glow frame's colours and the blurred intensity in its alpha, and replaces
// both with the finished picture. A second run on the same frame would therefore take its own
// output for the board.
void CABGlowTransition::ColorizeGlowFrame(CFrame* glow, CFrameInterface* source, CFrameInterface* other) {
  CABGlowTransitionStyleSheet* sheet = GetStyleSheet();
  const Pixels32 g = ReadPixels32(glow), s = ReadPixels32(source), o = ReadPixels32(other);
  const int32_t w = CommonWidth({&g, &s, &o}), h = CommonHeight({&g, &s, &o});
  const uint8_t inner[3] = {sheet->m_InnerGlowColour.GetBlue(), sheet->m_InnerGlowColour.GetGreen(),
                            sheet->m_InnerGlowColour.GetRed()};
  const uint8_t outer[3] = {sheet->m_OuterGlowColour.GetBlue(), sheet->m_OuterGlowColour.GetGreen(),
                            sheet->m_OuterGlowColour.GetRed()};
  const int64_t between = sheet->m_BoardDiffToUseInbetween;
  // The blend weight of every channel difference, worked out once per frame.
  int32_t weights[766];
  // The weight is the board's share of the base. With a setting of 48, a difference of 24 gives
  // 127, about half, and 48 or more gives the board alone; a setting of 0 means the board
  // throughout.
  for (int32_t d = 0; d < 766; ++d)
    weights[d] = between != 0 ? static_cast<int32_t>(std::clamp<int64_t>(d * 255 / between, 0, 255)) : 255;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* pg = g.Bytes(x, y);
      const uint8_t* ps = s.Bytes(x, y);
      const int32_t a = pg[3];
      const int32_t weight = weights[ChannelDifference(ps, o.Bytes(x, y))];
      for (int i = 0; i < 3; ++i) {
        const int32_t base = (ps[i] * (255 - weight) + pg[i] * weight) / 255;
        // Strong glow leans to the inner colour and weak glow to the outer one, then alpha mixes
        // the result over the base. For a = 128, inner 240 and outer 32, shine is 136; over a base
        // of 0 the channel ends at 68.
        const int32_t shine = (inner[i] * a + outer[i] * (255 - a)) / 255;
        pg[i] = static_cast<uint8_t>(std::clamp((base * (255 - a) + shine * a) / 255, 0, 255));
      }
      // The alpha has done its work as intensity; the fades set their own opacity through the blit
      // type, so the picture is made opaque.
      pg[3] = 255;
    }
}

// Maps elapsed time to opacity. The curves share their ends, 0 at the start and 1 at the full
// time, but differ between: halfway, bend in gives 0.25, bend out 0.75, sine and linear 0.5. An
// unknown way counts as linear.
float CABGlowTransition::Ease(float time, uint32_t way) const {
  // A fade without duration is complete at once, and the division below is avoided.
  if (time <= 0.0f) return 1.0f;
  const float x = std::clamp(m_fElapsed / time, 0.0f, 1.0f);
  switch (way) {
    case CABGlowTransitionStyleSheet::kBendIn:
      return x * x;
    case CABGlowTransitionStyleSheet::kBendOut:
      return 1.0f - (1.0f - x) * (1.0f - x);
    case CABGlowTransitionStyleSheet::kSine:
      return (1.0f - std::cos(3.1415927f * x)) * 0.5f;
    default:
      return x;
  }
}

// The pass decides which glow frame is worked on and which of A and B is its source; the other one
// serves for measuring the change between them.
void CABGlowTransition::DoStageWork() {
  CFrame* glow = m_bSecondPass ? &m_GlowB : &m_GlowA;
  CFrameInterface* source = m_bSecondPass ? m_pFrameB : m_pFrameA;
  CFrameInterface* other = m_bSecondPass ? m_pFrameA : m_pFrameB;
  switch (m_Stage) {
    case 0:
      PrepareGlowFrames();
      break;
    case 1:
      ComputeGlowIntensity(glow, source, other);
      break;
    case 2:
      BlurAlphaRows(glow, GetStyleSheet()->m_FilterKernelSize);
      break;
    case 3:
      BlurAlphaColumns(glow, GetStyleSheet()->m_FilterKernelSize);
      break;
    case 4:
      ColorizeGlowFrame(glow, source, other);
      break;
    default:
      break;
  }
}

void CABGlowTransition::Update(float seconds) {
  if (m_Stage <= 4) {
    // Several updates may come before the next Draw. Repeating a stage would blur twice or colour
    // a finished picture, so the flag holds the work back until Draw has moved on.
    if (!m_bWorkDone) {
      DoStageWork();
      m_bWorkDone = 1;
    }
  } else if (m_Stage <= 7) {
    // Time counts only during the fades, so slow preparation does not shorten them.
    m_fElapsed += seconds;
  }
}

void CABGlowTransition::Draw(CFrameInterface* target) {
  CABGlowTransitionStyleSheet* sheet = GetStyleSheet();
  if (m_Stage <= 3) {
    if (m_bWorkDone) {
      m_bWorkDone = 0;
      ++m_Stage;
    }
    return;
  }
  if (m_Stage == 4) {
    if (m_bWorkDone) {
      m_bWorkDone = 0;
      if (!m_bSecondPass) {
        m_bSecondPass = 1;
        // Back to stage 1, not 0: PrepareGlowFrames has already filled both glow frames, and
        // running it again would wipe the finished glow A.
        m_Stage = 1;
      } else {
        // The first fade starts from zero here, whatever an earlier run left behind.
        m_fElapsed = 0.0f;
        m_Stage = 5;
      }
    }
    return;
  }
  if (m_Stage >= 8) return;
  CFrameInterface* under = nullptr;
  CFrameInterface* over = nullptr;
  float x = 1.0f;
  if (m_Stage == 5) {
    x = Ease(sheet->m_fTimeToFadeToGlowA, sheet->m_WayToFadeToGlowA);
    under = m_pFrameA;
    over = &m_GlowA;
  } else if (m_Stage == 6) {
    x = Ease(sheet->m_fTimeToFadeToGlowB, sheet->m_WayToFadeToGlowB);
    under = &m_GlowA;
    over = &m_GlowB;
  } else {
    x = Ease(sheet->m_fTimeToFadeToB, sheet->m_WayToFadeToB);
    under = &m_GlowB;
    over = m_pFrameB;
  }
  // The lower image is drawn in full first, then the upper one over it with opacity x.
  DrawWhole(target, under, 0, 0, GetNormalBlitType());
  CBlitType* mask = GetTransparentMaskBlitType();
  mask->SetAlpha(x);
  DrawWhole(target, over, 0, 0, mask);
  // The blit type comes from a shared getter, so its alpha is put back to 1; otherwise the fade's
  // opacity would remain set on it.
  mask->SetAlpha(1.0f);
  // Tested after drawing, so the upper image has been shown at full opacity once. It is the lower
  // image of the next stage, which makes the change seamless; time beyond the fade's length is
  // discarded.
  if (x >= 1.0f) {
    ++m_Stage;
    m_fElapsed = 0.0f;
  }
}

// The stored value is the index that GetStyleSheet looks up in the same list.
void CABGlowTransition::RegisterProperties(ClassInfo* info) {
  info->AddProperty(
      new CResourceReferenceProperty("Style Sheet", PROPERTY_OFFSET(CABGlowTransition, m_StyleSheet),
                                     sizeof(uint32_t), 0, &GetGlowStyleSheetList(), kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CABGlowTransition, 0.0f, &CABGlowTransition::RegisterProperties);
