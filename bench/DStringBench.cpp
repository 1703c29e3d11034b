// DString and the small-block pools against what a caller would otherwise use:
// std::string and the C++ heap. Copies should cost a pointer copy and an increment.
#include <algorithm>
#include <cctype>
#include <string>

#include <benchmark/benchmark.h>

#include "core/DString.h"
#include "core/SmallBlockAllocator.h"

namespace {

// Pairs DString and pool operations with standard library twins on the same text or block size.
// Inputs are prepared before the loops, while temporaries are built and destroyed inside them, so
// their clean-up is timed too. At 42 characters this path is longer than the inline buffer of the
// common std::string implementations.
const char* const kName = "Resources/Levels/Glyph Garden/Level 12.txt";

void BM_DStringCopy(benchmark::State& state) {
  const DString source(kName);
  for (auto _ : state) {
    DString copy(source);
    benchmark::DoNotOptimize(copy.GetText());
  }
}
BENCHMARK(BM_DStringCopy);

// The copy therefore pays for a heap block and a copy of the characters.
void BM_StdStringCopy(benchmark::State& state) {
  const std::string source(kName);
  for (auto _ : state) {
    std::string copy(source);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_StdStringCopy);

void BM_DStringBuildPath(benchmark::State& state) {
  for (auto _ : state) {
    DString path;
    path.SetPath("Resources/Levels", "Level 12");
    path.AppendText(".txt");
    benchmark::DoNotOptimize(path.GetText());
  }
}
BENCHMARK(BM_DStringBuildPath);

// The first piece is 16 characters and the finished path 29, so growth during the appends is part
// of the cost.
void BM_StdStringBuildPath(benchmark::State& state) {
  for (auto _ : state) {
    std::string path("Resources/Levels");
    path += '/';
    path += "Level 12";
    path += ".txt";
    benchmark::DoNotOptimize(path.data());
  }
}
BENCHMARK(BM_StdStringBuildPath);

// The operands differ only in case, so no early mismatch can cut the comparison short.
void BM_DStringCompareNoCase(benchmark::State& state) {
  const DString a(kName);
  DString b(kName);
  b.MakeUpper();
  for (auto _ : state) benchmark::DoNotOptimize(a.CompareNoCase(b));
}
BENCHMARK(BM_DStringCompareNoCase);

void BM_StdStringCompareNoCase(benchmark::State& state) {
  const std::string a(kName);
  std::string b(kName);
  for (char& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Equal characters need the test both ways round, so 42 of them cost 84 calls. The unsigned
  // casts keep negative chars out of tolower.
  auto less = [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  };
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less));
  }
}
BENCHMARK(BM_StdStringCompareNoCase);

// Each block is freed before the next is requested, so one at most is live per iteration; Free
// needs the same size as Alloc.
void BM_PoolAllocFree(benchmark::State& state) {
  CSmallBlockAllocator* allocator = GetSmallBlockAllocator();
  const size_t bytes = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* block = allocator->Alloc(bytes);
    benchmark::DoNotOptimize(block);
    allocator->Free(block, bytes);
  }
}
BENCHMARK(BM_PoolAllocFree)->Arg(16)->Arg(64)->Arg(480);

void BM_HeapNewDelete(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* block = ::operator new(bytes);
    benchmark::DoNotOptimize(block);
    ::operator delete(block);
  }
}
BENCHMARK(BM_HeapNewDelete)->Arg(16)->Arg(64)->Arg(480);

}  // namespace
