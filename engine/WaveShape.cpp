#include "WaveShape.h"

#include <algorithm>
#include <cmath>

#include "DspConstants.h"
#include "Rounding.h"

namespace waveshape {
namespace {

// Split point of Pulse and SkewedSaw, nearest(width * 2047) held inside 1..2047
// (a width that is not a number gives 1).
int splitPoint(double width) {
    const double q = roundHalfUp(width * 2047.0);
    if (!(q >= 1.0)) return 1;
    if (q > 2047.0) return 2047;
    return static_cast<int>(q);
}

void writeSkewedSaw(int q, double* out) {
    // For q = 1 the rising segment is the single value 0.
    if (q == 1) {
        out[0] = 0.0;
    } else {
        for (int i = 0; i < q; ++i)
            out[i] = static_cast<double>(i) / (q - 1);
    }
    for (int i = q; i < kLength; ++i)
        out[i] = static_cast<double>(i - q) / (kLength - q) - 1.0;
}

void writeSine(double* out) {
    for (int i = 0; i < kLength; ++i)
        out[i] = std::sin(dsp::kTwoPi * i / kLength);
}

void writeTriangle(double* out) {
    for (int i = 0; i < kLength; ++i) {
        const double x = i / 512.0;
        out[i] = i < 512 ? x : (i < 1536 ? 2.0 - x : x - 4.0);
    }
}

void writePulse(int q, double* out) {
    for (int i = 0; i < kLength; ++i)
        out[i] = i < q ? 1.0 : -1.0;
}

} // namespace

void writeShapedSquare(const ShapeSettings& settings, double* out) {
    writeSkewedSaw(1024, out);
    for (int i = 0; i < kLength; ++i)
        out[i] = -std::tanh(settings.drive * out[i] + settings.offset);

    const double s = roundHalfUp(settings.phaseShift * 2048.0 / 360.0);
    // A shift that is not a finite number leaves the cycle unrotated.
    if (s == 0.0 || !std::isfinite(s)) return;
    // Whole turns change nothing: bring |s| into 1..2048.
    const int m = static_cast<int>(std::fmod(std::fabs(s) - 1.0, 2048.0)) + 1;
    if (s > 0)
        std::rotate(out, out + (kLength - m) % kLength, out + kLength); // to the right
    else
        std::rotate(out, out + m % kLength, out + kLength); // to the left
}

void writePrototype(int32_t code, const ShapeSettings& settings, double* out) {
    switch (static_cast<WaveShape>(code)) {
    case WaveShape::Triangle:
        writeTriangle(out);
        break;
    case WaveShape::Pulse:
        writePulse(splitPoint(settings.width), out);
        break;
    case WaveShape::SkewedSaw:
        writeSkewedSaw(splitPoint(settings.width), out);
        break;
    case WaveShape::ShapedSquare:
        writeShapedSquare(settings, out);
        break;
    case WaveShape::Saw:
        writeSkewedSaw(splitPoint(0.5), out); // nearest(1023.5) = 1024, whatever the width
        break;
    default:
        writeSine(out);
        break;
    }
}

} // namespace waveshape
