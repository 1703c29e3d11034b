#pragma once

// Span kernels: one fixed per-pixel operation applied to a run of n consecutive
// destination pixels, n from 0 to 63 (the 6-bit run length of the run-length rows).
// Every set has a literal form (n source values, and for sets with an alpha stream
// n alpha bytes) and a fill form (one value, one alpha byte). A run costs one
// table lookup and one indirect call: entry n of a row is the kernel for exactly n
// pixels; entries 1 to 16 are specialised for their count, the rest hold the row's
// general loop.
//
// A kernel writes exactly n destination pixels and reads exactly n source values and
// n alpha bytes; it never touches anything beyond them. Fill values arrive holding
// only the unit's bytes (low byte, low 16 bits or blue, green, red).

#include <cstdint>

// alpha is null or ignored for sets without an alpha stream.
using SpanLiteralFn = void (*)(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int n);
// alpha is the run's alpha byte; ignored for sets without an alpha stream.
using SpanFillFn = void (*)(uint8_t* dst, uint32_t value, uint32_t alpha, int n);

// One kernel set: its literal row and its fill row, 64 entries each, and the bytes
// per source value and per destination pixel, so decoders can advance through data
// and destination columns.
struct SpanKernelSet {
  SpanLiteralFn literal[64];
  SpanFillFn fill[64];
  uint8_t sourceUnit;
  uint8_t destUnit;
};

// Position k of a set in the table: rows 2k (literal) and 2k + 1 (fill).
enum SpanSet {
  SpanPlain8,
  SpanLookupA8,
  SpanLookupB8,
  SpanLookupBSwapped8,
  SpanLookupASwapped8,
  SpanPlain16,
  SpanAlpha565,
  SpanLevel565,
  SpanScaledAlpha565,
  SpanAlpha565Mmx,
  SpanLevel565Mmx,
  SpanScaledAlpha565Mmx,
  SpanPlain24,
  SpanAlpha24,
  SpanLevel24,
  SpanScaledAlpha24,
  SpanSetCount
};

extern SpanKernelSet SpanKernelTable[SpanSetCount];

// Single-kernel rows: the same general kernel in every entry; they convert the
// pixel format while drawing runs.
extern SpanKernelSet SpanPalette8To565Set;
extern SpanKernelSet SpanOpaque565To32Set;
extern SpanKernelSet SpanAlpha565To32Set;
extern SpanKernelSet SpanOpaque565To24Set;
extern SpanKernelSet SpanAlpha565To24Set;

// Stores the general kernels in entries 17 to 63 of every row and in every entry of
// the single-kernel rows. Idempotent; the transparent-mask blit type runs it at start-up.
void CompleteSpanKernelTable();

// Fills all 64 entries of both rows of a set with one general kernel each.
void FillSpanKernelSet(SpanKernelSet& set, SpanLiteralFn literal, SpanFillFn fill, uint8_t sourceUnit,
                       uint8_t destUnit);

// The 8-bit lookup sets read a 65,536-byte table; while it has no data they draw nothing.
const uint8_t* LookupTableAData();
const uint8_t* LookupTableBData();
