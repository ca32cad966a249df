/*
 * Checks the preset files shipped for the factory songs against the songs themselves. Two readers
 * that share no code with the plug-in's state loading feed the test: one turns a song's file name
 * into its preset's title, the other takes a .vstpreset apart into class id, chunk count and
 * component chunk. The test hands that chunk to a loaded plug-in through Vst3TestHost and compares
 * the state saved afterwards with the one a plain Corvane object gives after loading the song.
 * Each round begins from the start-up state, which is put back at the end of the loop.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "Corvane.h"
#include "Vst3Api.h"
#include "Vst3TestHost.h"

namespace {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder,
                                           const std::string& extension) {
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == extension) out.push_back(entry.path());
    // Directory iteration has no specified order; sorting makes the songs run in the same order on
    // every machine.
    std::sort(out.begin(), out.end());
    return out;
}

// "01-first-acid.corvane" -> "First Acid"
std::string titleOf(const std::filesystem::path& song) {
    std::string stem = song.stem().string();
    // For "01-first-acid" the dash is at 2, so the stem is cut to "first-acid". Without a dash,
    // find gives npos, npos + 1 wraps to 0 and the whole stem is kept.
    stem = stem.substr(stem.find('-') + 1);
    bool start = true;
    for (char& c : stem) {
        if (c == '-') c = ' ';
        if (start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Looks at the character after the dash was replaced, so the letter following a former
        // dash is the next one raised.
        start = c == ' ';
    }
    return stem;
}

template <class T> T little(const std::string& bytes, std::size_t at) {
    // A read past the end leaves this zero, so callers that must tell a missing field from a real
    // 0 have to check the size first. The bytes are copied in the machine's own order, which has
    // to be little-endian.
    T value{};
    if (at + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

// A preset file read as the format lays it out: header, chunk list, chunks.
struct PresetFile {
    bool ok = false;
    std::string classId;
    std::string component; // the 'Comp' chunk
    int chunks = 0;
};

PresetFile readPreset(const std::string& bytes) {
    PresetFile p;
    // The header is 48 bytes: 4 of magic, a 4-byte version at 4, 32 of class id at 8 and the
    // 8-byte offset of the chunk list at 40. Each early return leaves ok false, though fields read
    // before it stay filled.
    if (bytes.size() < 48 || bytes.compare(0, 4, "VST3") != 0 || little<int32_t>(bytes, 4) != 1)
        return p;
    p.classId = bytes.substr(8, 32);
    const auto list = static_cast<std::size_t>(little<int64_t>(bytes, 40));
    if (list + 8 > bytes.size() || bytes.compare(list, 4, "List") != 0) return p;
    p.chunks = little<int32_t>(bytes, list + 4);
    for (int i = 0; i < p.chunks; ++i) {
        // The entries follow the list's 8-byte head and take 20 bytes each: a 4-byte id, an 8-byte
        // offset and an 8-byte size. Entry 1 therefore starts at list + 28.
        const std::size_t entry = list + 8 + static_cast<std::size_t>(i) * 20;
        if (entry + 20 > bytes.size()) return p;
        const auto offset = static_cast<std::size_t>(little<int64_t>(bytes, entry + 4));
        const auto size = static_cast<std::size_t>(little<int64_t>(bytes, entry + 12));
        // Chunk data has to lie before the list, so a chunk may end exactly at it but not beyond.
        if (offset + size > list) return p;
        if (bytes.compare(entry, 4, "Comp") == 0) p.component = bytes.substr(offset, size);
    }
    p.ok = true;
    return p;
}

// The processor class's id as 32 hexadecimal digits, from the factory.
std::string processorClassId(Vst3TestHost& host) {
    v3_plugin_factory** factory = host.factory();
    const auto& f = vst3::methods(factory);
    for (int32_t i = 0; i < f.num_classes(factory); ++i) {
        v3_class_info info{};
        if (f.get_class_info(factory, i, &info) != V3_OK) continue;
        if (std::string(info.category) != "Audio Module Class") continue;
        std::string hex;
        for (const auto byte : info.class_id) {
            // Two digits and the terminating zero that snprintf writes.
            char two[3];
            std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(byte));
            hex += two;
        }
        return hex;
    }
    return {};
}

} // namespace

// Every factory song has a preset file of its title; each file names the
// processor's class, and its component chunk, given to a plug-in that plays
// something else, leaves it in the song's state.
TEST(Vst3Presets, EachFactorySongsPresetRestoresTheSongsState) {
    Vst3TestHost host;
    std::string error;
    ASSERT_TRUE(host.load(CORVANE_VST3_BUNDLE, error)) << error;
    ASSERT_TRUE(host.activate(48000.0));
    const std::string cid = processorClassId(host);
    ASSERT_EQ(cid.size(), 32u);
    const auto songs = filesIn(CORVANE_EXAMPLES_DIR, ".corvane");
    ASSERT_EQ(songs.size(), 16u);
    // The loop below only looks up presets by song title; comparing the counts is what catches a
    // preset left over from a song that is gone.
    ASSERT_EQ(filesIn(CORVANE_VST3_PRESETS, ".vstpreset").size(), songs.size());
    std::string before;
    ASSERT_TRUE(host.saveState(before));
    for (const auto& song : songs) {
        const std::filesystem::path file =
            std::filesystem::path(CORVANE_VST3_PRESETS) / (titleOf(song) + ".vstpreset");
        const PresetFile preset = readPreset(readFile(file));
        ASSERT_TRUE(preset.ok) << file << " is not laid out as a VST3 preset";
        EXPECT_EQ(preset.classId, cid) << file;
        EXPECT_EQ(preset.chunks, 1) << file;

        Corvane reference;
        std::string reason;
        ASSERT_TRUE(reference.loadState(readFile(song), reason)) << song << ": " << reason;
        const std::string expected = reference.saveState();
        // Were the two states equal, a preset that changed nothing would still pass the comparison
        // after loading.
        ASSERT_NE(before, expected) << song << ": the plug-in is already in that state";

        ASSERT_TRUE(host.loadState(preset.component)) << file << ": state refused";
        std::string after;
        ASSERT_TRUE(host.saveState(after));
        EXPECT_EQ(after, expected) << file;
        // Back to the start-up state before the next preset.
        ASSERT_TRUE(host.loadState(before));
    }
}
