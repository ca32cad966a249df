#include "IParam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void IParam::initSwitch(const std::string& name, bool defaultOn, const std::string& label,
                        int flags) {
    name_ = name;
    label_ = label;
    kind_ = Kind::Switch;
    flags_ = flags;
    default_ = defaultOn ? 1.0 : 0.0;
    min_ = 0.0;
    max_ = 1.0;
    step_ = 1.0;
    set(default_);
}

void IParam::initContinuous(const std::string& name, double defaultValue, double min, double max,
                            double step, const std::string& label, int flags) {
    name_ = name;
    label_ = label;
    kind_ = Kind::Continuous;
    flags_ = flags;
    default_ = defaultValue;
    min_ = min;
    max_ = max;
    step_ = step;
    set(default_);
}

void IParam::initInteger(const std::string& name, int defaultValue, int min, int max,
                         const std::string& label, int flags) {
    name_ = name;
    label_ = label;
    kind_ = Kind::Integer;
    flags_ = flags;
    default_ = defaultValue;
    min_ = min;
    max_ = max;
    step_ = 1.0;
    set(default_);
}

double IParam::constrain(double v) const {
    if (std::isnan(v)) return v;
    if (v <= min_) return min_;
    if (v >= max_) return max_;
    // A host's "reset to default" gives the default as the table states it,
    // even where it lies off the step grid (Drive 36.9 dB), and also when it
    // travelled as a float.
    if (std::fabs(v - default_) <= 1e-6 * std::max(1.0, std::fabs(default_))) return default_;
    if (step_ > 0.0) {
        // Snap to the nearest multiple of the step; halves go up. A continuous
        // value that already lies on the grid keeps its exact representation,
        // so -16.9 typed by a user stays -16.9 rather than 169 * 0.1.
        // Integers and switches always take the step itself: a drag that ends
        // at 23.999999999999932 means 24, and callers truncate these values.
        const double snapped = std::floor(v / step_ + 0.5) * step_;
        if (kind_ != Kind::Continuous || std::fabs(snapped - v) > 1e-9 * step_) v = snapped;
        if (v < min_) v = min_;
        if (v > max_) v = max_;
    }
    return v;
}

bool IParam::setFromUser(double v) {
    if (std::isnan(v)) return false;
    set(constrain(v));
    return true;
}

double IParam::toNormalized(double v) const {
    if (max_ <= min_) return 0.0;
    const double n = (v - min_) / (max_ - min_);
    return n < 0.0 ? 0.0 : (n > 1.0 ? 1.0 : n);
}

double IParam::fromNormalized(double normalized) const {
    if (normalized < 0.0) normalized = 0.0;
    if (normalized > 1.0) normalized = 1.0;
    return constrain(min_ + normalized * (max_ - min_));
}

std::string IParam::displayText() const {
    return displayText(value());
}

std::string IParam::displayText(double v) const {
    if (kind_ == Kind::Switch) return v == 1.0 ? "on" : "off";
    char text[64];
    if (kind_ == Kind::Integer || step_ >= 1.0)
        std::snprintf(text, sizeof text, "%.0f", v);
    else
        std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}
