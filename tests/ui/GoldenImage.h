#pragma once

#include <filesystem>
#include <string>

#include "ImageBuffer.h"

// Compares a rendered image with a committed reference PNG.
namespace golden {

struct Comparison {
    bool sizeMatches = false;
    int differingPixels = 0; // pixels with a channel off by more than the tolerance
    int largestDifference = 0;
    ImageBuffer difference; // black where equal, the scaled difference elsewhere
};

Comparison compare(const ImageBuffer& actual, const ImageBuffer& expected, int tolerance);

// Checks `actual` against <referenceDir>/<name>.png. With CORVANE_UPDATE_GOLDEN=1
// in the environment the reference is written instead. On a mismatch the
// actual image and a difference image go to <outputDir>/<name>-actual.png
// and <name>-diff.png, and the returned text says where; empty means equal.
std::string check(const ImageBuffer& actual, const std::string& name,
                  const std::filesystem::path& referenceDir, const std::filesystem::path& outputDir,
                  int tolerance = 3);

} // namespace golden
