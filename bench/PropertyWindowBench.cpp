// The property window: opening a window on an object of 300 mixed rows (numbers, yes/no
// boxes, texts, colours, pairs over five categories), going Back and reopening it, and drawing
// it into an 800x600 frame; against Dear ImGui building one frame of the same 300 labelled
// inputs (draw lists only, no rendering backend). Compare the pairs in the same run.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include "blit/ColorProperty.h"
#include "editor/PropertyWindow.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "object/BoolProperty.h"
#include "object/ClassInfo.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/Object.h"
#include "object/PairProperty.h"
#include "object/StringProperty.h"
#include "ui/ScreenWindow.h"
#include "ui/TestFont.h"

namespace {

constexpr int32_t kRows = 300;
constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
const char* const kCategories[5] = {"Movement", "Looks", "Sounds", "Timing", ""};

// Storage for five consecutive rows: row i lives in slot i / 5, and i % 5 picks the field. The
// fifth row uses either the colour or the pair, so one of the two has no property in each slot.
// Row 7, for example, is m_Bool of slot 1.
struct SRowValues {
  int32_t m_Int;
  float m_Float;
  uint8_t m_Bool;
  DString m_Text;
  CColor m_Colour;
  CIntPair m_Pair;
};

class CWideObject : public CObject {
  DECLARE_CLASS_INFO(CWideObject, CObject)
 public:
  CWideObject() { ConstructOwnProperties(); }
  ~CWideObject() override { DestructOwnProperties(); }
  // 300 / 5 = 60 slots. kRows must stay a multiple of five: with 301 rows, row 300 would fall in
  // slot 60, past the end.
  SRowValues m_Rows[kRows / 5];

