/*
 * Drives one plug-in instance through lilv on a single thread. The constructor loads the bundle
 * and builds the feature list, which instantiate passes on before it connects the ports, activates
 * the instance and opens an empty event sequence. The queue methods append to that sequence; run
 * closes it, processes the audio, collects notifications, performs the requested work and opens
 * the next one. Control values live in controls_, which the ports point into and the state
 * callbacks read and write. The calls that use the instance need a successful instantiate first.
 */
#include "Lv2TestHost.h"

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>

#include <cstring>

namespace {
constexpr std::size_t kSequenceBytes = 1 << 16;
// Ports 0 to 3 are addressed by fixed index, so these numbers must match the plug-in's port list;
// the ports after kLatencyPort are found by symbol.
constexpr uint32_t kEventsPort = 0;
constexpr uint32_t kLeftPort = 1;
constexpr uint32_t kRightPort = 2;
constexpr uint32_t kLatencyPort = 3;
} // namespace

Lv2TestHost::Lv2TestHost(const std::string& bundleFolder) : bundle_(bundleFolder) {
    world_ = lilv_world_new();
    LilvNode* uri = lilv_new_file_uri(world_, nullptr, (bundle_ + "/").c_str());
    lilv_world_load_bundle(world_, uri);
    lilv_node_free(uri);

    mapFeature_ = {this, &Lv2TestHost::mapUri};
    unmapFeature_ = {this, &Lv2TestHost::unmapUri};
    schedule_ = {this, &Lv2TestHost::scheduleWork};
    mapFeatureEntry_ = {LV2_URID__map, &mapFeature_};
    unmapFeatureEntry_ = {LV2_URID__unmap, &unmapFeature_};
    scheduleEntry_ = {LV2_WORKER__schedule, &schedule_};
    // The entries point into this object, and the list ends with a null pointer, as LV2 requires.
    // A copied host would carry pointers to the old one.
    features_ = {&mapFeatureEntry_, &unmapFeatureEntry_, &scheduleEntry_, nullptr};
    sequence_.assign(kSequenceBytes / 8, 0);
    // The forge maps its atom types at once, so mapFeature_ must be filled in before this call.
    lv2_atom_forge_init(&forge_, &mapFeature_);
}

Lv2TestHost::~Lv2TestHost() {
    if (instance_ != nullptr) {
        lilv_instance_deactivate(instance_);
        lilv_instance_free(instance_);
    }
    lilv_world_free(world_);
}

// Gives each URI its position in uris_ plus one, as 0 is reserved for no URID: the first URI
// becomes 1 and unmap(1) reads uris_[0]. A known URI gets its old number again, so entries must
// not be removed or reordered.
LV2_URID Lv2TestHost::map(const char* uri) {
    for (std::size_t i = 0; i < uris_.size(); ++i)
        if (uris_[i] == uri) return static_cast<LV2_URID>(i + 1);
    uris_.emplace_back(uri);
    return static_cast<LV2_URID>(uris_.size());
}

const char* Lv2TestHost::unmap(LV2_URID urid) const {
    return urid >= 1 && urid <= uris_.size() ? uris_[urid - 1].c_str() : nullptr;
}

LV2_URID Lv2TestHost::mapUri(LV2_URID_Map_Handle handle, const char* uri) {
    return static_cast<Lv2TestHost*>(handle)->map(uri);
}

const char* Lv2TestHost::unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID urid) {
    return static_cast<Lv2TestHost*>(handle)->unmap(urid);
}

// Only records the request. The data is copied because the plug-in's buffer need not outlast this
// call; run does the work once the audio is processed.
LV2_Worker_Status Lv2TestHost::scheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size,
                                            const void* data) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    static_cast<Lv2TestHost*>(handle)->workRequests_.emplace_back(bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
}

