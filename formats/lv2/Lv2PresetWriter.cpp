// Writes the factory songs as LV2 presets of the bundle, at build time, after
// corvane-lv2-ttl has written its manifest:
//   corvane-lv2-presets BUNDLE_FOLDER SONG.corvane...
// Each song becomes presets/<name>.ttl (its state as the plug-in saves it and
// the value of every control port, so a host's controls show the preset),
// and an entry in manifest.ttl, where hosts look for presets.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "CorvaneProcessor.h"
#include "ExampleSongs.h"
#include "Lv2Ports.h"
#include "ParameterExport.h"
#include "TurtleText.h"

namespace {

// "01-first-acid.corvane" -> "first-acid": the name in the preset's URI and file.
std::string slugOf(const std::filesystem::path& song) {
    std::string stem = song.stem().string();
    const auto dash = stem.find('-');
    if (dash != std::string::npos && dash > 0 && stem.find_first_not_of("0123456789") == dash)
        stem = stem.substr(dash + 1);
    return parameterSymbol(stem);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s BUNDLE_FOLDER SONG.corvane...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path bundle = argv[1];
    std::filesystem::create_directories(bundle / "presets");
    std::ofstream manifest(bundle / "manifest.ttl", std::ios::app);
    manifest << "\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n";
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path song = argv[i];
        std::ifstream in(song, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        CorvaneProcessor processor;
        std::string reason;
        if (!in || !processor.loadState(text, reason)) {
            std::fprintf(stderr, "%s: not a song the instrument reads: %s\n", song.c_str(),
                         reason.c_str());
            return 1;
        }
        const std::string slug = slugOf(song);
        const std::string uri = CORVANE_LV2_URI "/presets/" + slug;
        const std::string label = example_songs::titleOf(song);
        const std::string file = "presets/" + slug + ".ttl";

        std::ofstream ttl(bundle / file);
        ttl << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
            << "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
            << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
            << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
            << "<" << uri << ">\n"
            << "    a pset:Preset ;\n"
            << "    lv2:appliesTo <" CORVANE_LV2_URI "> ;\n"
            << "    rdfs:label " << turtle::quoted(label) << " ;\n";
        for (const int index : processor.hostParameters()) {
            const IParam& p = *processor.plugin().param(index);
            ttl << "    lv2:port [ lv2:symbol " << turtle::quoted(parameterSymbol(p.name()))
                << " ; pset:value " << turtle::number(p.value()) << " ] ;\n";
        }
        // The song's own text: what the plug-in's state interface reads. A
        // plain literal: lilv hands it over as atom:String, the type the
        // plug-in saves (one marked ^^atom:String it would give as atom:Literal).
        ttl << "    state:state [ <" CORVANE_LV2_STATE_KEY "> " << turtle::quoted(text) << " ] .\n";

        manifest << "\n<" << uri << ">\n"
                 << "    a pset:Preset ;\n"
                 << "    lv2:appliesTo <" CORVANE_LV2_URI "> ;\n"
                 << "    rdfs:label " << turtle::quoted(label) << " ;\n"
                 << "    rdfs:seeAlso <" << file << "> .\n";
        if (!ttl || !manifest) {
            std::fprintf(stderr, "%s: could not be written\n", (bundle / file).c_str());
            return 1;
        }
    }
    return 0;
}
