#pragma once
// The news body fuzz run's starting programs (news_body_program.h), one a shape, each with its name: the shapes that
// cost Qt's import and layout most (sizes, spans, lengths, depths and counts at their extremes, tables padded to
// their widest row, large and floating pictures, clusters of marks, runs of scripts and of formats) and an ordinary
// article at the body's length bound. fuzz_news_seeds writes them for the run made small (each repeat count
// divided alike, so that a seed runs in a fraction of a second); the release benchmark replays them at full size.
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "ui/widgets/news_body/news_body_browser.h"

namespace newsbodyseeds {

using Seeds = std::vector<std::pair<std::string, std::string>>;

inline std::string repeat(std::size_t count, const std::string &body) {
    return "{{" + std::to_string(count) + ":" + body + "}}";
}

// An ordinary article: headings, paragraphs of Chinese text with emphasis and links, a list, a quote, a small table
// and pictures, repeated to exactly `chars` characters of HTML.
inline std::string article(qsizetype chars) {
    const std::string unit =
        "<h2>第二节 还款安排</h2>"
        "<p>根据双方于二〇二四年签订的<b>还款协议</b>，债务人应于每月十五日前将当期款项汇入指定账户。"
        "逾期未还的，按照<a href=\"https://platform.orvalin.cn/help/12\">平台规则</a>计收违约金，"
        "并由调解员另行联系。</p>"
        "<p style=\"text-indent:2em\">如对本通知有疑问，请在工作日拨打客服电话，或在案件详情页留言。"
        "<i>本通知自发布之日起生效。</i></p>"
        "<ul><li>第一期：一万二千元</li><li>第二期：八千元</li></ul>"
        "<blockquote>调解不成的，案件将依法移交诉讼程序。</blockquote>"
        "<table border=\"1\" cellpadding=\"4\"><tr><th>期数</th><th>金额</th></tr>"
        "<tr><td>一</td><td>12,000.00</td></tr><tr><td>二</td><td>8,000.00</td></tr></table>"
        "<p><img src=\"/pic/notice.png\" width=\"600\" height=\"200\"></p>";
    const qsizetype unitChars = QString::fromUtf8(unit).size();
    const std::string open = "<p>", close = "</p>";
    const qsizetype frame = qsizetype(open.size() + close.size());
    const qsizetype units = (chars - frame) / unitChars;
    const qsizetype rest = chars - frame - units * unitChars;
    return repeat(std::size_t(units), unit) + open + repeat(std::size_t(rest), "文") + close;
}

inline Seeds seeds() {
    Seeds s;
    const auto add = [&](std::string name, std::string program) { s.emplace_back(std::move(name), std::move(program)); };
    const std::string text = "正文的一段文字，平台通知 notice";

    add("font_size_10000px_1000_paragraphs", repeat(1000, "<p style=\"font-size:10000px\">" + text + "</p>"));
    add("font_size_2147483647px", repeat(100, "<p style=\"font-size:2147483647px\">" + text + "</p>"));
    add("font_size_7_1000_fonts", repeat(1000, "<font size=\"+7\">" + text + "</font>"));
    add("colspan_10000", "<table border=\"1\"><tr><td colspan=\"10000\">" + text + "</td><td>x</td></tr>" +
                             repeat(100, "<tr><td>a</td><td>b</td></tr>") + "</table>");
    add("colspan_2147483647", "<table><tr><td colspan=\"2147483647\">" + text + "</td><td>x</td></tr></table>");
    add("rowspan_2147483647", "<table><tr><td rowspan=\"2147483647\">" + text + "</td><td>x</td></tr>" +
                                  repeat(100, "<tr><td>a</td></tr>") + "</table>");
    add("cellpadding_cellspacing_border_10000",
        "<table border=\"10000\" cellpadding=\"10000\" cellspacing=\"10000\" width=\"100000\">" +
            repeat(50, "<tr><td width=\"100000\">a</td><td height=\"100000\">b</td></tr>") + "</table>");
    add("line_200000_in_pre", "<pre>" + repeat(200000, "x") + "</pre>");
    add("line_200000_pre_wrap", "<p style=\"white-space:pre-wrap\">" + repeat(100000, "x ") + "</p>");
    add("line_200000_nowrap", "<p style=\"white-space:nowrap\">" + repeat(100000, "x ") + "</p>");
    add("line_200000_one_word", "<p>" + repeat(200000, "x") + "</p>");
    add("br_20000_in_one_paragraph", "<p>" + repeat(20000, "<br>") + "</p>");
    add("br_20000_with_text", "<p>" + repeat(20000, "字<br>") + "</p>");
    add("inline_47_deep_repeated", repeat(1000, repeat(47, "<span>") + "字" + repeat(47, "</span>")));
    add("inline_47_deep_mixed_repeated",
        repeat(500, repeat(5, "<b><i><u><s><small><big><sub><sup><font size=\"7\">") + "<em><strong>字</strong></em>" +
                        repeat(5, "</font></sup></sub></big></small></s></u></i></b>")));
    add("inline_47_deep_styled", repeat(300, repeat(47, "<span style=\"font-size:200%;letter-spacing:100px\">") +
                                                 "字" + repeat(47, "</span>")));
    add("word_spacing_10000px", repeat(1000, "<p style=\"word-spacing:10000px\">" + text + " a b c d</p>"));
    add("line_height_10000px", repeat(1000, "<p style=\"line-height:10000px\">" + text + "</p>"));
    add("margins_10000px", repeat(1000, "<p style=\"margin:10000px\">" + text + "</p>"));
    add("spacing_height_margins_10000px",
        repeat(1000, "<p style=\"word-spacing:10000px;line-height:10000px;margin-top:10000px;margin-bottom:10000px;"
                     "margin-left:10000px;margin-right:10000px;text-indent:10000px;letter-spacing:10000px\">" +
                         text + "</p>"));
    add("img_3800_100000_square_no_source", "<p>" + repeat(3800, "<img width=100000 height=100000>") + "</p>");
    add("img_3800_paragraphs", repeat(3800, "<p><img width=\"100000\" height=\"100000\" src=\"\"></p>"));
    add("article_at_length_bound", article(NewsBodyBrowser::kMaxBodyChars));
    add("article_past_length_bound", article(4 * NewsBodyBrowser::kMaxBodyChars));
    for (const int depth : {5, 20, 48, 10000}) {
        const std::string d = std::to_string(depth);
        add("tables_nested_" + d, repeat(depth, "<table border=\"1\"><tr><td>表") + "x");
        add("lists_nested_" + d, repeat(depth, "<ul><li>项") + "x");
        add("ordered_lists_nested_" + d, repeat(depth, "<ol type=\"i\" start=\"2147483647\"><li>项") + "x");
        add("quotes_nested_" + d, repeat(depth, "<blockquote>引") + "x");
        add("divs_nested_" + d, repeat(depth, "<div style=\"margin-left:100px\">块") + "x");
    }
    add("mixed_nested_10000", repeat(2500, "<table><tr><td><ul><li><blockquote><div>") + "x");
    add("tables_nested_20_closed", repeat(20, "<table><tr><td>") + "x" + repeat(20, "</td></tr></table>"));
    add("row_of_25000_cells", "<table><tr>" + repeat(25000, "<td>格</td>") + "</tr></table>");
    add("table_of_10000_rows", "<table border=\"1\">" + repeat(10000, "<tr><td>一</td><td>二</td></tr>") + "</table>");
    add("tables_3000_small", repeat(3000, "<table><tr><td>一</td><td>二</td></tr></table>"));
    add("list_of_20000_items", "<ol>" + repeat(20000, "<li>项</li>") + "</ol>");
    add("paragraphs_50000_empty", repeat(50000, "<p></p>"));
    add("style_sheet_in_body", "<style>p{font-size:10000px;margin:10000px}td{padding:10000px}</style>" +
                                   repeat(1000, "<p>" + text + "</p>"));
    add("object_characters_20000", "<p>" + repeat(20000, "&#65532;\xEF\xBF\xBC") + "</p>");
    add("entities_100000", "<p>" + repeat(100000, "&nbsp;&amp;") + "</p>");
    add("unclosed_tags_20000", repeat(20000, "<b"));
    // Qt pads every row of a table to its widest: one wide row and many empty ones are tens of thousands of cells.
    add("row_of_256_cells_then_340_empty_rows",
        "<table><tr>" + repeat(256, "<td>格</td>") + "</tr>" + repeat(340, "<tr></tr>") + "</table>");
    add("row_of_16_colspan_16_then_340_empty_rows",
        "<table><tr>" + repeat(16, "<td colspan=16>格</td>") + "</tr>" + repeat(340, "<tr></tr>") + "</table>");
    // Pictures declared large (brought to the body's width), floating pictures placed against each other.
    add("img_2810_floating_40x40", repeat(2810, "<p><img align=left width=40 height=40 src=\"/p/f.png\"></p>"));
    // Shaping: clusters of combining marks, a direction change at every letter, a format change at every letter,
    // and a script whose words are found by a dictionary.
    add("combining_marks_990_per_letter", repeat(240, "<p>a" + repeat(990, "\xCC\x81") + "</p>"));
    add("latin_arabic_alternating", "<p>" + repeat(100000, "a\xD8\xA8") + "</p>");
    add("sub_sup_alternating", "<p>" + repeat(10000, "<sub>a</sub><sup>b</sup>") + "</p>");
    add("thai_without_spaces",
        "<p>" + repeat(20000, "\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2") +
            "</p>");
    // Last (the release benchmark replays the seeds in this order): one turn of its layout has held the UI thread
    // for minutes.
    add("img_1550_paragraphs_4096x16384",
        repeat(1550, "<p><img src=\"/p/1.png\" width=\"4096\" height=\"16384\"></p>"));
    return s;
}

} // namespace newsbodyseeds
