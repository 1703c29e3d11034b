// The scrap book window's draw into an 800x600 frame with a 100 KB object on the clipboard,
// beside the same draw with an empty clipboard, and beside what a draw costs that rebuilds
// the object from the clipboard's text every time. The two draws should match: the window
// describes the clipboard again only when it changed.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "core/Clipboard.h"
#include "editor/ScrapBook.h"
#include "editor/ScrapBookWindow.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "object/ObjectClipboard.h"
#include "ui/TestFont.h"

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
constexpr uint32_t kObjectBytes = 100 * 1024;

// The window saves its scraps where it runs: a folder of its own, removed at exit.
struct SFolder {
  std::filesystem::path m_Path;
  std::filesystem::path m_Old;
  SFolder() {
    m_Old = std::filesystem::current_path();
    m_Path =
        std::filesystem::temp_directory_path() /
        ("scrapbook-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(m_Path);
    std::filesystem::current_path(m_Path);
  }
  ~SFolder() {
    std::filesystem::current_path(m_Old);
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
  }
};

// Scraps of text until the object's text form holds at least 100 KB.
void PutLargeObjectOnClipboard() {
  CScrapBookData data;
  const DString line("A scrap of text long enough to fill the clipboard's object quickly, line ");
  uint32_t size = 0;
  for (int i = 0; size < kObjectBytes; ++i) {
    for (int k = 0; k < 100; ++k) data.InsertFirst(new CStringWrappedInAnObject(line));
    void* text = data.WriteTextToMemory(size);
    std::free(text);
  }
  GetClipboard()->CopyObject(&data);
}

struct SHost {
  SFolder folder;
  CTestFont font;
  CJWindow root{nullptr};
  CScrapBookWindow* window = nullptr;
  CFrame frame;
  SHost() {
    CJWindow::SetDefaultFont(&font);
    root.SetRectXYWH(0, 0, kWidth, kHeight);
    window = CreateScrapBookWindow(&root);
    frame.Create(kWidth, kHeight, 32);
  }
  ~SHost() {
    root.CloseChildren();
    CJWindow::SetDefaultFont(nullptr);
  }
  void Draw() {
    COffsetClippedProxyFrame proxy(&frame);
    proxy.SetOffset(0, 0);
    proxy.SetClipRect(CRect{0, 0, kWidth, kHeight});
    root.Draw(&proxy);
  }
};

void BM_ScrapBookDrawEmptyClipboard(benchmark::State& state) {
  SHost host;
  SetClipboardText(DString());
  for (auto _ : state) {
    host.Draw();
    benchmark::ClobberMemory();
  }
}

void BM_ScrapBookDraw100KBObject(benchmark::State& state) {
  SHost host;
  PutLargeObjectOnClipboard();
  host.Draw();  // the one rebuild after the change
  for (auto _ : state) {
    host.Draw();
    benchmark::ClobberMemory();
  }
  SetClipboardText(DString());
}

// What each draw cost when it rebuilt the object from the clipboard every time.
void BM_RebuildClipboardObjectEachDraw(benchmark::State& state) {
  SHost host;
  PutLargeObjectOnClipboard();
  for (auto _ : state) {
    host.Draw();
    CObject* object = GetClipboard()->PasteObject(false);
    DString description;
    if (object) object->GetDescription(description, nullptr);
    delete object;
    benchmark::DoNotOptimize(description);
  }
  SetClipboardText(DString());
}

}  // namespace

BENCHMARK(BM_ScrapBookDrawEmptyClipboard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrapBookDraw100KBObject)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RebuildClipboardObjectEachDraw)->Unit(benchmark::kMicrosecond);
