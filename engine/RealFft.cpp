#include "RealFft.h"

#include <cmath>

#include "DspConstants.h"

namespace {

// cos and sin of 2 pi k / n for 0 <= k <= n / 2, folded into the first octant so that
// the quarter and half turns come out exact and symmetric points agree to the last bit.
std::pair<double, double> unitRoot(int k, int n) {
    if (8 * k <= n) {
        const double a = dsp::kTwoPi * k / n;
        return {std::cos(a), std::sin(a)};
    }
    if (8 * k <= 3 * n) {
        const double a = dsp::kTwoPi * (n / 4 - k) / n;
        return {std::sin(a), std::cos(a)};
    }
    const double a = dsp::kTwoPi * (n / 2 - k) / n;
    return {-std::cos(a), std::sin(a)};
}

} // namespace

RealFft::RealFft() : RealFft(256) {}

RealFft::RealFft(int n) {
    setSize(n);
}

bool RealFft::setSize(int n) {
    if (n < kMinSize || n > kMaxSize || (n & (n - 1)) != 0) return false;
    if (n == n_) return true;
    n_ = n;
    log2n_ = 0;
    while ((1 << (log2n_ + 1)) <= n)
        ++log2n_;

    const int m = n / 2; // complex points
    stageRoots_.assign(static_cast<size_t>(2 * m), 0.0);
    for (int h = 1; h < m; h <<= 1) {
        for (int j = 0; j < h; ++j) {
            const auto [c, s] = unitRoot(j, 2 * h);
            stageRoots_[static_cast<size_t>(2 * (h - 1 + j))] = c;
            stageRoots_[static_cast<size_t>(2 * (h - 1 + j) + 1)] = -s;
        }
    }
    splitRoots_.assign(static_cast<size_t>(2 * (m / 2 + 1)), 0.0);
    for (int k = 0; k <= m / 2; ++k) {
        const auto [c, s] = unitRoot(k, n);
        splitRoots_[static_cast<size_t>(2 * k)] = c;
        splitRoots_[static_cast<size_t>(2 * k + 1)] = -s;
    }
    swaps_.clear();
    const int bits = log2n_ - 1;
    for (int i = 0; i < m; ++i) {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            if (i & (1 << b)) r |= 1 << (bits - 1 - b);
        if (r > i) swaps_.emplace_back(static_cast<uint32_t>(i), static_cast<uint32_t>(r));
    }
    return true;
}

double RealFft::factor(bool inverse) const {
    switch (scaling_) {
    case Scaling::Forward:
        return inverse ? 1.0 : 1.0 / n_;
    case Scaling::Symmetric:
        return 1.0 / std::sqrt(static_cast<double>(n_));
    case Scaling::Inverse:
    default:
        return inverse ? 1.0 / n_ : 1.0;
    }
}

template <bool Inverse> void RealFft::complexTransform(double* a) const {
    const int m = n_ / 2;
    for (const auto& [i, j] : swaps_) {
        std::swap(a[2 * i], a[2 * j]);
        std::swap(a[2 * i + 1], a[2 * j + 1]);
    }
    // Spans 1 and 2 together: their roots are 1 and -i (or +i), so no multiplies.
    for (int s = 0; s < m; s += 4) {
        double* p = a + 2 * s;
        const double r0 = p[0] + p[2], i0 = p[1] + p[3];
        const double r1 = p[0] - p[2], i1 = p[1] - p[3];
        const double r2 = p[4] + p[6], i2 = p[5] + p[7];
        const double r3 = p[4] - p[6], i3 = p[5] - p[7];
        p[0] = r0 + r2;
        p[1] = i0 + i2;
        p[4] = r0 - r2;
        p[5] = i0 - i2;
        // (r3 + i i3) times -i (forward) or +i (inverse)
        const double tr = Inverse ? -i3 : i3;
        const double ti = Inverse ? r3 : -r3;
        p[2] = r1 + tr;
        p[3] = i1 + ti;
        p[6] = r1 - tr;
        p[7] = i1 - ti;
    }
    for (int h = 4; h < m; h <<= 1) {
        const double* w = stageRoots_.data() + 2 * (h - 1);
        for (int s = 0; s < m; s += 2 * h) {
            double* p = a + 2 * s;
            double* q = p + 2 * h;
            for (int j = 0; j < h; ++j) {
                const double wr = w[2 * j];
                const double wi = Inverse ? -w[2 * j + 1] : w[2 * j + 1];
                const double vr = q[2 * j] * wr - q[2 * j + 1] * wi;
                const double vi = q[2 * j] * wi + q[2 * j + 1] * wr;
                q[2 * j] = p[2 * j] - vr;
                q[2 * j + 1] = p[2 * j + 1] - vi;
                p[2 * j] += vr;
                p[2 * j + 1] += vi;
            }
        }
    }
}

void RealFft::forward(double* data) const {
    const int m = n_ / 2;
    complexTransform<false>(data);
    // Split the spectrum Z of z[n] = x[2n] + i x[2n+1] into the spectrum X of x:
    // X[k] = E + W^k O with E = (Z[k] + conj Z[m-k]) / 2, O = (Z[k] - conj Z[m-k]) / 2i,
    // and X[m-k] = conj(E - W^k O).
    const double z0r = data[0], z0i = data[1];
    data[0] = z0r + z0i;
    data[1] = z0r - z0i;
    for (int k = 1; k <= m / 2; ++k) {
        const int j = m - k;
        const double zkr = data[2 * k], zki = data[2 * k + 1];
        const double zjr = data[2 * j], zji = data[2 * j + 1];
        const double er = 0.5 * (zkr + zjr), ei = 0.5 * (zki - zji);
        const double orr = 0.5 * (zki + zji), oi = -0.5 * (zkr - zjr);
        const double wr = splitRoots_[static_cast<size_t>(2 * k)];
        const double wi = splitRoots_[static_cast<size_t>(2 * k + 1)];
        const double tr = wr * orr - wi * oi, ti = wr * oi + wi * orr;
        data[2 * j] = er - tr;
        data[2 * j + 1] = ti - ei;
        data[2 * k] = er + tr;
        data[2 * k + 1] = ei + ti;
    }
    const double f = factor(false);
    if (f != 1.0)
        for (int i = 0; i < n_; ++i)
            data[i] *= f;
}

void RealFft::inverse(double* data) const {
    const int m = n_ / 2;
    // Rebuild 2 Z[k] = 2E + i 2O from the packed half spectrum (the inverse of the split).
    const double x0 = data[0], xm = data[1];
    data[0] = x0 + xm;
    data[1] = x0 - xm;
    for (int k = 1; k <= m / 2; ++k) {
        const int j = m - k;
        const double xkr = data[2 * k], xki = data[2 * k + 1];
        const double xjr = data[2 * j], xji = data[2 * j + 1];
        const double er = xkr + xjr, ei = xki - xji;
        const double dr = xkr - xjr, di = xki + xji;
        const double wr = splitRoots_[static_cast<size_t>(2 * k)];
        const double wi = splitRoots_[static_cast<size_t>(2 * k + 1)];
        const double orr = dr * wr + di * wi, oi = di * wr - dr * wi;
        data[2 * j] = er + oi;
        data[2 * j + 1] = orr - ei;
        data[2 * k] = er - oi;
        data[2 * k + 1] = ei + orr;
    }
    complexTransform<true>(data);
    // The complex pass on 2Z leaves the unscaled sum, N times the exact inverse.
    const double f = factor(true);
    if (f != 1.0)
        for (int i = 0; i < n_; ++i)
            data[i] *= f;
}
