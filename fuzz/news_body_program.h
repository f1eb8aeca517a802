#pragma once
// The news body fuzz target's input: a small program that expands to HTML, and the words of the HTML Qt's importer
// knows. A program is HTML text in which `{{N:...}}` stands for what it holds written N times; repeats nest and
// multiply, so that a few dozen bytes reach the shapes that cost (thousands of cells, paragraphs, breaks, elements
// thousands deep). `{{` without a count and a colon, and `}}` outside a repeat, are text. The same words make the
// run's dictionary (fuzz_news_seeds writes it) and the target's own mutations, so the two never drift apart.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace newsbodyprogram {

// The most bytes a program expands to: four times the body's import bound in ASCII (more than it in Chinese text),
// so the cut at the bound is met as often as a body within it, and one input never holds more than a few megabytes.
constexpr std::size_t kMaxExpandedBytes = 1'000'000;
// Repeats nested deeper than this are text: a program is read on the stack.
constexpr int kMaxRepeatNesting = 32;
// The largest count a repeat takes (nine digits); the expanded length bounds the work in any case.
constexpr std::size_t kMaxCountDigits = 9;

// Every element Qt's HTML import knows, and some it does not (it keeps their text).
inline constexpr std::string_view kTags[] = {
    "a",     "address", "b",     "big",   "blockquote", "body",  "br",     "caption", "center", "cite",  "code",
    "dd",    "dfn",     "div",   "dl",    "dt",         "em",    "font",   "h1",      "h2",     "h3",    "h4",
    "h5",    "h6",      "head",  "hr",    "html",       "i",     "img",    "kbd",     "li",     "link",  "meta",
    "nobr",  "ol",      "p",     "pre",   "qt",         "s",     "samp",   "script",  "small",  "span",  "strong",
    "style", "sub",     "sup",   "table", "tbody",      "td",    "tfoot",  "th",      "thead",  "title", "tr",
    "tt",    "u",       "ul",    "var",   "del",        "ins",   "strike", "mark",    "section", "article",
    "figure", "iframe", "object", "svg",  "math",       "form",  "input",  "textarea", "select", "option",
};

// Every attribute the importer reads on some element, and the common ones it does not.
inline constexpr std::string_view kAttributes[] = {
    "style",   "align",       "valign",      "width",  "height", "colspan", "rowspan", "border", "cellspacing",
    "cellpadding", "bgcolor", "background",  "color",  "size",   "face",    "src",     "alt",    "title",
    "href",    "name",        "id",          "class",  "type",   "start",   "value",   "dir",    "lang",
    "nowrap",  "rel",         "content",     "span",   "frame",  "rules",   "noshade", "clear",  "hspace",
    "vspace",
};

// Every style property Qt's style parser knows.
inline constexpr std::string_view kProperties[] = {
    "-qt-background-role",   "-qt-block-indent",        "-qt-fg-texture-cachekey", "-qt-line-height-type",
    "-qt-list-indent",       "-qt-list-number-prefix",  "-qt-list-number-suffix",  "-qt-paragraph-type",
    "-qt-style-features",    "-qt-table-type",          "-qt-user-state",          "alternate-background-color",
    "background",            "background-attachment",   "background-clip",         "background-color",
    "background-image",      "background-origin",       "background-position",     "background-repeat",
    "border",                "border-bottom",           "border-bottom-color",     "border-bottom-left-radius",
    "border-bottom-right-radius", "border-bottom-style", "border-bottom-width",    "border-collapse",
    "border-color",          "border-image",            "border-left",             "border-left-color",
    "border-left-style",     "border-left-width",       "border-radius",           "border-right",
    "border-right-color",    "border-right-style",      "border-right-width",      "border-style",
    "border-top",            "border-top-color",        "border-top-left-radius",  "border-top-right-radius",
    "border-top-style",      "border-top-width",        "border-width",            "bottom",
    "color",                 "display",                 "float",                   "font",
    "font-family",           "font-kerning",            "font-size",               "font-style",
    "font-variant",          "font-weight",             "height",                  "icon",
    "image",                 "image-position",          "left",                    "letter-spacing",
    "line-height",           "list-style",              "list-style-type",         "margin",
    "margin-bottom",         "margin-left",             "margin-right",            "margin-top",
    "max-height",            "max-width",               "min-height",              "min-width",
    "outline",               "outline-color",           "outline-offset",          "outline-radius",
    "outline-style",         "padding",                 "padding-bottom",          "padding-left",
    "padding-right",         "padding-top",             "page-break-after",        "page-break-before",
    "position",              "right",                   "selection-background-color", "selection-color",
    "spacing",               "text-align",              "text-decoration",         "text-indent",
    "text-transform",        "text-underline-style",    "top",                     "vertical-align",
    "white-space",           "width",                   "word-spacing",
};

