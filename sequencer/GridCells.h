#pragma once

#include <array>

// The 18 x 16 step grid: cell = row * 16 + column, column = step index.
// Rows 0..12 are keys 12..0, then octave up, octave down, accent, slide, gate.
namespace grid {
constexpr int kRows = 18;
constexpr int kColumns = 16;
constexpr int kCells = kRows * kColumns; // 288
constexpr int kKeyRows = 13;
constexpr int kOctaveUpRow = 13;
constexpr int kOctaveDownRow = 14;
constexpr int kAccentRow = 15;
constexpr int kSlideRow = 16;
constexpr int kGateRow = 17;
} // namespace grid

using GridCells = std::array<bool, grid::kCells>;
