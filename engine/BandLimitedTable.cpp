#include "BandLimitedTable.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "BitCast.h"

namespace {

// The tables generated last in this process, by what they were generated
// from (bit for bit). Every new voice generates the same few (the saw and the
// shaped square at its start-up and reset settings), and so does every new
// instrument a host or a fuzzer creates; a copy of 200 kB costs far less than
// the twelve FFTs of a generation. Shared by all tables of the process behind
// a lock: tables are generated on editing threads and while no audio runs,
// never on the audio thread. Each slot allocates once, when first filled.
class RecentTables {
public:
    using Key = BandLimitedTable::Source;

    static RecentTables& instance() {
        static RecentTables tables;
        return tables;
    }

    bool copy(const Key& key, std::vector<double>& prototype, std::vector<double>& levels) {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const Slot& slot : slots_)
            if (slot.filled && slot.key == key) {
                std::copy(slot.prototype.begin(), slot.prototype.end(), prototype.begin());
                std::copy(slot.levels.begin(), slot.levels.end(), levels.begin());
                return true;
            }
        return false;
    }

    void keep(const Key& key, const std::vector<double>& prototype,
              const std::vector<double>& levels) {
        const std::lock_guard<std::mutex> lock(mutex_);
        Slot& slot = slots_[next_];
        next_ = (next_ + 1) % slots_.size();
        slot.key = key;
        slot.prototype = prototype;
        slot.levels = levels;
        slot.filled = true;
    }

private:
    struct Slot {
        Key key;
        bool filled = false;
        std::vector<double> prototype;
        std::vector<double> levels;
    };
    std::mutex mutex_;
    std::array<Slot, 8> slots_;
    std::size_t next_ = 0;
};

} // namespace

BandLimitedTable::BandLimitedTable()
    : prototype_(kLength, 0.0), levels_(static_cast<size_t>(kLevels * kLevelLength), 0.0),
      spectrum_(kLength, 0.0) {
    fft_.setSize(kLength);
    fft_.setScaling(RealFft::Scaling::Inverse);
}

void BandLimitedTable::setShape(int32_t code) {
    if (code == shape_) return;
    shape_ = code;
    generate();
}

void BandLimitedTable::generate() {
    generateFrom(false);
}

void BandLimitedTable::generateShaped() {
    generateFrom(true);
}

void BandLimitedTable::generateFrom(bool shapedSquare) {
    const Source key{shapedSquare ? 0 : shape_, shapedSquare,
                     bitCast<uint64_t>(width),  bitCast<uint64_t>(drive),
                     bitCast<uint64_t>(offset), bitCast<uint64_t>(phaseShift)};
    // Already generated from these (a voice restarted, a reset to the settings it has).
    if (generated_ && key == made_) return;
    generated_ = true;
    made_ = key;
    RecentTables& recent = RecentTables::instance();
    if (recent.copy(key, prototype_, levels_)) return;
    if (shapedSquare)
        waveshape::writeShapedSquare(settings(), prototype_.data());
    else
        waveshape::writePrototype(shape_, settings(), prototype_.data());
    buildLevels();
    recent.keep(key, prototype_, levels_);
}

void BandLimitedTable::buildLevels() {
    auto setGuards = [](double* level) { std::copy(level, level + kGuard, level + kLength); };

    std::copy(prototype_.begin(), prototype_.end(), levelData(0));
    setGuards(levelData(0));

    double* spectrum = spectrum_.data();
    std::copy(prototype_.begin(), prototype_.end(), spectrum);
    fft_.forward(spectrum);
    spectrum[0] = 0.0; // mean
    spectrum[1] = 0.0; // Nyquist term
    // Each level drops the upper half of the harmonics the previous one kept; the
    // spectrum carries over, so the clearing accumulates.
    for (int k = 1; k < kLevels; ++k) {
        std::fill(spectrum + (kLength >> k), spectrum + (kLength >> (k - 1)), 0.0);
        double* level = levelData(k);
        std::copy(spectrum, spectrum + kLength, level);
        fft_.inverse(level);
        setGuards(level);
    }
}