 private:
  static void RegisterProperties(ClassInfo* info);
};

// A function-local static is built on the first call, so the list exists however early
// registration runs. The ImGui benchmark takes its labels from here too, and so needs
// RegisterProperties to have run before it.
std::vector<std::string>& Names() {
  static std::vector<std::string> s_Names;
  return s_Names;
}

void CWideObject::RegisterProperties(ClassInfo* info) {
  // The properties are given c_str() pointers into these strings. Reserving all 300 up front keeps
  // push_back from moving the strings, which would leave earlier pointers dangling for short names
  // stored inside the string object.
  Names().reserve(kRows);
  for (int32_t i = 0; i < kRows; ++i) {
    const int32_t slot = i / 5;
    // i % 5 chooses the category as well as the kind of property, so each category gets 60 rows.
    // Row 0 becomes Movement/Value 0; an empty category adds no slash.
    std::string name = kCategories[i % 5];
    if (!name.empty()) name += "/";
    name += "Value " + std::to_string(i);
    Names().push_back(name);
    const char* n = Names().back().c_str();
    // A property's value is given as a byte offset into the object: the array's offset plus whole
    // slots, to which each case adds its field. The size passed beside it must match that field.
    const uint32_t base = uint32_t(PROPERTY_OFFSET(CWideObject, m_Rows) + slot * sizeof(SRowValues));
    switch (i % 5) {
      case 0:
        info->AddProperty(new CIntProperty(n, base + offsetof(SRowValues, m_Int), 4, 0, kPropertyShown, 0,
                                           nullptr, 0, 1000));
        break;
      case 1:
        info->AddProperty(new CFloatProperty(n, base + offsetof(SRowValues, m_Float), 4, 0, kPropertyShown,
                                             0.5f, nullptr, 0.0f, 1.0f, 0.05f));
        break;
      case 2:
        info->AddProperty(
            new CBoolProperty(n, base + offsetof(SRowValues, m_Bool), 1, 0, kPropertyShown, 1, nullptr));
        break;
      case 3:
        info->AddProperty(new CStringProperty(n, base + offsetof(SRowValues, m_Text), sizeof(DString), 0,
                                              kPropertyShown, "text", nullptr));
        break;
      default:
        // Odd slots show the colour and even ones the pair: row 4 (slot 0) is a pair, row 9 (slot
        // 1) a colour. The ImGui loop repeats this test to build the same mix.
        if (slot % 2) {
          info->AddProperty(new CColorProperty(n, base + offsetof(SRowValues, m_Colour), sizeof(CColor), 0,
                                               kPropertyShown, 10, 20, 30, 255, nullptr));
        } else {
          info->AddProperty(new CIntPairProperty(n, base + offsetof(SRowValues, m_Pair), 8, 0, kPropertyShown,
                                                 1, 2, nullptr));
        }
        break;
    }
  }
}

IMPLEMENT_CLASS(CWideObject, 1.0f, &CWideObject::RegisterProperties);

class CSmallObject : public CObject {
  DECLARE_CLASS_INFO(CSmallObject, CObject)
 public:
  CSmallObject() { ConstructOwnProperties(); }
  ~CSmallObject() override { DestructOwnProperties(); }
};
IMPLEMENT_CLASS(CSmallObject, 1.0f, nullptr);

struct SHost {
  CTestFont font;
  CScreenWindow root{nullptr, nullptr};  // where property windows open
  CWideObject wide;
  CSmallObject small;
  SHost() {
    CJWindow::SetDefaultFont(&font);
    root.SetRectXYWH(0, 0, kWidth, kHeight);
    ClearPropertyHistory();
  }
  // The windows go first, while the objects they show are still alive: members are destroyed only
  // after this body, in reverse order. The default font is reset last, before the font member it
  // points at dies.
  ~SHost() {
    if (CEditorPropertyWindow* w = GetCurrentPropertyWindow()) w->Destroy();
    DeleteClosedPropertyWindows();
    root.CloseChildren();
    CJWindow::SetDefaultFont(nullptr);
  }
};

void BM_PropertyWindowOpen(benchmark::State& state) {
  SHost host;
  for (auto _ : state) {
    OpenPropertyWindow(&host.wide, &host.wide);
    // Freeing the closed windows inside the timed loop keeps them from piling up and counts their
    // deletion in the result.
    DeleteClosedPropertyWindows();
    benchmark::DoNotOptimize(GetCurrentPropertyWindow());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_PropertyWindowBackReopen(benchmark::State& state) {
  SHost host;
  // Opened before timing starts, so that the first GoBack already has the wide object to return
  // to.
  OpenPropertyWindow(&host.wide, &host.wide);
  for (auto _ : state) {
    OpenPropertyWindow(&host.small, &host.wide);
    GetCurrentPropertyWindow()->GoBack();
    DeleteClosedPropertyWindows();
    benchmark::DoNotOptimize(GetCurrentPropertyWindow());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_PropertyWindowDraw(benchmark::State& state) {
  SHost host;
  OpenPropertyWindow(&host.wide, &host.wide);
  CFrame frame;
  frame.Create(kWidth, kHeight, 32);
  COffsetClippedProxyFrame proxy(&frame);
  host.root.Update(0.0f);
  for (auto _ : state) {
    // The fill of the whole frame is part of the measured time. The offset and clip are set again
    // so that every pass starts alike.
    frame.FillAll(CColor::CColorRGBA(186, 186, 186, 255));
    proxy.SetOffset(0, 0);
    proxy.SetClipRect(CRect{0, 0, kWidth, kHeight});
    host.root.Draw(&proxy);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The same 300 labelled inputs as one Dear ImGui frame, to its draw lists.
void BM_ImGuiFrameOfTheSameInputs(benchmark::State& state) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(kWidth), float(kHeight));
  io.IniFilename = nullptr;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // With no backend to do it, this call builds the font atlas that NewFrame needs; the pixels
  // themselves go unused.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  std::vector<int> ints(kRows, 0);
  std::vector<float> floats(kRows, 0.5f);
  // char rather than bool, because a vector of bool packs bits and cannot give the bool pointer
  // Checkbox takes.
  std::vector<char> bools(kRows, 1);
  std::vector<std::string> texts(kRows, std::string("text"));
  std::vector<float> colours(kRows * 3, 0.1f);
  std::vector<int> pairs(kRows * 2, 1);
  char buffer[64];
  for (auto _ : state) {
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::Begin("Property Window");
    if (ImGui::BeginTabBar("pages")) {
      for (int page = 0; page < 5; ++page) {
        // BeginTabItem is true only for the selected tab, and EndTabItem may be called only then;
        // the rows are submitted either way.
        const bool open = ImGui::BeginTabItem(kCategories[page][0] ? kCategories[page] : "General");
        // Every row is built, as the window builds every page.
        for (int i = page; i < kRows; i += 5) {
          const char* label = Names()[size_t(i)].c_str();
          switch (i % 5) {
            case 0:
              ImGui::InputInt(label, &ints[size_t(i)]);
              break;
            case 1:
              ImGui::InputFloat(label, &floats[size_t(i)], 0.05f);
              break;
            case 2:
              ImGui::Checkbox(label, reinterpret_cast<bool*>(&bools[size_t(i)]));
              break;
            case 3:
              std::snprintf(buffer, sizeof buffer, "%s", texts[size_t(i)].c_str());
              ImGui::InputText(label, buffer, sizeof buffer);
              break;
            default:
              if ((i / 5) % 2) {
                ImGui::ColorEdit3(label, &colours[size_t(i) * 3]);
              } else {
                ImGui::InputInt2(label, &pairs[size_t(i) * 2]);
              }
              break;
          }
        }
        if (open) ImGui::EndTabItem();
      }
      ImGui::EndTabBar();
    }
    ImGui::End();
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData());
  }
  ImGui::DestroyContext();
  state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

BENCHMARK(BM_PropertyWindowOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PropertyWindowBackReopen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PropertyWindowDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImGuiFrameOfTheSameInputs)->Unit(benchmark::kMicrosecond);
