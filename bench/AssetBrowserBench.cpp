// The asset browser's grid of 5,000 cells: filling it from a folder, laying it out and one
// 800x600 draw, against cairo drawing the same cell rectangles and names into an image surface
// of that size; and a referrer search over 1,000 stored objects (every object of every list
// loaded and visited) against reading the same files and searching the item's name in their
// text. Compare each pair in the same run.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <unistd.h>

#include "core/FileOpen.h"
#include "editor/AssetBrowser.h"
#include "editor/AssetDependencyBrowser.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "object/IntProperty.h"
#include "object/ListFolderTree.h"
#include "object/ResourceList.h"
#include "object/ResourceReferenceProperty.h"
#include "ui/TestFont.h"

// Runs two pairs of benchmarks over two fixtures, each built on first use and kept until the
// program ends, so setup stays out of the timed loops. The grid pair takes its 5,000 names from
// one fixture: the engine fills, lays out and draws its window, while cairo repeats the flow by
// hand. The search pair works on one folder of saved holders, which the engine loads as objects
// and the rival reads as plain text. The picture list is shared between the holders' reference
// property, the fixture that fills it and the collector that searches it.
class CBenchPicture : public CObject {
  DECLARE_CLASS_INFO(CBenchPicture, CObject)
 public:
  CBenchPicture() { ConstructOwnProperties(); }
  ~CBenchPicture() override { DestructOwnProperties(); }
};
IMPLEMENT_CLASS(CBenchPicture, 1.0f, nullptr);

namespace {

constexpr int32_t kCells = 5000;
constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
constexpr int32_t kHolders = 1000;

// A function-local static, so the list exists as soon as the holder's property registration asks
// for its address, whatever the order of static initialisation.
CResourceList<CBenchPicture>& Pictures() {
  static CResourceList<CBenchPicture> s_List("Bench Pictures", "", "BenchPicture");
  return s_List;
}

}  // namespace

class CBenchHolder : public CObject {
  DECLARE_CLASS_INFO(CBenchHolder, CObject)
 public:
  CBenchHolder() { ConstructOwnProperties(); }
  ~CBenchHolder() override { DestructOwnProperties(); }
  int32_t m_Picture = 0;
  static void RegisterProperties(ClassInfo* info) {
    // The property must name the same list object that BM_ReferrerSearch passes to Collect, since
    // the search is for references into that list.
    info->AddProperty(new CResourceReferenceProperty("Picture", PROPERTY_OFFSET(CBenchHolder, m_Picture), 4,
                                                     PROPERTY_OFFSET(CBenchHolder, m_Picture), &Pictures(),
                                                     kPropertyShown, nullptr));
  }
};
IMPLEMENT_CLASS(CBenchHolder, 1.0f, &CBenchHolder::RegisterProperties);

namespace {

// A view of a fixed 40 x 30 picture.
class BoxView : public CVisitorBase {
 public:
  using CVisitorBase::CVisitorBase;
  void Draw(CFrameInterface* frame, int32_t x, int32_t y) override {
    frame->FillRect(CRect{x, y, x + 40, y + 30}, CColor::CColorRGBA(90, 120, 200, 255));
  }
  void Update(float) override {}
  // Must agree with the rectangle Draw fills, and with the 40 x 30 box cairo draws, or the two
  // sides no longer paint the same cells.
  void GetBounds(CRect& bounds) override { bounds = CRect{0, 0, 40, 30}; }
};
CVisitorBase* MakeBoxView(CResourceListBase* list, int32_t index) { return new BoxView(list, index); }

class GridFixture {
 public:
  GridFixture() {
    CJWindow::SetDefaultFont(&m_Font);
    for (int32_t i = 0; i < kCells; ++i) {
      // 7919 shares no factor with 100000, so the 5,000 numbers are all different and come out of
      // order: 12 gives 95028, 13 gives 2947. The largest product, 4999 * 7919, still fits in 32
      // bits.
      const std::string name = "Cells/Item " + std::to_string((i * 7919) % 100000);
      m_List.AddWithObject(new CBenchPicture, DString(name.c_str()));
      // Drops the six characters of "Cells/", leaving the bare item name for cairo to draw.
      m_Names.push_back(name.substr(6));
    }
    m_Root.SetRectXYWH(0, 0, kWidth, kHeight);
    m_pGrid = new CImageBrowserWindow(&m_Root);
    m_Root.AddChild(m_pGrid, 0, nullptr, 0, 0, CJWindow::kPlaceNoGrow);
    m_pGrid->SetRectXYWH(0, 0, kWidth, kHeight);
    m_Frame.Create(kWidth, kHeight, 32);
  }
  // Clears the global pointer before the members go, so it does not outlive m_Font.
  ~GridFixture() { CJWindow::SetDefaultFont(nullptr); }

