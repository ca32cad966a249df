#pragma once

#include <atomic>
#include <string>

// One automatable value of a plug-in. The value is a relaxed atomic so the
// audio thread may read it while the user-interface thread writes it.
class IParam {
public:
    enum class Kind { Switch, Continuous, Integer };
    static constexpr int kFlagNone = 0;
    static constexpr int kFlagCannotAutomate = 1;

    IParam() = default;
    IParam(const IParam&) = delete;
    IParam& operator=(const IParam&) = delete;

    void initSwitch(const std::string& name, bool defaultOn, const std::string& label = "",
                    int flags = kFlagNone);
    void initContinuous(const std::string& name, double defaultValue, double min, double max,
                        double step, const std::string& label = "", int flags = kFlagNone);
    void initInteger(const std::string& name, int defaultValue, int min, int max,
                     const std::string& label = "", int flags = kFlagNone);

    double value() const { return value_.load(std::memory_order_relaxed); }
    // Stores the value as given (used for defaults and resets).
    void set(double v) { value_.store(v, std::memory_order_relaxed); }
    // Clamps to the range and snaps to the step. NaN is refused (returns false,
    // value unchanged); infinities clamp to the nearest end.
    bool setFromUser(double v);
    // Value the given raw input would become under setFromUser (NaN stays NaN).
    double constrain(double v) const;

    double toNormalized(double v) const;
    double fromNormalized(double normalized) const;
    double normalized() const { return toNormalized(value()); }

    // The stored name: it identifies the parameter in state files, LV2 port
    // symbols and wherever a saved reference must keep working.
    const std::string& name() const { return name_; }
    // The name a person reads (readouts, host parameter lists, menus): the
    // stored name unless the table gives one that reads better.
    const std::string& displayName() const { return displayName_.empty() ? name_ : displayName_; }
    void setDisplayName(const std::string& displayName) { displayName_ = displayName; }
    const std::string& label() const { return label_; }
    Kind kind() const { return kind_; }
    int flags() const { return flags_; }
    bool canAutomate() const { return (flags_ & kFlagCannotAutomate) == 0; }
    double defaultValue() const { return default_; }
    double min() const { return min_; }
    double max() const { return max_; }
    double step() const { return step_; }
    // "off"/"on" for switches, the number otherwise.
    std::string displayText() const;
    std::string displayText(double v) const;

private:
    std::string name_;
    std::string displayName_;
    std::string label_;
    Kind kind_ = Kind::Continuous;
    int flags_ = kFlagNone;
    double default_ = 0.0;
    double min_ = 0.0;
    double max_ = 1.0;
    double step_ = 0.001;
    std::atomic<double> value_{0.0};
};
