/*
 * Converts a small subset of Markdown to HTML in two layers. toHtml splits the text into lines and
 * picks a block for the current line, in the order fence, heading, table, list, paragraph; each
 * block consumes its lines and leaves the index on the first one it did not use. The text inside
 * blocks goes through inlineHtml, except in fences, which are only escaped. The line helpers
 * expect trimmed input or trim it themselves, and the string views point into the caller's text,
 * so nothing is copied until output is built.
 */
#include "ManualHtml.h"

#include <cctype>
#include <vector>

namespace manual {
namespace {

std::string escape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Inline markup: `code`, **bold**, *italic*, [text](target). An opening mark
// without its closing one is shown as it stands.
std::string inlineHtml(std::string_view s) {
    // Calls itself for the text inside bold, italic and links, so marks may nest. Code is only
    // escaped, so a star between backticks stays a star.
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '`') {
            const size_t end = s.find('`', i + 1);
            if (end != std::string_view::npos) {
                out += "<code>" + escape(s.substr(i + 1, end - i - 1)) + "</code>";
                i = end + 1;
                // This test has to come before the single star, which would otherwise take the
                // first half of a "**" as the start of italics.
                continue;
            }
        } else if (c == '*' && i + 1 < s.size() && s[i + 1] == '*') {
            const size_t end = s.find("**", i + 2);
            if (end != std::string_view::npos) {
                out += "<b>" + inlineHtml(s.substr(i + 2, end - i - 2)) + "</b>";
                i = end + 2;
                // A star followed by a blank is no mark, so "2 * 3" keeps its star.
                continue;
            }
        } else if (c == '*' && i + 1 < s.size() && s[i + 1] != ' ') {
            const size_t end = s.find('*', i + 1);
            if (end != std::string_view::npos) {
                out += "<i>" + inlineHtml(s.substr(i + 1, end - i - 1)) + "</i>";
                i = end + 1;
                continue;
            }
        } else if (c == '[') {
            const size_t close = s.find("](", i + 1);
            // For "[a](b)" close is 2 and end is 5, which gives the text "a" and the target "b".
            // Without "](" the end is npos too, and the bracket is shown as plain text.
            const size_t end = close == std::string_view::npos ? close : s.find(')', close + 2);
            if (end != std::string_view::npos) {
                const std::string_view text = s.substr(i + 1, close - i - 1);
                const std::string_view target = s.substr(close + 2, end - close - 2);
                out += "<a href=\"" + escape(target) + "\">" + inlineHtml(text) + "</a>";
                i = end + 1;
                continue;
            }
        }
        // Reached when no mark matched or its closing one is absent. Only one character is
        // consumed, so the rest is scanned afresh: "**a*" gives a star and then an italic "a".
        out += escape(s.substr(i, 1));
        ++i;
    }
    return out;
}

bool isTableLine(std::string_view line) {
    return !trim(line).empty() && trim(line).front() == '|';
}

// Splits a row at its bars, except those inside backticks or after a backslash: "| a | `b|c` |"
// gives "a" and "`b|c`". The outer bars go first, or they would add empty cells at both ends.
std::vector<std::string_view> tableCells(std::string_view line) {
    line = trim(line);
    if (!line.empty() && line.front() == '|') line.remove_prefix(1);
    if (!line.empty() && line.back() == '|') line.remove_suffix(1);
    std::vector<std::string_view> cells;
    size_t start = 0;
    bool inCode = false;
    // Runs one step past the last character so that the final cell, which no bar ends, is stored
    // too.
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] == '`') inCode = !inCode;
        if (i == line.size() || (line[i] == '|' && !inCode && (i == 0 || line[i - 1] != '\\'))) {
            cells.push_back(trim(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    return cells;
}

// True for a row such as "|---|:-:|". An empty line passes as well, so callers check isTableLine
// first.
bool isSeparatorRow(std::string_view line) {
    for (const char c : trim(line))
        if (c != '|' && c != '-' && c != ':' && c != ' ') return false;
    return true;
}

// "- item" or "12. item": the item's text, or nothing.
bool listItem(std::string_view line, bool& ordered, std::string_view& text) {
    if (line.size() >= 2 && (line[0] == '-' || line[0] == '*') && line[1] == ' ') {
        ordered = false;
        text = trim(line.substr(2));
        return true;
    }
    size_t digits = 0;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits])))
        ++digits;
    // For "12. item" digits is 2, the dot is at 2, the blank at 3 and the text starts at 4. The
    // number itself is dropped; the HTML list counts for itself.
    if (digits > 0 && digits + 1 < line.size() && line[digits] == '.' && line[digits + 1] == ' ') {
        ordered = true;
        text = trim(line.substr(digits + 2));
        return true;
    }
    return false;
}

// Gives 1 to 6, or 0 for no heading: "#tag" lacks the blank, "##" has nothing after it, and seven
// marks are too many.
int headingLevel(std::string_view line) {
    int level = 0;
    while (level < static_cast<int>(line.size()) && line[static_cast<size_t>(level)] == '#')
        ++level;
    if (level == 0 || level > 6 || static_cast<size_t>(level) >= line.size() ||
        line[static_cast<size_t>(level)] != ' ')
        return 0;
    return level;
}

} // namespace

