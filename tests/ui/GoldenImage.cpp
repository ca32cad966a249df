/*
 * Compares two images pixel by pixel, and wraps that in a check against a stored reference that
 * reports failure as text. The check either rewrites the reference and stops, or reads it,
 * compares, and leaves images on disk only when something is wrong. Size mismatches and exceptions
 * end up in the same problem text as pixel differences.
 */
#include "GoldenImage.h"

#include <algorithm>
#include <cstdlib>

#include "PngFile.h"

namespace golden {

Comparison compare(const ImageBuffer& actual, const ImageBuffer& expected, int tolerance) {
    Comparison c;
    c.sizeMatches = actual.width() == expected.width() && actual.height() == expected.height();
    // The counts are still zero here, so a caller must look at sizeMatches before reading zero
    // differing pixels as equality.
    if (!c.sizeMatches) return c;
    c.difference = ImageBuffer(actual.width(), actual.height());
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const uint8_t* a = actual.pixel(x, y);
            const uint8_t* e = expected.pixel(x, y);
            // A pixel is judged by its worst channel, alpha included, so it counts once however
            // many channels are off.
            int worst = 0;
            for (int k = 0; k < 4; ++k)
                worst = std::max(worst, std::abs(int(a[k]) - int(e[k])));
            c.largestDifference = std::max(c.largestDifference, worst);
            if (worst > tolerance) ++c.differingPixels;
            // Red where beyond the tolerance, yellow where within it, black where equal.
            const auto shade = static_cast<uint8_t>(std::min(255, worst * 8));
            // The factor 8 makes small errors visible: a difference of 3 gives shade 24, 30 gives
            // 240, and from 32 on it stays at 255.
            uint8_t* d = c.difference.pixel(x, y);
            d[0] = shade;
            d[1] = worst > tolerance ? 0 : shade;
            d[2] = 0;
            d[3] = 255;
        }
    return c;
}

std::string check(const ImageBuffer& actual, const std::string& name,
                  const std::filesystem::path& referenceDir, const std::filesystem::path& outputDir,
                  int tolerance) {
    const std::filesystem::path reference = referenceDir / (name + ".png");
    const char* update = std::getenv("CORVANE_UPDATE_GOLDEN");
    // Only the exact value "1" switches to writing. Nothing is compared in that mode, so the check
    // reports success.
    if (update != nullptr && std::string(update) == "1") {
        std::filesystem::create_directories(referenceDir);
        png::write(reference, actual);
        return {};
    }
    std::string problem;
    Comparison c;
    try {
        c = compare(actual, png::read(reference), tolerance);
        if (!c.sizeMatches)
            problem = "size differs from " + reference.string();
        else if (c.differingPixels > 0)
            problem = std::to_string(c.differingPixels) + " pixels differ by more than " +
                      std::to_string(tolerance) + " (largest " +
                      std::to_string(c.largestDifference) + ") from " + reference.string();
    } catch (const std::exception& e) {
        // If reading the reference throws, c keeps its default sizeMatches of false, so only the
        // actual image is written below.
        problem = e.what();
    }
    if (problem.empty()) return {};
    std::filesystem::create_directories(outputDir);
    png::write(outputDir / (name + "-actual.png"), actual);
    if (c.sizeMatches) png::write(outputDir / (name + "-diff.png"), c.difference);
    return problem + "; actual image and difference written to " + outputDir.string();
}

} // namespace golden
