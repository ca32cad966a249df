// Writes the Turtle description of the LV2 bundle (manifest.ttl and
// corvane.ttl) from the instrument's parameter table, at build time:
//   corvane-lv2-ttl BUNDLE_FOLDER BINARY_FILE_NAME

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Corvane.h"
#include "CorvaneProcessor.h"
#include "Lv2Ports.h"
#include "ParameterExport.h"
#include "TurtleText.h"

namespace {

// Maps a parameter's label to its term in the LV2 units vocabulary. The match is exact, case
// included; any other label gives an empty string, which parameterPort takes as "write no unit"
// rather than naming a unit the vocabulary lacks.
std::string unitOf(const std::string& label) {
    if (label == "Hz") return "units:hz";
    if (label == "%") return "units:pc";
    if (label == "ms") return "units:ms";
    if (label == "dB") return "units:db";
    if (label == "bpm") return "units:bpm";
    return "";
}

// Builds one control port as a blank node, from its opening bracket to its closing one, with no
// separator around it; main writes the commas between ports. The index is the LV2 port number,
// which is not the parameter's place in the instrument's table.
std::string parameterPort(const IParam& p, uint32_t index) {
    std::ostringstream ttl;
    // The last property here, the maximum, is left without a semicolon because what follows
    // depends on the parameter. Numbers go through turtle::number, so a maximum of 1 is written as
    // 1.0 and reads back as a decimal.
    ttl << "    [\n"
        << "        a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol " << turtle::quoted(parameterSymbol(p.name())) << " ;\n"
        << "        lv2:name " << turtle::quoted(p.displayName()) << " ;\n"
        << "        lv2:default " << turtle::number(p.defaultValue()) << " ;\n"
        << "        lv2:minimum " << turtle::number(p.min()) << " ;\n"
        << "        lv2:maximum " << turtle::number(p.max());
    // Each optional property starts with the semicolon that ends the one before it. However many
    // of them apply, the node then closes without a dangling separator.
    if (p.kind() == IParam::Kind::Switch) ttl << " ;\n        lv2:portProperty lv2:toggled";
    if (p.kind() == IParam::Kind::Integer) ttl << " ;\n        lv2:portProperty lv2:integer";
    if (const std::string unit = unitOf(p.label()); !unit.empty())
        ttl << " ;\n        units:unit " << unit;
    ttl << "\n    ]";
    return ttl.str();
}

} // namespace

