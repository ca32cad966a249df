/*
 * Measures note starts, pitch and medians on plain sample vectors and keeps no state between
 * calls. Input that is too short or silent gives an empty list or 0 instead of an error.
 */
#include "SignalAnalysis.h"

#include <algorithm>
#include <cmath>

namespace signal_analysis {

std::vector<std::size_t> onsets(const std::vector<float>& x, std::size_t hop) {
    // A window longer than a bass period, so the level does not dip at zero crossings.
    constexpr std::size_t window = 960;
    std::vector<double> rms;
    // Only full windows are measured. hop must be above zero, or the loop would not end.
    for (std::size_t i = 0; i + window <= x.size(); i += hop) {
        double sum = 0.0;
        for (std::size_t j = i; j < i + window; ++j)
            sum += double(x[j]) * x[j];
        rms.push_back(std::sqrt(sum / double(window)));
    }
    const double loudest = rms.empty() ? 0.0 : *std::max_element(rms.begin(), rms.end());
    std::vector<std::size_t> out;
    if (loudest <= 1e-6) return out;
    // Two thresholds keep a level wavering between them from counting twice. A signal that is loud
    // from the first window gives no onset until it has been quiet once.
    bool quiet = false;
    for (std::size_t i = 0; i < rms.size(); ++i) {
        if (rms[i] < 0.10 * loudest) quiet = true;
        if (quiet && rms[i] > 0.25 * loudest) {
            out.push_back(i * hop);
            quiet = false;
        }
    }
    return out;
}

double pitchHz(const std::vector<float>& x, double rate, double minHz, double maxHz) {
    // A lag is a period in samples: at 48000 Hz, 40 to 400 Hz gives lags 120 to 1201.
    const auto minLag = static_cast<std::size_t>(rate / maxHz);
    const auto maxLag = static_cast<std::size_t>(rate / minHz) + 1;
    if (x.size() < 2 * maxLag) return 0.0;
    const std::size_t n = x.size() - maxLag - 1; // lags reach maxLag + 1
    auto correlation = [&](std::size_t lag) {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            xy += double(x[i]) * x[i + lag];
            xx += double(x[i]) * x[i];
            yy += double(x[i + lag]) * x[i + lag];
        }
        return xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
    };
    std::vector<double> r(maxLag + 2, 0.0);
    // One lag extra on each side serves the parabola. minLag must be at least 1, so maxHz may not
    // exceed rate.
    for (std::size_t lag = minLag - 1; lag <= maxLag + 1; ++lag)
        r[lag] = correlation(lag);
    std::size_t best = minLag;
    for (std::size_t lag = minLag; lag <= maxLag; ++lag)
        if (r[lag] > r[best]) best = lag;
    if (r[best] <= 0.0) return 0.0;
    // With neighbours 0.8 and 0.9 around a peak of 1.0, the shift is 0.5 * -0.1 / -0.3, about 0.17
    // of a sample.
    const double a = r[best - 1], b = r[best], c = r[best + 1];
    const double denom = a - 2.0 * b + c;
    const double shift = denom != 0.0 ? 0.5 * (a - c) / denom : 0.0;
    return rate / (double(best) + shift);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    // An even count gives the upper middle value: 3 for {1, 2, 3, 4}.
    return v[v.size() / 2];
}

} // namespace signal_analysis
