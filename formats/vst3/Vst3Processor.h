#pragma once

#include <array>
#include <memory>
#include <vector>

#include "HostCallFeeder.h"
#include "TimedHostEvent.h"
#include "Vst3Instrument.h"
#include "Vst3Object.h"

namespace vst3 {

// The audio half of the plug-in (IComponent, IAudioProcessor,
// IConnectionPoint): one event input, one stereo output, 32- or 64-bit
// samples. Parameter changes come as normalised values in the process
// call's queues, each point taking effect at its frame; notes as note
// events; the transport from the process context. The state is the
// instrument's whole state, the same JSON document as the other formats'.
//
// It owns the instrument and tells its controller where it is through the
// connection points, so the editor can show it (the two run in one process:
// the classes are not marked distributable).
//
// Threads: process on the audio thread; the rest on the host's main thread.
class Processor : public Object {
public:
    Processor();
    ~Processor() override;
    v3_result queryInterface(const v3_tuid iid, void** face) override;

    // --- the host's calls ---
    v3_result setBusArrangements(v3_speaker_arrangement* inputs, int32_t inputCount,
                                 v3_speaker_arrangement* outputs, int32_t outputCount);
    v3_result busArrangement(int32_t direction, int32_t index, v3_speaker_arrangement* out);
    int32_t busCount(int32_t type, int32_t direction) const;
    v3_result busInfo(int32_t type, int32_t direction, int32_t index, v3_bus_info* info) const;
    v3_result setupProcessing(const v3_process_setup* setup);
    v3_result setActive(bool active);
    v3_result process(v3_process_data* data);
    v3_result setState(v3_bstream** stream);
    v3_result getState(v3_bstream** stream);
    v3_result connect(v3_connection_point** other);
    v3_result disconnect(v3_connection_point** other);
    v3_result notify(v3_message** message);

private:
    int takeEvents(const v3_process_data& data);
    v3_result render(v3_process_data& data);
    // What the instrument changed by itself, as output parameter changes.
    void tellHost(v3_process_data& data);
    void tellController();

    Face component_;
    Face audio_;
    Face connection_;
    std::shared_ptr<Instrument> instrument_;
    HostCallFeeder feeder_;
    v3_connection_point** controller_ = nullptr;
    double rate_ = 44100.0;
    bool active_ = false;
    std::vector<float> scratchLeft_, scratchRight_; // 64-bit processing
    std::array<TimedHostEvent, 4096> events_{};
    std::vector<bool> hostParameter_;
};

// The text of a whole stream, at most `limit` bytes; false on a read error or a longer stream.
bool readStream(v3_bstream** stream, std::size_t limit, std::string& text);
bool writeStream(v3_bstream** stream, const std::string& text);

// The largest state the instrument reads (its own are far smaller).
constexpr std::size_t kLargestState = 16u << 20;

} // namespace vst3