  CResourceList<CBenchPicture> m_List{"BenchPicture"};
  // Declared before the windows and so destroyed after them.
  CTestFont m_Font;
  CJWindow m_Root{nullptr};
  CImageBrowserWindow* m_pGrid = nullptr;
  CFrame m_Frame;
  std::vector<std::string> m_Names;
};

GridFixture& Grid() {
  static GridFixture s_Fixture;
  return s_Fixture;
}

void BM_GridFillLayoutDraw(benchmark::State& state) {
  GridFixture& f = Grid();
  CListFolderTree* tree = f.m_List.GetFolderTree();
  // Every name starts with "Cells/", so the root's first child is the folder holding all the
  // cells. It is looked up once, outside the timing.
  const int32_t folder = tree->GetChild(tree->GetRoot(), 0);
  COffsetClippedProxyFrame proxy(&f.m_Frame);
  for (auto _ : state) {
    f.m_pGrid->SetList(&f.m_List, tree, &MakeBoxView);
    f.m_pGrid->AddItemCells(folder, false);
    f.m_pGrid->LayoutCells();
    proxy.SetOffset(0, 0);
    proxy.SetClipRect(CRect{0, 0, kWidth, kHeight});
    f.m_pGrid->Draw(&proxy);
    benchmark::DoNotOptimize(f.m_pGrid->GetCellCount());
  }
  state.counters["cells/s"] =
      benchmark::Counter(double(kCells) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GridFillLayoutDraw)->Unit(benchmark::kMillisecond);

void BM_CairoCellsAndNames(benchmark::State& state) {
  GridFixture& f = Grid();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 10);
  // Applies to the filled boxes; the text's smoothing comes from cairo's font options.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (auto _ : state) {
    // The same flow of 84 x 44 cells, each a box and its name, clipped to the surface.
    int32_t x = 0, y = 0;
    for (const std::string& name : f.m_Names) {
      // Nine cells fit in a row: after the ninth x is 756, and 756 + 84 passes 800, so the tenth
      // starts at x 0, y 44.
      if (x + 84 > kWidth) {
        x = 0;
        y += 44;
      }
      // Rows start at y 0 to 572, which makes 14 rows or 126 cells drawn. The loop still steps
      // through the other names, and the rate counts all 5,000, as the engine's does.
      if (y < kHeight) {
        cairo_set_source_rgb(cr, 90 / 255.0, 120 / 255.0, 200 / 255.0);
        // 22 centres the 40-wide box in the 84-wide cell.
        cairo_rectangle(cr, x + 22, y + 2, 40, 30);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, x + 2, y + 42);
        cairo_show_text(cr, name.c_str());
      }
      x += 84;
    }
    // Cairo requires a flush before the surface's pixels are read directly.
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.counters["cells/s"] =
      benchmark::Counter(double(kCells) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CairoCellsAndNames)->Unit(benchmark::kMillisecond);

// Holders on disk in a folder of their own, each referring to one of ten pictures.
class SearchFixture {
 public:
  SearchFixture() {
    char pattern[] = "/tmp/trovel-referrer-bench-XXXXXX";
    m_Path = mkdtemp(pattern) ? pattern : "/tmp";
    m_Previous = std::filesystem::current_path();
    // The saved files, the list's source and the text search all use paths relative to this
    // folder, so it has to stay current while the search benchmarks run.
    std::filesystem::current_path(m_Path);
    std::filesystem::create_directories("Holders");
    // Filled before the holders are saved, so that their references 0 to 9 have items to point to.
    for (int32_t i = 0; i < 10; ++i)
      Pictures().AddWithObject(new CBenchPicture, DString(("Picture " + std::to_string(i)).c_str()));
    for (int32_t i = 0; i < kHolders; ++i) {
      CBenchHolder holder;
      // Spreads the references evenly: 100 of the 1,000 holders refer to each picture, and picture
      // 3 gets holders 3, 13 and so on to 993.
      holder.m_Picture = i % 10;
      const std::string file = "Holders/Holder " + std::to_string(i) + ".BenchHolder";
      holder.SaveToFile(DString(file.c_str()), kOpenUnchangedName);
      m_Files.push_back(file);
    }
    // Comes after the files are written, so that they are there when the list reads its folder.
    m_Holders.SetSource("Bench Holders", "Holders", 0);
    m_Holders.GetCount();
  }
  ~SearchFixture() {
    std::filesystem::current_path(m_Previous);
    std::filesystem::remove_all(m_Path);
  }
  CResourceList<CBenchHolder> m_Holders{"BenchHolder"};
  std::vector<std::string> m_Files;
  std::string m_Path;
  std::filesystem::path m_Previous;
};

SearchFixture& Search() {
  static SearchFixture s_Fixture;
  return s_Fixture;
}

void BM_ReferrerSearch(benchmark::State& state) {
  SearchFixture& f = Search();
  CReferrerCollector collector;
  for (auto _ : state) {
    state.PauseTiming();
    // Without this, later passes would find the holders already in memory and skip the loading
    // that the text search's file reads are compared with. The unloading itself is not timed.
    f.m_Holders.UnloadAll();
    state.ResumeTiming();
    collector.Collect(&Pictures(), 3);
    benchmark::DoNotOptimize(collector.GetEntries().size());
  }
  // Should equal the count of BM_ReadFilesAndFindName, 100 by the fixture's spread; a difference
  // means the two searches did not do the same work.
  state.counters["referrers"] = double(collector.GetEntries().size());
  state.counters["objects/s"] =
      benchmark::Counter(double(kHolders) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferrerSearch)->Unit(benchmark::kMillisecond);

void BM_ReadFilesAndFindName(benchmark::State& state) {
  SearchFixture& f = Search();
  size_t found = 0;
  for (auto _ : state) {
    // Reset each pass, so the counter reports one pass and not the sum of them.
    found = 0;
    for (const std::string& file : f.m_Files) {
      std::ifstream in(file, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      // The names end at "Picture 9", so this cannot also match a longer number such as 30. A file
      // that fails to open gives empty text and lowers the count.
      if (text.str().find("Picture 3") != std::string::npos) ++found;
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["referrers"] = double(found);
  state.counters["objects/s"] =
      benchmark::Counter(double(kHolders) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadFilesAndFindName)->Unit(benchmark::kMillisecond);

}  // namespace
