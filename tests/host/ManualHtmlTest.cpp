/*
 * Feeds Markdown to manual::toHtml and looks for exact fragments of the HTML that comes back. Two
 * tests use short texts written for the purpose; the last converts the real manual and compares
 * the anchors its headings produce with the targets its links name. Failures print the whole HTML,
 * since a missing fragment alone says little.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "ManualHtml.h"

namespace {

bool has(const std::string& html, const std::string& part) {
    return html.find(part) != std::string::npos;
}

TEST(ManualHtml, BlocksBecomeHeadingsListsTablesAndCode) {
    const std::string html = manual::toHtml("# Corvane manual\n"
                                            "\n"
                                            "Play it *loud* with `--set \"A=1\"` & **care**.\n"
                                            "Second line.\n"
                                            "\n"
                                            "- [Starting](#starting)\n"
                                            "- two\n"
                                            "  continued\n"
                                            "\n"
                                            "1. first\n"
                                            "2. second\n"
                                            "\n"
                                            "| knob | range |\n"
                                            "|---|---|\n"
                                            "| Cut off | 314 to 2394 Hz |\n"
                                            "\n"
                                            "```sh\n"
                                            "corvane-render -o x.wav <in\n"
                                            "```\n"
                                            "## Rendering to a file: corvane-render\n");
    EXPECT_TRUE(has(html, "<a name=\"corvane-manual\"></a><h1>Corvane manual</h1>")) << html;
    // Quotes and ampersands are escaped both inside and outside code, and a single line break
    // stays within the paragraph.
    EXPECT_TRUE(has(html, "<p>Play it <i>loud</i> with <code>--set &quot;A=1&quot;</code> &amp; "
                          "<b>care</b>.\nSecond line.</p>"))
        << html;
    // The indented line belongs to the item above and is joined to it with one blank.
    EXPECT_TRUE(has(html, "<ul>\n<li><a href=\"#starting\">Starting</a></li>\n<li>two "
                          "continued</li>\n</ul>"))
        << html;
    EXPECT_TRUE(has(html, "<ol>\n<li>first</li>\n<li>second</li>\n</ol>")) << html;
    EXPECT_TRUE(has(html, "<th align=\"left\" valign=\"top\">knob</th>")) << html;
    EXPECT_TRUE(has(html, "<td align=\"left\" valign=\"top\">314 to 2394 Hz</td>")) << html;
    EXPECT_FALSE(has(html, "---")) << html; // the separator row is not a row
    EXPECT_TRUE(has(html, "<pre>corvane-render -o x.wav &lt;in\n</pre>")) << html;
    // The anchor is the heading in lower case with blanks turned into hyphens; the colon is
    // dropped and the hyphen already there stays.
    EXPECT_TRUE(has(html, "<a name=\"rendering-to-a-file-corvane-render\"></a><h2>")) << html;
    EXPECT_FALSE(has(html, "# ")) << html;
}

TEST(ManualHtml, UnclosedMarksAndPipesInCodeStayText) {
    // The first asterisk has a blank after it, so it does not pair with the one after d, and [c]
    // without a target is no link. In the table row the pipe between backticks does not split the
    // cell: the row has two cells, not three.
    const std::string html = manual::toHtml("a * b and `x` [c] d*\n\n| `a|b` | c |\n");
    EXPECT_TRUE(has(html, "<p>a * b and <code>x</code> [c] d*</p>")) << html;
    EXPECT_TRUE(has(html, "<code>a|b</code></td><td align=\"left\" valign=\"top\">c</td>")) << html;
}

// Every link within the real manual leads to a heading of it.
TEST(ManualHtml, EveryLinkWithinTheManualHasItsHeading) {
    std::ifstream in(CORVANE_MANUAL_FILE);
    ASSERT_TRUE(in) << CORVANE_MANUAL_FILE;
    std::stringstream text;
    text << in.rdbuf();
    const std::string html = manual::toHtml(text.str());
    std::set<std::string> anchors;
    const std::regex name("<a name=\"([^\"]*)\">");
    // A default-constructed iterator marks the end. The iterators refer to html and name, so both
    // must outlive the loop.
    for (auto it = std::sregex_iterator(html.begin(), html.end(), name);
         it != std::sregex_iterator(); ++it)
        anchors.insert((*it)[1]);
    // Matches only targets that begin with #; links leading out of the manual are not checked.
    const std::regex link("<a href=\"#([^\"]*)\">");
    int links = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), link);
         it != std::sregex_iterator(); ++it, ++links)
        EXPECT_TRUE(anchors.count((*it)[1])) << "no heading for #" << (*it)[1];
    // Without this the test would pass with nothing checked if the link markup changed and the
    // pattern no longer matched.
    EXPECT_GT(links, 10);
}

} // namespace