// Link targets in the manual have to follow this rule: "Save & Open" becomes "save--open", since
// each blank turns into a dash and the "&" is dropped.
std::string headingAnchor(std::string_view heading) {
    std::string anchor;
    for (const char c : heading) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_')
            anchor += static_cast<char>(std::tolower(u));
        else if (c == ' ')
            anchor += '-';
    }
    return anchor;
}

std::string toHtml(std::string_view markdown) {
    std::vector<std::string_view> lines;
    // The "<=" yields a last, empty line after a final newline; end + 1 then passes the size and
    // stops the loop.
    for (size_t start = 0; start <= markdown.size();) {
        size_t end = markdown.find('\n', start);
        if (end == std::string_view::npos) end = markdown.size();
        lines.push_back(markdown.substr(start, end - start));
        start = end + 1;
    }

    std::string html = "<html><body>\n";
    size_t i = 0;
    while (i < lines.size()) {
        const std::string_view line = lines[i];
        const std::string_view t = trim(line);
        if (t.empty()) {
            ++i;
            continue;
        }
        if (t.substr(0, 3) == "```") {
            html += "<pre>";
            // Uses the untrimmed line, so the indentation of the code is kept.
            for (++i; i < lines.size() && trim(lines[i]).substr(0, 3) != "```"; ++i)
                html += escape(lines[i]) + "\n";
            html += "</pre>\n";
            // Steps over the closing fence. If there was none, the block ran to the end of the
            // text and the outer loop stops.
            ++i;
            continue;
        }
        if (const int level = headingLevel(t)) {
            const std::string_view text = trim(t.substr(static_cast<size_t>(level)));
            const std::string tagName = "h" + std::to_string(level);
            html += "<a name=\"" + headingAnchor(text) + "\"></a><" + tagName + ">" +
                    inlineHtml(text) + "</" + tagName + ">\n";
            ++i;
            continue;
        }
        if (isTableLine(t)) {
            html += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n";
            // The first row is a header only if a separator row follows it directly; otherwise it
            // is an ordinary row.
            bool header =
                i + 1 < lines.size() && isTableLine(lines[i + 1]) && isSeparatorRow(lines[i + 1]);
            for (; i < lines.size() && isTableLine(lines[i]); ++i) {
                if (isSeparatorRow(lines[i])) continue;
                const char* cell = header ? "th" : "td";
                html += "<tr>";
                for (const std::string_view c : tableCells(lines[i]))
                    html += std::string("<") + cell + " align=\"left\" valign=\"top\">" +
                            inlineHtml(c) + "</" + cell + ">";
                html += "</tr>\n";
                // Only the first row written can be a header.
                header = false;
            }
            html += "</table>\n";
            continue;
        }
        bool ordered = false;
        std::string_view text;
        if (listItem(t, ordered, text)) {
            const char* listTag = ordered ? "ol" : "ul";
            html += std::string("<") + listTag + ">\n";
            bool first = true;
            // An item's closing tag is held back until the next item or the end of the list, so
            // that continuation lines still land inside it.
            while (i < lines.size()) {
                const std::string_view l = trim(lines[i]);
                bool o = false;
                std::string_view itemText;
                if (l.empty()) {
                    // A blank line ends the list unless another item follows.
                    if (i + 1 < lines.size() && listItem(trim(lines[i + 1]), o, itemText) &&
                        o == ordered) {
                        ++i;
                        continue;
                    }
                    break;
                }
                // Works on the trimmed line, so an indented item of the same kind joins this list
                // at the same level. An item of the other kind ends the list if it starts at the
                // margin, and is continuation text if it is indented.
                if (listItem(l, o, itemText) && o == ordered) {
                    if (!first) html += "</li>\n";
                    html += "<li>" + inlineHtml(itemText);
                    first = false;
                } else if (lines[i].front() == ' ' || lines[i].front() == '\t') {
                    html += " " + inlineHtml(l); // continuation of the item
                } else {
                    break;
                }
                ++i;
            }
            html += std::string("</li>\n</") + listTag + ">\n";
            continue;
        }
        // A paragraph: consecutive lines up to a blank line or another block.
        html += "<p>";
        bool firstLine = true;
        while (i < lines.size()) {
            const std::string_view l = trim(lines[i]);
            bool o = false;
            std::string_view itemText;
            // The outer loop has already ruled these blocks out for the first line, so at least
            // one line is consumed each time and the outer loop cannot stall.
            if (l.empty() || headingLevel(l) || isTableLine(l) || l.substr(0, 3) == "```" ||
                (!firstLine && listItem(l, o, itemText)))
                break;
            if (!firstLine) html += "\n";
            html += inlineHtml(l);
            firstLine = false;
            ++i;
        }
        html += "</p>\n";
    }
    html += "</body></html>\n";
    return html;
}

} // namespace manual
