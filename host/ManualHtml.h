#pragma once

#include <string>
#include <string_view>

// The musician's manual as HTML for the manual window: the part of Markdown
// the manual uses (headings, paragraphs, lists, tables, fenced code, inline
// code, bold and italic text, links). Every heading carries an anchor named
// the way links within the manual spell it ("#the-step-grid"), so those links
// move within the page. Anything else is shown as text. Pure function.
namespace manual {

std::string toHtml(std::string_view markdown);

// The anchor name of a heading: lower case, blanks to '-', other characters
// than letters, digits, '-' and '_' left out ("Rendering to a file:
// corvane-render" -> "rendering-to-a-file-corvane-render").
std::string headingAnchor(std::string_view heading);

} // namespace manual
