#include "RealFft.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "DspConstants.h"

namespace {

// Two doubles in one SSE2 register; plain x86-64 has them, no target flags needed.
typedef double Pair __attribute__((vector_size(16)));

inline Pair load(const double* p) {
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store(double* p, Pair v) {
    std::memcpy(p, &v, sizeof v);
}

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
    rootRe_.assign(static_cast<size_t>(m), 0.0);
    rootIm_.assign(static_cast<size_t>(m), 0.0);
    for (int h = 4; h < m; h <<= 1) {
        for (int j = 0; j < h; ++j) {
            const auto [c, s] = unitRoot(j, 2 * h);
            rootRe_[static_cast<size_t>(h + j)] = c;
            rootIm_[static_cast<size_t>(h + j)] = -s;
        }
    }
    splitRe_.assign(static_cast<size_t>(m / 2 + 1), 0.0);
    splitIm_.assign(static_cast<size_t>(m / 2 + 1), 0.0);
    for (int k = 0; k <= m / 2; ++k) {
        const auto [c, s] = unitRoot(k, n);
        splitRe_[static_cast<size_t>(k)] = c;
        splitIm_[static_cast<size_t>(k)] = -s;
    }
    bitReversed_.assign(static_cast<size_t>(m), 0);
    const int bits = log2n_ - 1;
    for (int i = 0; i < m; ++i) {
        uint32_t r = 0;
        for (int b = 0; b < bits; ++b)
            if (i & (1 << b)) r |= 1u << (bits - 1 - b);
        bitReversed_[static_cast<size_t>(i)] = r;
    }
    re_.assign(static_cast<size_t>(m), 0.0);
    im_.assign(static_cast<size_t>(m), 0.0);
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

// The first two radix-2 stages, fused with the bit-reversal permutation: reads the
// complex input z (interleaved) in natural order and leaves the result in re_/im_.
// Output group 4t..4t+3 holds z[b], z[b + m/2], z[b + m/4], z[b + 3m/4] with
// b = rev(4t) before these stages; their roots are 1 and -i (or +i), so no multiplies.
template <bool Inverse> void RealFft::firstStages(const double* z) {
    const int m = n_ / 2;
    const int quarter = m / 4;
    // Multiplying by -i (forward) or +i (inverse) swaps the parts and flips one sign.
    const Pair sign = Inverse ? Pair{-1.0, 1.0} : Pair{1.0, -1.0};
    for (int b = 0; b < quarter; ++b) {
        const Pair x0 = load(z + 2 * b);
        const Pair x1 = load(z + 2 * (b + 2 * quarter));
        const Pair x2 = load(z + 2 * (b + quarter));
        const Pair x3 = load(z + 2 * (b + 3 * quarter));
        const Pair r0 = x0 + x1, r1 = x0 - x1;
        const Pair r2 = x2 + x3, r3 = x2 - x3;
        const Pair t = Pair{r3[1], r3[0]} * sign;
        const Pair y0 = r0 + r2, y2 = r0 - r2;
        const Pair y1 = r1 + t, y3 = r1 - t;
        const size_t p = bitReversed_[static_cast<size_t>(b)];
        re_[p] = y0[0];
        im_[p] = y0[1];
        re_[p + 1] = y1[0];
        im_[p + 1] = y1[1];
        re_[p + 2] = y2[0];
        im_[p + 2] = y2[1];
        re_[p + 3] = y3[0];
        im_[p + 3] = y3[1];
    }
}

// Radix-2 decimation in time, from the interleaved complex input z into re_/im_.
template <bool Inverse> void RealFft::complexTransform(const double* z) {
    const int m = n_ / 2;
    firstStages<Inverse>(z);
    for (int h = 4; h < m; h *= 4) {
        if (2 * h < m)
            twoStages<Inverse>(h);
        else
            oneStage<Inverse>(h);
    }
}

// One radix-2 stage of span h.
template <bool Inverse> void RealFft::oneStage(int h) {
    const int m = n_ / 2;
    const double* wRe = rootRe_.data() + h;
    const double* wIm = rootIm_.data() + h;
    for (int s = 0; s < m; s += 2 * h) {
        double* pr = re_.data() + s;
        double* pi = im_.data() + s;
        double* qr = pr + h;
        double* qi = pi + h;
        for (int j = 0; j < h; j += 2) {
            const Pair wr = load(wRe + j);
            const Pair wi = Inverse ? -load(wIm + j) : load(wIm + j);
            const Pair xr = load(qr + j), xi = load(qi + j);
            const Pair vr = xr * wr - xi * wi;
            const Pair vi = xr * wi + xi * wr;
            const Pair ur = load(pr + j), ui = load(pi + j);
            store(pr + j, ur + vr);
            store(pi + j, ui + vi);
            store(qr + j, ur - vr);
            store(qi + j, ui - vi);
        }
    }
}

// The radix-2 stages of spans h and 2h in one pass over the data: the same arithmetic
// as two single stages, with half the loads and stores. The root of the second stage
// for j + h is the one for j turned by -i (or +i).
template <bool Inverse> void RealFft::twoStages(int h) {
    const int m = n_ / 2;
    const double* w1Re = rootRe_.data() + h;
    const double* w1Im = rootIm_.data() + h;
    const double* w2Re = rootRe_.data() + 2 * h;
    const double* w2Im = rootIm_.data() + 2 * h;
    for (int s = 0; s < m; s += 4 * h) {
        double* r0 = re_.data() + s;
        double* i0 = im_.data() + s;
        double* r1 = r0 + h;
        double* i1 = i0 + h;
        double* r2 = r1 + h;
        double* i2 = i1 + h;
        double* r3 = r2 + h;
        double* i3 = i2 + h;
        for (int j = 0; j < h; j += 2) {
            const Pair ar = load(w1Re + j);
            const Pair ai = Inverse ? -load(w1Im + j) : load(w1Im + j);
            const Pair br = load(w2Re + j);
            const Pair bi = Inverse ? -load(w2Im + j) : load(w2Im + j);

            const Pair x1r = load(r1 + j), x1i = load(i1 + j);
            const Pair t1r = x1r * ar - x1i * ai, t1i = x1r * ai + x1i * ar;
            const Pair x0r = load(r0 + j), x0i = load(i0 + j);
            const Pair b0r = x0r + t1r, b0i = x0i + t1i;
            const Pair b1r = x0r - t1r, b1i = x0i - t1i;

            const Pair x3r = load(r3 + j), x3i = load(i3 + j);
            const Pair t3r = x3r * ar - x3i * ai, t3i = x3r * ai + x3i * ar;
            const Pair x2r = load(r2 + j), x2i = load(i2 + j);
            const Pair b2r = x2r + t3r, b2i = x2i + t3i;
            const Pair b3r = x2r - t3r, b3i = x2i - t3i;

            const Pair u2r = b2r * br - b2i * bi, u2i = b2r * bi + b2i * br;
            store(r0 + j, b0r + u2r);
            store(i0 + j, b0i + u2i);
            store(r2 + j, b0r - u2r);
            store(i2 + j, b0i - u2i);

            // b3 times the root for j + h: (b3 w) turned by -i (forward) or +i (inverse).
            const Pair vr = b3r * br - b3i * bi, vi = b3r * bi + b3i * br;
            const Pair u3r = Inverse ? -vi : vi;
            const Pair u3i = Inverse ? vr : -vr;
            store(r1 + j, b1r + u3r);
            store(i1 + j, b1i + u3i);
            store(r3 + j, b1r - u3r);
            store(i3 + j, b1i - u3i);
        }
    }
}

void RealFft::forward(double* data) {
    const int m = n_ / 2;
    // x[2n] + i x[2n+1] is z[n]: the data already is the complex input.
    complexTransform<false>(data);
    // Split the spectrum Z of z[n] = x[2n] + i x[2n+1] into the spectrum X of x:
    // X[k] = E + W^k O with E = (Z[k] + conj Z[m-k]) / 2, O = (Z[k] - conj Z[m-k]) / 2i,
    // and X[m-k] = conj(E - W^k O).
    const double f = factor(false);
    data[0] = (re_[0] + im_[0]) * f;
    data[1] = (re_[0] - im_[0]) * f;
    for (int k = 1; k <= m / 2; ++k) {
        const int j = m - k;
        const double zkr = re_[static_cast<size_t>(k)], zki = im_[static_cast<size_t>(k)];
        const double zjr = re_[static_cast<size_t>(j)], zji = im_[static_cast<size_t>(j)];
        const double er = 0.5 * (zkr + zjr), ei = 0.5 * (zki - zji);
        const double orr = 0.5 * (zki + zji), oi = -0.5 * (zkr - zjr);
        const double wr = splitRe_[static_cast<size_t>(k)], wi = splitIm_[static_cast<size_t>(k)];
        const double tr = wr * orr - wi * oi, ti = wr * oi + wi * orr;
        data[2 * j] = (er - tr) * f;
        data[2 * j + 1] = (ti - ei) * f;
        data[2 * k] = (er + tr) * f;
        data[2 * k + 1] = (ei + ti) * f;
    }
}

void RealFft::inverse(double* data) {
    const int m = n_ / 2;
    // Rebuild 2 Z[k] = 2E + i 2O from the packed half spectrum (the inverse of the split),
    // in place: each step reads and writes only entries k and m - k.
    const double x0 = data[0], xm = data[1];
    data[0] = x0 + xm;
    data[1] = x0 - xm;
    for (int k = 1; k <= m / 2; ++k) {
        const int j = m - k;
        const double xkr = data[2 * k], xki = data[2 * k + 1];
        const double xjr = data[2 * j], xji = data[2 * j + 1];
        const double er = xkr + xjr, ei = xki - xji;
        const double dr = xkr - xjr, di = xki + xji;
        const double wr = splitRe_[static_cast<size_t>(k)], wi = splitIm_[static_cast<size_t>(k)];
        const double orr = dr * wr + di * wi, oi = di * wr - dr * wi;
        data[2 * j] = er + oi;
        data[2 * j + 1] = orr - ei;
        data[2 * k] = er - oi;
        data[2 * k + 1] = ei + orr;
    }
    complexTransform<true>(data);
    // The complex pass on 2Z leaves the unscaled sum, N times the exact inverse.
    const double f = factor(true);
    for (int n = 0; n < m; ++n) {
        data[2 * n] = re_[static_cast<size_t>(n)] * f;
        data[2 * n + 1] = im_[static_cast<size_t>(n)] * f;
    }
}