bool Lv2TestHost::instantiate(double rate, std::string& error,
                              const std::map<std::string, float>& initialControls) {
    const LilvPlugins* plugins = lilv_world_get_all_plugins(world_);
    LilvNode* uri = lilv_new_uri(world_, "https://velmora.example/plugins/corvane");
    plugin_ = lilv_plugins_get_by_uri(plugins, uri);
    lilv_node_free(uri);
    if (plugin_ == nullptr) {
        error = "the bundle holds no Corvane plug-in";
        return false;
    }
    instance_ = lilv_plugin_instantiate(plugin_, rate, features_.data());
    if (instance_ == nullptr) {
        error = "instantiation failed";
        return false;
    }
    const uint32_t ports = lilv_plugin_get_num_ports(plugin_);
    // Sized before the ports are connected, since growing it later could move the floats they
    // point to.
    controls_.assign(ports, 0.0f);
    std::vector<float> defaults(ports, 0.0f);
    lilv_plugin_get_port_ranges_float(plugin_, nullptr, nullptr, defaults.data());
    for (uint32_t p = 0; p < ports; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, p);
        portBySymbol_[lilv_node_as_string(lilv_port_get_symbol(plugin_, port))] = p;
        // The notify port gets an atom buffer of its own, 65536 / 8 = 8192 words of 64 bits, which
        // keeps the atoms aligned.
        if (std::strcmp(lilv_node_as_string(lilv_port_get_symbol(plugin_, port)), "notify") == 0) {
            notify_.assign(kSequenceBytes / 8, 0);
            lilv_instance_connect_port(instance_, p, notify_.data());
        } else if (p > kLatencyPort) {
            controls_[p] = defaults[p];
            lilv_instance_connect_port(instance_, p, &controls_[p]);
        }
    }
    lilv_instance_connect_port(instance_, kLatencyPort, &latency_);
    lilv_instance_connect_port(instance_, kEventsPort, sequence_.data());
    for (const auto& [symbol, value] : initialControls)
        if (!setControl(symbol, value)) {
            error = "no control port " + symbol;
            return false;
        }
    lilv_instance_activate(instance_);
    beginSequence();
    return true;
}

bool Lv2TestHost::setControl(const std::string& symbol, float value) {
    const auto it = portBySymbol_.find(symbol);
    if (it == portBySymbol_.end() || it->second <= kLatencyPort) return false;
    controls_[it->second] = value;
    return true;
}

float Lv2TestHost::control(const std::string& symbol) const {
    const auto it = portBySymbol_.find(symbol);
    return it == portBySymbol_.end() ? -1.0f : controls_[it->second];
}

void Lv2TestHost::beginSequence() {
    // Takes the forge back to the start of the buffer, so events already run are dropped. The
    // sequence frame stays open, and appended events enlarge it until run pops it.
    lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<uint8_t*>(sequence_.data()),
                              kSequenceBytes);
    lv2_atom_forge_sequence_head(&forge_, &sequenceFrame_, 0);
}

LV2_Atom_Forge& Lv2TestHost::queueObject(uint32_t frame) {
    lv2_atom_forge_frame_time(&forge_, frame);
    return forge_;
}

void Lv2TestHost::takeNotifications() {
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(notify_.data());
    LV2_ATOM_SEQUENCE_FOREACH(sequence, ev) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&ev->body);
        // The total size counts the atom header too. The copy outlives the content of notify_,
        // which the next run reuses; the event's frame time is not kept.
        notifications_.emplace_back(bytes, bytes + lv2_atom_total_size(&ev->body));
    }
}

// Events land in call order and a sequence must be sorted by time, so queue them with frames that
// do not go down.
void Lv2TestHost::queueMidi(uint32_t frame, uint8_t status, uint8_t data1, uint8_t data2) {
    const uint8_t bytes[3] = {status, data1, data2};
    lv2_atom_forge_frame_time(&forge_, frame);
    lv2_atom_forge_atom(&forge_, 3, map(LV2_MIDI__MidiEvent));
    lv2_atom_forge_write(&forge_, bytes, 3);
}

