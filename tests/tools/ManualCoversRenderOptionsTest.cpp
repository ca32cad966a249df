/*
 * Collects the options named in the renderer's usage text and looks for them, and for four sample
 * format names, in the manual.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "RenderOptions.h"

namespace {

// Every option corvane-render's help lists is explained in the musician's manual.
TEST(Manual, DescribesEveryRenderOption) {
    std::ifstream in(CORVANE_MANUAL_FILE);
    ASSERT_TRUE(in) << CORVANE_MANUAL_FILE;
    const std::string manual{std::istreambuf_iterator<char>(in), {}};
    const std::string usage = renderUsage("corvane-render");
    std::set<std::string> options;
    // The first group wants a space, comma or text start, so the hyphen in corvane-render is no
    // option.
    const std::regex option(R"((^|[ ,])(--?[a-z][a-z-]*))");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
         it != std::sregex_iterator(); ++it)
        options.insert((*it)[2].str());
    // Without this an empty set would pass unnoticed.
    ASSERT_GE(options.size(), 10u); // -o, --output, --seconds, ... --help
    for (const std::string& o : options)
        EXPECT_NE(manual.find("`" + o), std::string::npos) << o << " is not in the manual";
    for (const char* format : {"f32", "f64", "s16", "s24"})
        EXPECT_NE(manual.find(format), std::string::npos) << format;
}

} // namespace
