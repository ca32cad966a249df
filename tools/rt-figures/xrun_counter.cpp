// A JACK client that does nothing in its process callback but notice late
// cycles: the server's xrun notifications (some client, or the server, missed
// a cycle) and cycles this client did not see (its frame time jumped). Run on
// a server with Corvane it counts Corvane's xruns; run alone it is the
// baseline of the machine.
//
// usage: xrun_counter CLIENT_NAME SECONDS   (server from JACK_DEFAULT_SERVER)
// Prints one line: "cycles C xruns X skipped S".
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <jack/jack.h>
#include <thread>

namespace {

struct Counts {
    jack_client_t* client = nullptr;
    std::atomic<unsigned long> cycles{0};
    std::atomic<unsigned long> xruns{0};
    std::atomic<unsigned long> skipped{0};
    std::atomic<bool> serverGone{false};
    jack_nframes_t nextFrameTime = 0; // process thread only
    bool running = false;             // process thread only
};

int process(jack_nframes_t frames, void* arg) {
    auto* c = static_cast<Counts*>(arg);
    const jack_nframes_t now = jack_last_frame_time(c->client);
    if (c->running && now != c->nextFrameTime) c->skipped.fetch_add(1, std::memory_order_relaxed);
    c->running = true;
    c->nextFrameTime = now + frames;
    c->cycles.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

int xrun(void* arg) {
    static_cast<Counts*>(arg)->xruns.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void shutdown(void* arg) {
    static_cast<Counts*>(arg)->serverGone.store(true);
}

std::atomic<bool> stopRequested{false};

void onSignal(int) {
    stopRequested.store(true);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CLIENT_NAME SECONDS\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[2]);
    static Counts counts;
    jack_status_t status;
    counts.client = jack_client_open(argv[1], JackNoStartServer, &status);
    if (counts.client == nullptr) {
        std::fprintf(stderr, "%s: no JACK server\n", argv[0]);
        return 1;
    }
    jack_set_process_callback(counts.client, &process, &counts);
    jack_set_xrun_callback(counts.client, &xrun, &counts);
    jack_on_shutdown(counts.client, &shutdown, &counts);
    if (jack_activate(counts.client) != 0) {
        std::fprintf(stderr, "%s: cannot activate\n", argv[0]);
        return 1;
    }
    std::signal(SIGTERM, &onSignal);
    std::signal(SIGINT, &onSignal);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end && !stopRequested.load() &&
           !counts.serverGone.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!counts.serverGone.load()) {
        jack_deactivate(counts.client);
        jack_client_close(counts.client);
    }
    std::printf("cycles %lu xruns %lu skipped %lu%s\n", counts.cycles.load(), counts.xruns.load(),
                counts.skipped.load(), counts.serverGone.load() ? " (server gone)" : "");
    return 0;
}
