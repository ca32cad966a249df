/*
 * Checks how a parameter name and value resolve to an index and an accepted value, and what the
 * error says when they don't. SmallPlugin supplies the parameters; resolveSetting needs an exact
 * stored or display name and a value within the range, and explains a failure through the error
 * string. Suggestions rest on an edit distance that ignores letter case, while the lookup itself
 * respects it.
 */
#include <gtest/gtest.h>

#include "ParameterLookup.h"

namespace {

class SmallPlugin : public IPlugAPP {
public:
    static PluginConfig config() {
        PluginConfig c;
        c.paramCount = 6;
        c.channelLayout = "0-2";
        return c;
    }
    SmallPlugin() : IPlugAPP(config()) {
        param(0)->initContinuous("Cut off", 500, 314, 2394, 1, "Hz");
        param(1)->initContinuous("Resonace", 50, 0, 100, 1, "%");
        // Leaves the stored name misspelt, so the two names of this one parameter differ by a
        // letter.
        param(1)->setDisplayName("Resonance");
        param(2)->initContinuous("Volume", -17, -75, 0, 0.1, "dB");
        param(3)->initSwitch("Sequencer button 5", false, "On/Off");
        param(4)->initSwitch("Sequencer button 50", false, "On/Off");
        param(5)->initInteger("Loop size", 1, 1, 24);
    }
};

TEST(ParameterLookup, EditDistanceIgnoresLetterCase) {
    EXPECT_EQ(editDistance("Cutoff", "Cut off"), 1);
    EXPECT_EQ(editDistance("cut off", "Cut off"), 0);
    EXPECT_EQ(editDistance("Resonance", "Resonace"), 1);
    EXPECT_EQ(editDistance("", "abc"), 3);
    // Two substitutions, k to s and e to i, and an added g make 3.
    EXPECT_EQ(editDistance("kitten", "sitting"), 3);
}

TEST(ParameterLookup, ResolvesExactNamesAndValuesAtTheRangeEnds) {
    const SmallPlugin plugin;
    std::string error;
    struct Case {
        const char* name;
        double value;
        int index;
    };
    // Both ends of a range are accepted, and the value comes back unchanged.
    for (const Case c : {Case{"Cut off", 314, 0}, Case{"Cut off", 2394, 0}, Case{"Volume", -75, 2},
                         Case{"Sequencer button 5", 1, 3}, Case{"Loop size", 24, 5}}) {
        const auto r = resolveSetting(plugin, {c.name, c.value}, error);
        ASSERT_TRUE(r) << error;
        EXPECT_EQ(r->index, c.index);
        EXPECT_EQ(r->value, c.value);
    }
}

TEST(ParameterLookup, StoredAndDisplayNamesBothResolve) {
    const SmallPlugin plugin;
    std::string error;
    for (const char* name : {"Resonace", "Resonance"}) {
        const auto r = resolveSetting(plugin, {name, 80}, error);
        ASSERT_TRUE(r) << name << ": " << error;
        EXPECT_EQ(r->index, 1);
    }
    // A typo of either is answered with the name the panel shows.
    EXPECT_FALSE(resolveSetting(plugin, {"Resonanse", 80}, error));
    EXPECT_EQ(error, "unknown parameter \"Resonanse\"; did you mean \"Resonance\"?");
    // Differs from the display name only in the case of its first letter, yet finds nothing: -1
    // means no match.
    EXPECT_EQ(parameterIndexByEitherName(plugin, "resonance"), -1);
}

TEST(ParameterLookup, UnknownNameSuggestsTheClosest) {
    const SmallPlugin plugin;
    std::string error;
    EXPECT_FALSE(resolveSetting(plugin, {"Cutoff", 800}, error));
    EXPECT_EQ(error, "unknown parameter \"Cutoff\"; did you mean \"Cut off\"?");

    EXPECT_FALSE(resolveSetting(plugin, {"Sequencer button 500", 1}, error));
    // Nearest first: dropping one 0 gives button 50, dropping two gives button 5.
    EXPECT_NE(error.find("did you mean \"Sequencer button 50\" or \"Sequencer button 5\"?"),
              std::string::npos)
        << error;

    // Case matters for the lookup itself, only the suggestion forgives it.
    EXPECT_FALSE(resolveSetting(plugin, {"volume", -3}, error));
    EXPECT_NE(error.find("\"Volume\""), std::string::npos) << error;
}

TEST(ParameterLookup, FarOffNameGetsNoSuggestion) {
    const SmallPlugin plugin;
    std::string error;
    EXPECT_FALSE(resolveSetting(plugin, {"Reverb mix", 1}, error));
    EXPECT_EQ(error.find("did you mean"), std::string::npos) << error;
    EXPECT_NE(error.find("--list-params"), std::string::npos) << error;
    // The list is empty rather than holding the least bad match, so the error points to the full
    // listing instead.
    EXPECT_TRUE(closestParameterNames(plugin, "Reverb mix", 3).empty());
}

TEST(ParameterLookup, ValueOutsideTheRangeStatesTheRange) {
    const SmallPlugin plugin;
    std::string error;
    EXPECT_FALSE(resolveSetting(plugin, {"Cut off", 3000}, error));
    EXPECT_EQ(error, "value 3000 for \"Cut off\" is outside its range 314 .. 2394 Hz");
    // Half a hertz below the minimum is refused, not clamped to 314.
    EXPECT_FALSE(resolveSetting(plugin, {"Cut off", 313.5}, error));
    EXPECT_FALSE(resolveSetting(plugin, {"Sequencer button 5", 2}, error));
    EXPECT_NE(error.find("0 .. 1 (switch"), std::string::npos) << error;
    // Less than one 0.1 step above the top is still refused.
    EXPECT_FALSE(resolveSetting(plugin, {"Volume", 0.05}, error));
    EXPECT_NE(error.find("-75 .. 0 dB"), std::string::npos) << error;
}

TEST(ParameterLookup, ListingHasOneLinePerParameter) {
    const SmallPlugin plugin;
    const std::string text = parameterListing(plugin);
    // Six newlines for six parameters, so the last line ends in one too.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
    EXPECT_NE(text.find("0\t\"Cut off\"\t314 .. 2394 Hz\tdefault 500\n"), std::string::npos)
        << text;
    // The shown-as column appears here because the display name differs from the stored one; the
    // line for Cut off has no such column.
    EXPECT_NE(text.find("1\t\"Resonace\"\t(shown as \"Resonance\")\t0 .. 100 %\tdefault 50\n"),
              std::string::npos)
        << text;
}

} // namespace
