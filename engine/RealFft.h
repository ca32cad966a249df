#pragma once

#include <cstdint>
#include <vector>

// In-place FFT of a real sequence whose length is a power of two.
//
// forward() turns N real values into the packed spectrum X[b] = sum x[n] e^(-2 pi i b n / N):
// entry 0 holds X[0], entry 1 holds X[N/2] (both real), and for 0 < b < N/2 entries
// 2b and 2b + 1 hold Re X[b] and Im X[b]. inverse() takes that layout back to N real
// values, y[n] = sum X[b] e^(+2 pi i b n / N) over all N bins (X[N - b] = conj X[b]).
// Which direction carries the 1/N is chosen by the scaling; the default scales the
// inverse, so inverse(forward(x)) returns x.
//
// The transform runs as a complex FFT of N/2 points on the even/odd pairs followed by
// the usual split step. Its working arrays belong to the object, so one object serves
// one thread at a time; setSize() builds every table and nothing else allocates.
class RealFft {
public:
    enum class Scaling : int {
        Forward = 0,   // forward scaled by 1/N, inverse unscaled
        Inverse = 1,   // forward unscaled, inverse scaled by 1/N
        Symmetric = 2, // both scaled by 1/sqrt(N)
    };

    static constexpr int kMinSize = 8;
    static constexpr int kMaxSize = 1 << 20;

    RealFft();
    explicit RealFft(int n);

    // Accepts powers of two from kMinSize to kMaxSize; anything else leaves the size as is
    // and returns false. Allocates.
    bool setSize(int n);
    int size() const { return n_; }
    int log2Size() const { return log2n_; }

    void setScaling(Scaling s) { scaling_ = s; }
    Scaling scaling() const { return scaling_; }

    // data holds size() doubles.
    void forward(double* data);
    void inverse(double* data);

private:
    template <bool Inverse> void firstStages(const double* z);
    template <bool Inverse> void complexTransform(const double* z);
    template <bool Inverse> void oneStage(int h);
    template <bool Inverse> void twoStages(int h);
    double factor(bool inverse) const;

    int n_ = 0;
    int log2n_ = 0;
    Scaling scaling_ = Scaling::Inverse;
    // Per butterfly span h (4, 8, ... N/4): the roots e^(-2 pi i j / 2h), j < h, stored at
    // index h + j, so each stage reads its roots contiguously.
    std::vector<double> rootRe_, rootIm_;
    // e^(-2 pi i k / N) for k = 0 .. N/4, used by the split step.
    std::vector<double> splitRe_, splitIm_;
    std::vector<uint32_t> bitReversed_;
    // The complex sequence, real and imaginary parts apart so butterflies run two at a time.
    std::vector<double> re_, im_;
};