int main(int argc, char** argv) {
    // The count includes the program's own name, so exactly three arguments are needed: the
    // folder, the plug-in binary and the editor's binary. A wrong count exits with 2, apart from
    // the 1 used for a failed write.
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s BUNDLE_FOLDER BINARY_FILE_NAME UI_BINARY_FILE_NAME\n",
                     argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string binary = argv[2];
    const std::string uiBinary = argv[3];
    // An instance made only to be asked for its names and parameters; no audio is processed here.
    Corvane plugin;

    // Opening replaces an earlier manifest but does not create the folder. If the folder is
    // missing the stream goes into its failed state without throwing, later output to it does
    // nothing, and the return value at the end reports it.
    std::ofstream manifest(folder + "/manifest.ttl");
    // The manifest is what a host reads first to find the plug-in and its editor, with
    // rdfs:seeAlso leading to the full description. The two URI macros must be string literals,
    // since they are joined to their neighbours at compile time. Both binary names go between
    // angle brackets as given, so they must already be valid relative references.
    manifest << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
             << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
             << "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n\n"
             << "<" CORVANE_LV2_URI ">\n"
             << "    a lv2:Plugin , lv2:InstrumentPlugin ;\n"
             << "    lv2:binary <" << binary << "> ;\n"
             << "    rdfs:seeAlso <corvane.ttl> .\n\n"
             << "<" CORVANE_LV2_UI_URI ">\n"
             << "    a ui:X11UI ;\n"
             << "    ui:binary <" << uiBinary << "> ;\n"
             << "    rdfs:seeAlso <corvane.ttl> .\n";

    // The name must stay the one the manifest's two rdfs:seeAlso entries point to.
    std::ofstream ttl(folder + "/corvane.ttl");
    // One Turtle statement about the plug-in, left open after the latency port: the list of ports
    // goes on in the parameter loop and ends with the notify port. The fixed ports take their
    // numbers from the lv2port constants, not from their order in the text.
    ttl << "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
        << "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
        << "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
        << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
        << "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
        << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        << "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
        << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
        << "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
        << "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
        << "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
        << "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
        << "@prefix work: <http://lv2plug.in/ns/ext/worker#> .\n\n"
        << "<" CORVANE_LV2_URI ">\n"
        << "    a lv2:InstrumentPlugin , doap:Project ;\n"
        << "    doap:name " << turtle::quoted(plugin.config().pluginName) << " ;\n"
        << "    doap:maintainer [ foaf:name " << turtle::quoted(plugin.config().makerName)
        << " ] ;\n"
        // No doap:license: no licence has been chosen yet (README).
        << "    lv2:minorVersion " << identity::kVersionMinor << " ;\n"
        << "    lv2:microVersion " << identity::kVersionPatch << " ;\n"
        << "    lv2:requiredFeature urid:map , work:schedule ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable ;\n"
        << "    lv2:extensionData state:interface , work:interface ;\n"
        << "    ui:ui <" CORVANE_LV2_UI_URI "> ;\n"
        << "    lv2:port [\n"
        << "        a lv2:InputPort , atom:AtomPort ;\n"
        << "        atom:bufferType atom:Sequence ;\n"
        << "        atom:supports midi:MidiEvent , time:Position , atom:Object ;\n"
        << "        lv2:designation lv2:control ;\n"
        << "        rsz:minimumSize " << lv2port::kNotifyMinimumSize << " ;\n"
        << "        lv2:index " << lv2port::kEvents << " ;\n"
        << "        lv2:symbol \"events\" ;\n"
        << "        lv2:name \"Events\"\n"
        << "    ] , [\n"
        << "        a lv2:OutputPort , lv2:AudioPort ;\n"
        << "        lv2:index " << lv2port::kOutLeft << " ;\n"
        << "        lv2:symbol \"out_left\" ;\n"
        << "        lv2:name \"Left\"\n"
        << "    ] , [\n"
        << "        a lv2:OutputPort , lv2:AudioPort ;\n"
        << "        lv2:index " << lv2port::kOutRight << " ;\n"
        << "        lv2:symbol \"out_right\" ;\n"
        << "        lv2:name \"Right\"\n"
        << "    ] , [\n"
        << "        a lv2:OutputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << lv2port::kLatency << " ;\n"
        << "        lv2:symbol \"latency\" ;\n"
        << "        lv2:name \"Latency\" ;\n"
        << "        lv2:designation lv2:latency ;\n"
        << "        lv2:portProperty lv2:reportsLatency , lv2:integer ;\n"
        << "        lv2:minimum 0 ;\n"
        << "        lv2:maximum " << CorvaneProcessor::kLatencyFrames << " ;\n"
        << "        units:unit units:frame\n"
        << "    ]";
    // The order of this list decides the port numbers, so a parameter added in the middle moves
    // the later ones. Symbols come from the parameter's name and do not depend on the position.
    const std::vector<int> parameters = automatableParameters(plugin);
    uint32_t index = lv2port::kFirstParameter;
    // Ports are numbered without gaps, as LV2 demands, even where the table has parameters that
    // are left out. If the first parameter port were 4 and the list held 0, 2 and 3, they would
    // become ports 4, 5 and 6.
    for (const int p : parameters)
        ttl << " , \n" << parameterPort(*plugin.param(p), index++);
    // The notify port's number is worked out from the count of parameters, so it must agree with
    // where the loop stopped. Its symbol is repeated in the editor's ui:portNotification below;
    // renaming one without the other would break that link. The full stop closes the statement
    // about the plug-in.
    ttl << " , [\n"
        << "        a lv2:OutputPort , atom:AtomPort ;\n"
        << "        atom:bufferType atom:Sequence ;\n"
        << "        atom:supports atom:Object ;\n"
        << "        rsz:minimumSize " << lv2port::kNotifyMinimumSize << " ;\n"
        << "        lv2:index " << lv2port::notifyPort(parameters.size()) << " ;\n"
        << "        lv2:symbol \"notify\" ;\n"
        << "        lv2:name \"Notify\"\n"
        << "    ] .\n\n";
    // The editor: an X11 window inside the host's, ticked by the host's idle
    // calls, talking to the instrument through the ports only.
    ttl << "<" CORVANE_LV2_UI_URI ">\n"
        << "    a ui:X11UI ;\n"
        << "    lv2:requiredFeature urid:map , ui:idleInterface , ui:parent ;\n"
        << "    lv2:optionalFeature ui:resize ;\n"
        << "    lv2:extensionData ui:idleInterface ;\n"
        << "    ui:portNotification [\n"
        << "        ui:plugin <" CORVANE_LV2_URI "> ;\n"
        << "        lv2:symbol \"notify\" ;\n"
        << "        ui:notifyType atom:Atom\n"
        << "    ] .\n";
    // Stream failures stick, so one test per file covers the opening and the output before it. A
    // failure recorded on either stream makes the exit status 1, which lets a build step stop.
    return manifest && ttl ? 0 : 1;
}
