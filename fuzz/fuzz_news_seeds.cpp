// Writes the news body fuzz run's starting programs (news_body_seeds.h, in the language of news_body_program.h) into
// the folder it is given, one file a shape, named after it. Given a second path, it writes the run's
// dictionary there: every element, attribute, style property and extreme value the target's mutations use.
#include <QDir>
#include <algorithm>
#include <QFile>
#include <QString>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "news_body_program.h"
#include "news_body_seeds.h"
#include "ui/widgets/news_body/news_body_browser.h"

namespace {

// scripts/test.sh runs the target with -max_len=4096: the programs stay small, their bodies large.
constexpr std::size_t kMaxProgramBytes = 4096;

using newsbodyseeds::Seeds;
using newsbodyseeds::seeds;

// A dictionary entry: the bytes in quotes, quotes and backslashes escaped, anything not printable as \xNN.
std::string entry(std::string_view word) {
    std::string out = "\"";
    for (const unsigned char c : word) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out + "\"\n";
}

// The fuzz run's starting programs are small: each of its every repeat count divided alike, until its body is
// at most kSeedChars characters. A seed then runs in a fraction of a second even in the sanitized build, so the
// run's minute mutates rather than replaying its seeds; the mutations and the dictionary's counts take a shape back
// to its extremes, a step at a time (the target counts each step's time as a feature it climbs).
constexpr qsizetype kSeedChars = 8'000;

std::string withCountsOver(const std::string &program, std::size_t divisor) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t open = program.find("{{", at); open != std::string::npos; open = program.find("{{", at)) {
        std::size_t digits = open + 2;
        while (digits < program.size() && program[digits] >= '0' && program[digits] <= '9')
            ++digits;
        out.append(program, at, open + 2 - at);
        if (digits > open + 2 && digits < program.size() && program[digits] == ':') {
            const std::size_t count = std::stoull(program.substr(open + 2, digits - open - 2));
            out += std::to_string(std::max<std::size_t>(1, count / divisor));
            at = digits;
        } else {
            at = open + 2;
        }
    }
    out.append(program, at, std::string::npos);
    return out;
}

std::string scaledDown(const std::string &program) {
    std::string out = program;
    for (std::size_t divisor = 2;
         QString::fromUtf8(newsbodyprogram::expand(out)).size() > kSeedChars && divisor <= (std::size_t(1) << 20);
         divisor *= 2)
        out = withCountsOver(program, divisor);
    return out;
}

std::string dictionary() {
    using namespace newsbodyprogram;
    std::string out = "# Written by fuzz_news_seeds: the words of the news body fuzz target's programs.\n";
    for (const std::string_view tag : kTags) {
        out += entry("<" + std::string(tag));
        out += entry("</" + std::string(tag) + ">");
    }
    for (const std::string_view attribute : kAttributes)
        out += entry(" " + std::string(attribute) + "=");
    for (const std::string_view property : kProperties)
        out += entry(std::string(property) + ":");
    for (const std::string_view value : kValues)
        out += entry(value);
    for (const std::string_view text : kTexts)
        out += entry(text);
    for (const std::size_t count : kCounts)
        out += entry("{{" + std::to_string(count) + ":");
    for (const std::string_view word : {"}}", ">", "\"", ";", "px", "pt", "em", "%", "=\"", "/>"})
        out += entry(word);
    return out;
}

// What the programs' language promises, checked before the seeds are written: repeats multiply, a stray `}}` and a
// `{{` without a count are text, nothing passes the expansion bound.
bool languageHolds() {
    using newsbodyprogram::expand;
    const std::pair<std::string_view, std::string> cases[] = {
        {"{{2:a{{3:b}}}}", "abbbabbb"},
        {"x}}y{{z}}", "x}}y{{z}}"},
        {"{{0:a}}b{{3:}}", "b"},
        {"{{2:a", "aa"},
        {"<p style=\"margin:{{2:0}}px\">", "<p style=\"margin:00px\">"},
    };
    for (const auto &[program, expected] : cases)
        if (expand(program) != expected) {
            std::fprintf(stderr, "program %.*s expands to %s\n", int(program.size()), program.data(),
                         expand(program).c_str());
            return false;
        }
    return expand("{{999999999:{{999999999:ab}}}}").size() == newsbodyprogram::kMaxExpandedBytes;
}

bool write(const QString &path, const std::string &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [DICTIONARY]\n", argv[0]);
        return 2;
    }
    if (!languageHolds())
        return 1;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(dir.path());
    const Seeds all = seeds();
    // The article is at the bound to the character, and every program fits the run's -max_len.
    for (const auto &[name, program] : all) {
        const qsizetype chars = QString::fromUtf8(newsbodyprogram::expand(program)).size();
        if (program.size() > kMaxProgramBytes ||
            (name == "article_at_length_bound" && chars != NewsBodyBrowser::kMaxBodyChars)) {
            std::fprintf(stderr, "seed %s: %zu bytes, %lld characters\n", name.c_str(), program.size(),
                         (long long)chars);
            return 1;
        }
    }
    // The run starts from each shape made small (scaledDown): the release benchmark replays them at full size.
    for (const auto &[name, program] : all)
        if (!write(dir.filePath(QString::fromStdString(name)), scaledDown(program))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(dir.filePath(QString::fromStdString(name))));
            return 1;
        }
    if (argc > 2 && !write(QString::fromLocal8Bit(argv[2]), dictionary())) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%zu seeds in %s\n", all.size(), argv[1]);
    return 0;
}