void Lv2TestHost::queueTransport(uint32_t frame, const TransportReport& report) {
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time(&forge_, frame);
    lv2_atom_forge_object(&forge_, &object, 0, map(LV2_TIME__Position));
    lv2_atom_forge_key(&forge_, map(LV2_TIME__frame));
    lv2_atom_forge_long(&forge_, report.frame);
    lv2_atom_forge_key(&forge_, map(LV2_TIME__speed));
    lv2_atom_forge_float(&forge_, report.rolling ? 1.0f : 0.0f);
    lv2_atom_forge_key(&forge_, map(LV2_TIME__beatsPerMinute));
    lv2_atom_forge_float(&forge_, static_cast<float>(report.tempo));
    if (report.musical) {
        lv2_atom_forge_key(&forge_, map(LV2_TIME__bar));
        lv2_atom_forge_long(&forge_, report.bar);
        lv2_atom_forge_key(&forge_, map(LV2_TIME__barBeat));
        lv2_atom_forge_float(&forge_, static_cast<float>(report.barBeat));
        lv2_atom_forge_key(&forge_, map(LV2_TIME__beatUnit));
        lv2_atom_forge_int(&forge_, 4);
        lv2_atom_forge_key(&forge_, map(LV2_TIME__beatsPerBar));
        lv2_atom_forge_float(&forge_, 4.0f);
    }
    lv2_atom_forge_pop(&forge_, &object);
}

