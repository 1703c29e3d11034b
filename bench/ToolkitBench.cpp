// The window toolkit: drawing a dialog of 40 controls beside a 500-row list into an 800x600
// frame, against cairo drawing the same rectangles, bevel lines and strings into an image
// surface of that size; and a list box's SetSource, sort and ExpandAllRows over a folder tree
// of 10,000 items, against std::sort of the same names. Compare each pair in the same run.
#include <algorithm>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "ui/Button.h"
#include "ui/ListBox.h"
#include "ui/TestFont.h"
#include "ui/TextEdit.h"

namespace {

// Two pairs of benchmarks share these sizes and the two item sources. The first pair draws the
// window tree built by Dialog and then a cairo imitation with the same positions and sizes; the
// second runs a list box over FolderTree and then sorts that tree's names as one flat vector. The
// toolkit benchmarks install a test font as the default before they create controls, and clear
// that default again before the font is destroyed.
constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
constexpr int32_t kControls = 40;
constexpr int32_t kListRows = 500;

// The rows are the indices 0 to n - 1 under a root with the id -1, so an index among the root's
// children is also the id of the entry. Every row reports no children, which makes the tree one
// level deep.
class FlatSource : public CListItemSource {
 public:
  explicit FlatSource(int32_t n) {
    for (int32_t i = 0; i < n; ++i) names.push_back("Row " + std::to_string(i));
  }
  int32_t GetRoot() override { return -1; }
  int32_t GetParent(int32_t) override { return -1; }
  void GetEntryText(DString& out, int32_t entry) override { out = names[size_t(entry)].c_str(); }
  int32_t GetChildCount(int32_t entry) override { return entry == -1 ? int32_t(names.size()) : 0; }
  int32_t GetChild(int32_t, int32_t index) override { return index; }
  std::vector<std::string> names;
};

// 100 folders of 99 files: ids 0..9899 are files, 9900.. the folders, the root last.
class FolderTree : public CListItemSource {
 public:
  enum : int32_t {
    kFolders = 100,
    kFiles = 99,
    kFileCount = kFolders * kFiles,
    kRoot = kFileCount + kFolders
  };
  FolderTree() {
    for (int32_t i = 0; i < kFileCount + kFolders; ++i) {
      // Scrambled so the sort has work to do.
      const int32_t key = (i * 7919) % (kFileCount + kFolders);
      names.push_back((i < kFileCount ? "File " : "Folder ") + std::to_string(key));
    }
  }
  int32_t GetRoot() override { return kRoot; }
  // Files are numbered folder by folder: file 250 has the parent 9900 + 250 / 99 = 9902. GetChild
  // is the inverse, since child 52 of 9902 is 2 * 99 + 52 = 250. The root is its own parent.
  int32_t GetParent(int32_t e) override { return e < kFileCount ? kFileCount + e / kFiles : kRoot; }
  void GetEntryText(DString& out, int32_t e) override { out = e == kRoot ? "" : names[size_t(e)].c_str(); }
  // The root's id is also above kFileCount, so it has to be tested before the folders.
  int32_t GetChildCount(int32_t e) override { return e == kRoot ? kFolders : e >= kFileCount ? kFiles : 0; }
  int32_t GetChild(int32_t e, int32_t i) override {
    return e == kRoot ? kFileCount + i : (e - kFileCount) * kFiles + i;
  }
  std::vector<std::string> names;
};

struct Dialog {
  // Declared first and so destroyed last, after the windows.
  CTestFont font;
  CJWindow root{nullptr};
  FlatSource source{kListRows};
  CJListBox* list = nullptr;
  Dialog() {
    // Set before the controls are created below.
    CJWindow::SetDefaultFont(&font);
    root.SetRectXYWH(0, 0, kWidth, kHeight);
    for (int32_t i = 0; i < kControls; ++i) {
      CJWindow* control = nullptr;
      const std::string title = "Control " + std::to_string(i);
      // The four kinds take turns, which gives ten of each.
      switch (i % 4) {
        case 0:
          control = new CJButton(&root, title.c_str(), nullptr);
          break;
        case 1:
          control = new CJCheckBox(&root, title.c_str(), nullptr);
          break;
        case 2:
          control = new CJStaticText(&root, title.c_str());
          break;
        default:
          control = new CJTextEdit(&root, DString(title.c_str()));
          break;
      }
      // Two columns of 20: control 25 is at x = 10 + 180 = 190 and y = 10 + 5 * 28 = 150. The
      // second column ends at x = 350, clear of the list that starts at 400.
      control->SetRectXYWH(10 + (i / 20) * 180, 10 + (i % 20) * 28, 160, 24);
      root.AddChild(control, 0, nullptr, 0, 0, CJWindow::kPlaceNoGrow);
    }
    list = new CJListBox(&root, &source, 100, 0);
    list->SetRectXYWH(400, 10, 380, 580);
    root.AddChild(list, 0, nullptr, 0, 0, CJWindow::kPlaceNoGrow);
  }
  // The default is a bare pointer to the font member, so it is cleared while that member still
  // exists.
  ~Dialog() { CJWindow::SetDefaultFont(nullptr); }
};

void BM_ToolkitDrawDialog(benchmark::State& state) {
  Dialog dialog;
  CFrame frame;
  frame.Create(kWidth, kHeight, 32);
  COffsetClippedProxyFrame proxy(&frame);
  for (auto _ : state) {
    frame.FillAll(CColor::CColorRGBA(186, 186, 186, 255));
    // Offset and clip are set again for each draw, so no iteration depends on the state the last
    // one left in the proxy.
    proxy.SetOffset(0, 0);
    proxy.SetClipRect(CRect{0, 0, kWidth, kHeight});
    dialog.root.Draw(&proxy);
    benchmark::ClobberMemory();
  }
  // The forty controls and the list count as 41 items, and the cairo benchmark counts the same.
  state.SetItemsProcessed(state.iterations() * (kControls + 1));
}

// What the dialog draws, by cairo: a filled and bevelled box with a string per control, and
// the list's box with its visible rows of text.
void BM_CairoDrawDialog(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 10);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  const int32_t rowHeight = 14;
  // 580 / 14 gives 41 whole rows; the last baseline is at 13 + 40 * 14 + 11 = 584, still inside
  // the box that ends at 590.
  const int32_t rows = 580 / rowHeight;
  // The strings are built ahead of the loop, so their allocation is not timed.
  std::vector<std::string> titles, names;
  for (int32_t i = 0; i < kControls; ++i) titles.push_back("Control " + std::to_string(i));
  for (int32_t i = 0; i < rows; ++i) names.push_back("Row " + std::to_string(i));
  // A line of width 1 centred on x + 0.5 covers exactly pixel column x, hence the half-pixel
  // offsets. The left and top edges are lightened first, then the right and bottom edges are
  // darkened.
  auto bevel = [&](double x, double y, double w, double h) {
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.1);
    cairo_move_to(cr, x + 0.5, y + h);
    cairo_line_to(cr, x + 0.5, y + 0.5);
    cairo_line_to(cr, x + w, y + 0.5);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_move_to(cr, x + w - 0.5, y);
    cairo_line_to(cr, x + w - 0.5, y + h - 0.5);
    cairo_line_to(cr, x, y + h - 0.5);
    cairo_stroke(cr);
  };
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 186 / 255.0, 186 / 255.0, 186 / 255.0);
    cairo_paint(cr);
    for (int32_t i = 0; i < kControls; ++i) {
      const double x = 10 + (i / 20) * 180, y = 10 + (i % 20) * 28;
      cairo_set_source_rgb(cr, 0.73, 0.73, 0.73);
      cairo_rectangle(cr, x, y, 160, 24);
      cairo_fill(cr);
      bevel(x, y, 160, 24);
      cairo_set_source_rgb(cr, 0, 0, 0);
      // cairo_show_text places the baseline at the current point, so y + 16 is the foot of the
      // text in a box 24 high.
      cairo_move_to(cr, x + 4, y + 16);
      cairo_show_text(cr, titles[size_t(i)].c_str());
    }
    bevel(400, 10, 380, 580);
    cairo_set_source_rgb(cr, 0.4, 0.36, 0.33);
    // One row's height is filled 3 pixels inside the list's edge, from x = 403 to 777, behind the
    // first row of text.
    cairo_rectangle(cr, 403, 13, 374, rowHeight);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (int32_t r = 0; r < rows; ++r) {
      cairo_move_to(cr, 404, 13 + r * rowHeight + 11);
      cairo_show_text(cr, names[size_t(r)].c_str());
    }
    cairo_surface_flush(surface);
    benchmark::ClobberMemory();
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations() * (kControls + 1));
}