// Values of style properties and attributes: keywords, and the extremes of sizes, lengths and counts.
inline constexpr std::string_view kValues[] = {
    "0",          "1",           "-1",          "47",          "100",          "10000",       "25000",
    "100000",     "1000000",     "65535",       "65536",       "32767",        "2147483647",  "-2147483648",
    "2147483648", "4294967295",  "4294967296",  "9223372036854775807", "99999999999999999999", "1e308",
    "-1e308",     "1e-308",      "NaN",         "inf",         "0.0001",       "10000px",     "100000px",
    "2147483647px", "-10000px",  "1e9px",       "10000pt",     "10000em",      "10000ex",     "10000%",
    "-100%",      "pre",         "pre-wrap",    "pre-line",    "nowrap",       "normal",      "left",
    "right",      "center",      "justify",     "middle",      "top",          "bottom",      "baseline",
    "sub",        "super",       "bold",        "italic",      "oblique",      "small-caps",  "underline",
    "overline",   "line-through", "none",       "always",      "auto",         "absolute",    "relative",
    "disc",       "circle",      "square",      "decimal",     "lower-alpha",  "upper-alpha", "lower-roman",
    "upper-roman", "empty",      "frame",       "root",        "solid",        "dashed",      "dotted",
    "double",     "groove",      "ridge",       "inset",       "outset",       "dot-dash",    "dot-dot-dash",
    "collapse",   "separate",    "proportional", "fixed",      "minimum",      "red",         "#ff0000",
    "rgb(1,2,3)", "rgba(255,255,255,0)", "transparent", "url(x)", "url(/pic/a.png)", "serif", "monospace",
    "xx-large",   "x-small",     "larger",      "smaller",     "ltr",          "rtl",         "1",
    "A",          "a",           "I",           "i",           "+7",           "-7",
};

// Character references and text that stand for more than one character, or none.
inline constexpr std::string_view kTexts[] = {
    "&nbsp;", "&amp;", "&lt;", "&gt;", "&quot;", "&#65532;", "&#xFFFC;", "&#x10FFFF;", "&#0;", "&#9;",
    "&#8232;", "&#8233;", "&#x200B;", "&shy;", "\xE2\x80\xA8", "\xEF\xBF\xBC", "\xE6\xAD\xA3\xE6\x96\x87",
    "<!--", "-->", "<![CDATA[", "]]>", "<!DOCTYPE html>", "<?xml?>", "\t", "\n",
    "<meta name=\"qrichtext\" content=\"1\">",
};

// Counts a repeat is given by the target's own mutations: the ones the bounds sit near, and their extremes.
inline constexpr std::size_t kCounts[] = {2, 3, 10, 16, 17, 47, 48, 49, 100, 1000, 3800, 10000, 20000, 25000, 200000};

// Expands a program (see above) to HTML bytes, at most kMaxExpandedBytes of them.
class Expander {
public:
    explicit Expander(std::string_view program) : _source(program) {}
    std::string run() {
        std::size_t at = 0;
        parse(at, 0, _root);
        std::string out;
        writeOut(_root, out);
        return out;
    }

private:
    struct Node {
        std::string_view text;     // a literal, when count == 0
        std::size_t count = 0;     // a repeat of `children`
        std::vector<Node> children;
    };

    // Reads nodes from `at` until the input ends or, inside a repeat, its `}}`.
    void parse(std::size_t &at, int nesting, std::vector<Node> &into) {
        std::size_t textFrom = at;
        const auto flush = [&](std::size_t to) {
            if (to > textFrom)
                into.push_back(Node{_source.substr(textFrom, to - textFrom), 0, {}});
        };
        while (at < _source.size()) {
            if (nesting > 0 && _source.compare(at, 2, "}}") == 0) {
                flush(at);
                at += 2;
                return;
            }
            std::size_t count = 0, digits = 0, p = at + 2;
            if (nesting < kMaxRepeatNesting && _source.compare(at, 2, "{{") == 0) {
                while (p < _source.size() && digits < kMaxCountDigits && _source[p] >= '0' && _source[p] <= '9') {
                    count = count * 10 + std::size_t(_source[p] - '0');
                    ++digits;
                    ++p;
                }
            }
            if (digits > 0 && p < _source.size() && _source[p] == ':') {
                flush(at);
                Node repeat;
                repeat.count = count;
                at = p + 1;
                parse(at, nesting + 1, repeat.children);
                if (count > 0 && !repeat.children.empty())
                    into.push_back(std::move(repeat));
                textFrom = at;
                continue;
            }
            ++at;
        }
        flush(at);
    }

    // Writes the nodes until the bound; each turn of a repeat writes at least a byte or ends it, so the work
    // follows the bytes written whatever the counts.
    static void writeOut(const std::vector<Node> &nodes, std::string &out) {
        for (const Node &node : nodes) {
            if (out.size() >= kMaxExpandedBytes)
                return;
            if (node.count == 0) {
                out.append(node.text.substr(0, kMaxExpandedBytes - out.size()));
                continue;
            }
            for (std::size_t i = 0; i < node.count && out.size() < kMaxExpandedBytes; ++i) {
                const std::size_t before = out.size();
                writeOut(node.children, out);
                if (out.size() == before)
                    break;
            }
        }
    }

    std::string_view _source;
    std::vector<Node> _root;
};

inline std::string expand(std::string_view program) { return Expander(program).run(); }

} // namespace newsbodyprogram