void Lv2TestHost::run(uint32_t frames, std::vector<float>& left, std::vector<float>& right) {
    lv2_atom_forge_pop(&forge_, &sequenceFrame_);
    // Output goes after what the vectors already hold, with left setting the offset for both, so
    // they must come in at equal length. After a first run of 256 frames the next one writes from
    // 256. Resizing may move the samples, hence the new port connections below.
    const std::size_t at = left.size();
    left.resize(at + frames);
    right.resize(at + frames);
    lilv_instance_connect_port(instance_, kLeftPort, left.data() + at);
    lilv_instance_connect_port(instance_, kRightPort, right.data() + at);
    // The notify port's capacity, as a host gives it before each run.
    auto* notify = reinterpret_cast<LV2_Atom*>(notify_.data());
    if (notify != nullptr) {
        // The size leaves out the atom header: 65536 - 8 = 65528 bytes.
        notify->size = static_cast<uint32_t>(notify_.size() * 8 - sizeof(LV2_Atom));
        notify->type = 0;
    }
    lilv_instance_run(instance_, frames);
    if (notify != nullptr) takeNotifications();
    // The worker, in this thread between runs.
    const auto* worker = static_cast<const LV2_Worker_Interface*>(
        lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
    // The list is taken over before it is worked through, so a request made by the work itself
    // waits for the next run.
    const std::vector<std::vector<uint8_t>> requests = std::move(workRequests_);
    workRequests_.clear();
    // The respond function is null, so the plug-in's work has no way to send a reply.
    for (const auto& request : requests)
        worker->work(lilv_instance_get_handle(instance_), nullptr, nullptr,
                     static_cast<uint32_t>(request.size()), request.data());
    beginSequence();
}

const void* Lv2TestHost::portValue(const char* symbol, void* user, uint32_t* size, uint32_t* type) {
    auto* self = static_cast<Lv2TestHost*>(user);
    const auto it = self->portBySymbol_.find(symbol);
    if (it == self->portBySymbol_.end() || it->second <= kLatencyPort) return nullptr;
    *size = sizeof(float);
    *type = self->map(LV2_ATOM__Float);
    // Lilv gets a pointer into controls_, so the saved port values are the ones the plug-in reads.
    return &self->controls_[it->second];
}

void Lv2TestHost::setPortValue(const char* symbol, void* user, const void* value, uint32_t size,
                               uint32_t) {
    auto* self = static_cast<Lv2TestHost*>(user);
    if (size == sizeof(float)) self->setControl(symbol, *static_cast<const float*>(value));
}

std::string Lv2TestHost::saveState() {
    LilvState* state = lilv_state_new_from_instance(
        plugin_, instance_, &mapFeature_, nullptr, nullptr, nullptr, nullptr,
        &Lv2TestHost::portValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features_.data());
    if (state == nullptr) return {};
    char* text = lilv_state_to_string(world_, &mapFeature_, &unmapFeature_, state,
                                      "urn:corvane:test-state", nullptr);
    std::string out = text != nullptr ? text : "";
    lilv_free(text);
    lilv_state_free(state);
    return out;
}

bool Lv2TestHost::restoreState(const std::string& text) {
    LilvState* state = lilv_state_new_from_string(world_, &mapFeature_, text.c_str());
    if (state == nullptr) return false;
    // Port values come back through setPortValue into controls_, where the instance finds them on
    // its next run.
    lilv_state_restore(state, instance_, &Lv2TestHost::setPortValue, this, 0, features_.data());
    lilv_state_free(state);
    return true;
}

std::vector<Lv2TestHost::Preset> Lv2TestHost::presets() {
    std::vector<Preset> out;
    LilvNode* presetClass = lilv_new_uri(world_, LV2_PRESETS__Preset);
    LilvNode* label = lilv_new_uri(world_, LILV_NS_RDFS "label");
    LilvNodes* related = lilv_plugin_get_related(plugin_, presetClass);
    LILV_FOREACH(nodes, i, related) {
        const LilvNode* preset = lilv_nodes_get(related, i);
        // The bundle's manifest may merely point to the file with the preset's data, so the
        // resource is loaded before its label is looked up.
        lilv_world_load_resource(world_, preset);
        LilvNodes* labels = lilv_world_find_nodes(world_, preset, label, nullptr);
        const LilvNode* first = labels != nullptr ? lilv_nodes_get_first(labels) : nullptr;
        // Both strings are copied here, before the nodes that own them are freed. A preset without
        // a label gets an empty one.
        out.push_back(
            {lilv_node_as_uri(preset), first != nullptr ? lilv_node_as_string(first) : ""});
        lilv_nodes_free(labels);
    }
    lilv_nodes_free(related);
    lilv_node_free(label);
    lilv_node_free(presetClass);
    return out;
}

bool Lv2TestHost::restorePreset(const std::string& uri) {
    LilvNode* preset = lilv_new_uri(world_, uri.c_str());
    lilv_world_load_resource(world_, preset);
    LilvState* state = lilv_state_new_from_world(world_, &mapFeature_, preset);
    lilv_node_free(preset);
    if (state == nullptr) return false;
    lilv_state_restore(state, instance_, &Lv2TestHost::setPortValue, this, 0, features_.data());
    lilv_state_free(state);
    return true;
}

namespace {

struct StoredText {
    std::string text;
};

LV2_State_Status storeText(LV2_State_Handle handle, uint32_t, const void* value, size_t size,
                           uint32_t, uint32_t) {
    const auto* chars = static_cast<const char*>(value);
    // The stored size may count a closing zero byte, which strnlen leaves off: "abc" stored as
    // four bytes gives three characters. A further call replaces the text, so the last stored
    // value wins.
    static_cast<StoredText*>(handle)->text.assign(chars, strnlen(chars, size));
    return LV2_STATE_SUCCESS;
}

} // namespace

// Calls the plug-in's save function directly instead of building a LilvState, so the result holds
// no port values added by lilv. It is empty when the plug-in has no state interface.
std::string Lv2TestHost::pluginStateText() {
    const auto* state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance_, LV2_STATE__interface));
    if (state == nullptr) return {};
    StoredText stored;
    state->save(lilv_instance_get_handle(instance_), &storeText, &stored,
                LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features_.data());
    return stored.text;
}