void BM_ListBoxSetSourceSortExpand(benchmark::State& state) {
  CTestFont font;
  CJWindow::SetDefaultFont(&font);
  FolderTree tree;
  // Made without a source; the first SetSource in the loop supplies one. It is declared after tree
  // and font, so it is destroyed before both.
  CJListBox list(nullptr, nullptr, 100, 1);
  for (auto _ : state) {
    list.SetSource(&tree, false);
    list.ExpandAllRows();
    list.SortAllRows();
    benchmark::DoNotOptimize(list.GetRowCount());
  }
  CJWindow::SetDefaultFont(nullptr);
  state.SetItemsProcessed(state.iterations() * (FolderTree::kFileCount + FolderTree::kFolders));
}

void BM_StdSortSameNames(benchmark::State& state) {
  FolderTree tree;
  for (auto _ : state) {
    // A fresh copy makes each pass sort the scrambled order; sorting in place would leave later
    // passes with sorted input. The copy is part of the measured time.
    std::vector<std::string> names = tree.names;
    std::sort(names.begin(), names.end());
    benchmark::DoNotOptimize(names.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(tree.names.size()));
}

}  // namespace

BENCHMARK(BM_ToolkitDrawDialog);
BENCHMARK(BM_CairoDrawDialog);
BENCHMARK(BM_ListBoxSetSourceSortExpand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSortSameNames)->Unit(benchmark::kMillisecond);
