#pragma once
// The decoder's table, printed by bench_picture_decode and by bench_pictures: every everyday photo and hostile
// picture at the targets the client uses, each decode in a process of its own, on the machine as it is and again
// beside a busy loop on every core, within the full budget and within the quick lane's. Each row says the
// nanoseconds of the decoding thread a unit of its charge took; a summary gives the worst of them by coding and
// shape, for the everyday pictures and for the hostile ones. Goals: an everyday photo decodes; no decode reaches the
// clock guard; the worst nanoseconds a unit times the budget's work is at most kWorstBudgetMs (and times the quick
// lane's, at most kQuickLaneMs), and no quick decode takes longer than kQuickLaneMs; the verdict and the charge are
// the same idle and busy; the decode's peak (its input included) is at most the budget's memory; the clock guard is
// at least four times the costliest everyday photo's time; each coding's worst ns a unit at most kWorstOverEveryday
// times the median of the everyday JPEG photos' of the same run (every shape near or past it decoded again in turn
// with the everyday photo nearest the median, judged on the median of the rounds' ratios); no decode past
// kWorstBudgetMs of one core. The
// decoding thread's time is the best of the runs (a shared machine only ever lengthens it), the peak that of the first.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "bench_list_rss.h"
#include "net/api/decode_worker.h"
#include "support/gif_fixtures.h"
#include "support/hostile_pictures.h"
#include "support/jpeg_fixtures.h"
#include "util/decode_budget.h"
#include "util/picture_decode.h"

namespace picturetable {

// Sets the peak to the present resident size (Linux 4.0 and later).
inline void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// What the worst decode the budget lets through may take of one core, and what a decode on the quick lane may.
inline constexpr double kWorstBudgetMs = 3000;
inline constexpr double kQuickLaneMs = 200;
// What a unit of any coding's worst shape may cost beside the median of the everyday JPEG photos' units.
inline constexpr double kWorstOverEveryday = 1.2;
// The nanoseconds a unit are judged on decodes charged at least this much: below it a decode's fixed cost (the
// libraries' set-up, a few tens of microseconds) is all there is, and no picture repeats it within one decode.
inline constexpr qint64 kJudgedUnits = 5'000'000;

enum class Kind { everyday, hostile };

struct Picture {
    QString name;
    std::function<QByteArray()> make;
    Kind kind;
};

inline const QSize kCamera(7744, 5160); // 40 megapixels, as a full-frame camera writes them

inline QByteArray gifRecords(const QByteArray &record, int count) {
    using namespace giffixtures;
    const QList<QRgb> colours{qRgb(255, 0, 0), qRgb(0, 0, 255)};
    return screenRecords({4, 4}, colours) + record.repeated(count) +
           frameRecords(plain({0, 0, 4, 4}, 1), colours).append('\x3B');
}

// A GIF frame of 65,535 rows of one pixel, alternately of its two colours: the most rows a GIF holds.
inline QByteArray gifOfOnePixelRows() {
    return giffixtures::gif({1, 65535}, {qRgb(255, 0, 0), qRgb(0, 0, 255)},
                            {giffixtures::drawn({0, 0, 1, 65535}, [](int, int y) { return y % 2; })});
}

inline QList<Picture> decoderPictures() {
    using namespace jpegfixtures;
    const QSize mp30(6700, 4480);
    QList<Picture> out{
        {QStringLiteral("progressive 4:2:0 40 MP"), [=] { return jpegfixtures::camera(kCamera, Chroma::yuv420, true); },
         Kind::everyday},
        {QStringLiteral("baseline 4:2:0 40 MP"), [=] { return jpegfixtures::camera(kCamera, Chroma::yuv420, false); },
         Kind::everyday},
        {QStringLiteral("progressive 4:4:4 40 MP"), [=] { return jpegfixtures::camera(kCamera, Chroma::yuv444, true); },
         Kind::everyday},
        {QStringLiteral("baseline 4:4:4 40 MP"), [=] { return jpegfixtures::camera(kCamera, Chroma::yuv444, false); },
         Kind::everyday},
        {QStringLiteral("progressive CMYK 30 MP"), [=] { return jpegfixtures::camera(mp30, Chroma::cmyk, true); },
         Kind::everyday},
        {QStringLiteral("progressive grey 40 MP"), [=] { return jpegfixtures::camera(kCamera, Chroma::grey, true); },
         Kind::everyday},
        {QStringLiteral("PNG 40 MP, 16 bits"), [=] { return hostilepictures::photoPng(kCamera, true); },
         Kind::everyday},
    };
    for (int o = 2; o <= 8; ++o)
        out.append({QStringLiteral("progressive 4:4:4 40 MP, orientation %1").arg(o),
                    [=] { return jpegfixtures::camera(kCamera, Chroma::yuv444, true, false, o); }, Kind::everyday});
    const QSize mp40(7740, 5160);
    static const Spec flatGrey40{{7000, 5700}, Chroma::grey, true, false, 75, 0, 0, {}, 0, false};
    static const auto small = [] { return write({{64, 64}, Chroma::yuv420, false, false, 90, 0, 0, {}, 0, true}); };
    // Arithmetic coding is refused once its header is read (jpeg_decode.h): none of these decodes a block.
    out += QList<Picture>{
        {QStringLiteral("arithmetic progressive 4:2:0 30 MP (refused)"),
         [=] { return jpegfixtures::camera(mp30, Chroma::yuv420, true, true); }, Kind::hostile},
        {QStringLiteral("arithmetic baseline 4:4:4 30 MP (refused)"),
         [=] { return jpegfixtures::camera(mp30, Chroma::yuv444, false, true); }, Kind::hostile},
    };
    out += QList<Picture>{
        {QStringLiteral("COM of length 0, then 1,000 empty scans"),
         [] { return emptySegmentThenScans(write(flatGrey40), 0xFE, 0, 1000); }, Kind::hostile},
        {QStringLiteral("FF 02 for a restart, hiding 6,000 scans"),
         [] {
             QByteArray hidden;
             for (int i = 0; i < 6000; ++i)
                 hidden += emptyScan(0, 1, 63);
             Spec restarts = flatGrey40;
             restarts.restartMcus = 1;
             return restartHidingScans(write(restarts), hidden);
         },
         Kind::hostile},
        {QStringLiteral("arithmetic progressive grey 7000x5700, 14 empty scans"),
         [] {
             return emptyArithmeticProgressive({7000, 5700}, 14);
         },
         Kind::hostile},
        {QStringLiteral("arithmetic progressive grey 2048x19531, 5 noisy scans"),
         [] {
             return emptyArithmeticProgressive({2048, 19531}, 4, 28'000);
         },
         Kind::hostile},
        {QStringLiteral("arithmetic progressive grey 2048x19531, 15 noisy scans"),
         [] {
             return emptyArithmeticProgressive({2048, 19531}, 14, 10'000);
         },
         Kind::hostile},
        {QStringLiteral("arithmetic progressive grey 2048x19531, busy"),
         [] {
             return busyArithmetic({2048, 19531}, Chroma::grey, true);
         },
         Kind::hostile},
        {QStringLiteral("arithmetic one scan 4:2:0 40 MP, busy"),
         [=] { return busyArithmetic(mp40, Chroma::yuv420, false); }, Kind::hostile},
        {QStringLiteral("arithmetic progressive 4:2:0 40 MP, busy"),
         [=] { return busyArithmetic(mp40, Chroma::yuv420, true); }, Kind::hostile},
        {QStringLiteral("arithmetic baseline 4:4:4 40 MP"),
         [=] {
             return write({mp40, Chroma::yuv444, false, true, 90, 0, 0, {}, 0, true});
         },
         Kind::hostile},
        {QStringLiteral("Huffman, 32 scans over 40 MP 4:4:4"),
         [=] {
             return write({mp40, Chroma::yuv444, false, false, 90, 0, 0, successiveApproximationScript(), 0, true});
         },
         Kind::hostile},
        {QStringLiteral("progressive header of 7744x5160, broken scan"),
         [] {
             return cutShort(write({{7744, 5160}, Chroma::yuv444, true, false, 75, 0, 0, {}, 0, false}), 0).left(700);
         },
         Kind::hostile},
        {QStringLiteral("DC-only progressive 20 MP"),
         [] {
             return write({{5472, 3648}, Chroma::yuv420, true, false, 75, 0, 0, {{{0, 1, 2}, 0, 0, 0, 0}}, 0, false});
         },
         Kind::hostile},
        {QStringLiteral("100,000 empty COM/APP1/APP2 before the frame"),
         [] {
             return emptySegmentsInHeader(small(), {0xFE, 0xE1, 0xE2}, 100'000);
         },
         Kind::hostile},
        {QStringLiteral("5,000,000 empty COM/APP1/APP2 before the frame"),
         [] {
             return emptySegmentsInHeader(small(), {0xFE, 0xE1, 0xE2}, 5'000'000);
         },
         Kind::hostile},
        {QStringLiteral("panorama 40 MP 16000x2500"),
         [] {
             return write({{16000, 2500}, Chroma::yuv420, false, false, 90, 0, 0, {}, 0, true});
         },
         Kind::hostile},
        {QStringLiteral("PNG 5600x5600 of one colour"), [] { return hostilepictures::bomb(); }, Kind::hostile},
        {QStringLiteral("PNG 6324x6324 RGBA, header only"),
         [] {
             return hostilepictures::png({6324, 6324}).left(63);
         },
         Kind::hostile},
        {QStringLiteral("PNG, 20 MiB of empty deflate blocks"), [] { return hostilepictures::emptyDeflateBlocks(20); },
         Kind::hostile},
        {QStringLiteral("PNG, 48 MiB of empty dynamic deflate blocks"),
         [] { return hostilepictures::emptyDynamicDeflateBlocks(47 * 1024); }, Kind::hostile},
        {QStringLiteral("PNG, 8 MiB of empty dynamic blocks, largest tables"),
         [] { return hostilepictures::emptyDynamicDeflateBlocks(8 * 1024, true); }, Kind::hostile},
        {QStringLiteral("PNG, a million rows of one pixel"), [] { return hostilepictures::pixelRows(1'000'000); },
         Kind::hostile},
        {QStringLiteral("JPEG, 8x65500 grey, rows of one block"),
         [] {
             return write({{8, 65500}, Chroma::grey, false, false, 75, 0, 0, {}, 0, false});
         },
         Kind::hostile},
        {QStringLiteral("JPEG, 8x65500 grey progressive"),
         [] {
             return write({{8, 65500}, Chroma::grey, true, false, 75, 0, 0, {}, 0, false});
         },
         Kind::hostile},
        {QStringLiteral("header of 7744x5160 4:4:4 mapping its coefficients"),
         [] {
             const QByteArray whole = hostilepictures::declaring(
                 write({{16, 16}, Chroma::yuv444, true, false, 75, 0, 0, {}, 0, false}), {7744, 5160}, true);
             for (const hostilepictures::JpegSegment &s : hostilepictures::jpegSegments(whole))
                 if (s.marker == 0xDA) // the first scan's header and a few bytes of its data
                     return whole.left(s.start + 4 + (uchar(whole[s.start + 2]) << 8 | uchar(whole[s.start + 3])) + 8);
             return whole;
         },
         Kind::hostile},
        {QStringLiteral("GIF, 65,535 rows of one pixel"), gifOfOnePixelRows, Kind::hostile},
        {QStringLiteral("GIF, 1x1 screen, 4000x4000 first frame"),
         [] {
             return giffixtures::gif(
                 {1, 1}, {qRgb(255, 0, 0), qRgb(0, 0, 255)},
                 {giffixtures::drawn({0, 0, 4000, 4000}, [](int x, int y) { return (x / 7 + y / 5) % 2; })});
         },
         Kind::hostile},
        {QStringLiteral("GIF, 47 MiB of 2-bit clear codes, a 1x1 frame"),
         [] { return giffixtures::clearCodes(1, 47LL << 20); }, Kind::hostile},
        {QStringLiteral("GIF, 47 MiB of 9-bit clear codes, a 1x1 frame"),
         [] { return giffixtures::clearCodes(8, 47LL << 20); }, Kind::hostile},
        {QStringLiteral("PNG 40 MP, 1-bit palette noise with a tRNS"),
         [] { return hostilepictures::rawPng(kCamera, 1, 3, false, true); }, Kind::hostile},
        {QStringLiteral("PNG 40 MP, 1-bit palette noise with a tRNS, Adam7"),
         [] { return hostilepictures::rawPng(kCamera, 1, 3, true, true); }, Kind::hostile},
        {QStringLiteral("PNG 40 MP, 1-bit grey noise, Adam7"),
         [] { return hostilepictures::rawPng(kCamera, 1, 0, true, false); }, Kind::hostile},
        {QStringLiteral("PNG 1000000x40, flat 16-bit RGBA"),
         [] {
             return hostilepictures::rawPng({1'000'000, 40}, 16, 6, false, false, true);
         },
         Kind::hostile},
        {QStringLiteral("PNG 40 MP, flat 8-bit RGB"),
         [] { return hostilepictures::rawPng(kCamera, 8, 2, false, false, true); }, Kind::hostile},
        {QStringLiteral("PNG 40 MP, flat 8-bit RGB, each row Paeth"),
         [] { return hostilepictures::rawPng(kCamera, 8, 2, false, false, true, 4); }, Kind::hostile},
        {QStringLiteral("PNG 40 MP, flat 16-bit RGBA, Adam7"),
         [] { return hostilepictures::rawPng(kCamera, 16, 6, true, false, true); }, Kind::hostile},
        // Every row Paeth over a pattern: libpng's choices among each byte's neighbours as hard to foresee as
        // they come, at each size of pixel its loops take.
        {QStringLiteral("PNG 40 MP, 8-bit grey, Paeth over a pattern"),
         [] { return hostilepictures::patternPng(kCamera, 8, 0, 4); }, Kind::hostile},
        {QStringLiteral("PNG 40 MP, 16-bit grey, Paeth over a pattern"),
         [] { return hostilepictures::patternPng(kCamera, 16, 0, 4); }, Kind::hostile},
        {QStringLiteral("PNG 40 MP, 8-bit RGB, Paeth over a pattern"),
         [] { return hostilepictures::patternPng(kCamera, 8, 2, 4); }, Kind::hostile},
        {QStringLiteral("PNG 40 MP, 16-bit RGB, Paeth over a pattern"),
         [] { return hostilepictures::patternPng(kCamera, 16, 2, 4); }, Kind::hostile},
        {QStringLiteral("PNG 40 MP, 16-bit RGB, Paeth over a pattern within 2"),
         [] { return hostilepictures::patternPng(kCamera, 16, 2, 4, 2); }, Kind::hostile},
        {QStringLiteral("PNG, 4.15 M empty tRNS chunks"), [] { return hostilepictures::emptyTrnsChunks(4'150'000); },
         Kind::hostile},
        {QStringLiteral("PNG 4800x4800, literals of 15-bit codes"),
         [] {
             return hostilepictures::longLiterals({4800, 4800});
         },
         Kind::hostile},
        {QStringLiteral("JPEG 40 MP grey, 63 one-bit coefficients a block"),
         [] { return jpegfixtures::oneBitCoefficients(kCamera); }, Kind::hostile},
        // The same in full colour: every block of three components as dense as a block is, which the reduced
        // scales' turning back into pixels can skip no column of.
        {QStringLiteral("JPEG 40 MP 4:4:4, 63 one-bit coefficients a block"),
         [] { return jpegfixtures::oneBitCoefficients(kCamera, false, true); }, Kind::hostile},
        {QStringLiteral("GIF, a comment of 190,000 sub-blocks of 255 bytes"),
         [] {
             return gifRecords(QByteArray("\x21\xFE", 2) +
                                   (QByteArray(1, char(255)) + QByteArray(255, 'x')).repeated(190'000) + '\0',
                               1);
         },
         Kind::hostile},
        {QStringLiteral("PNG, an ancillary chunk of 47 MiB"),
         [] { return hostilepictures::largeAncillaryChunk(47LL << 20); }, Kind::hostile},
        {QStringLiteral("JPEG 40 MP grey progressive, 63 one-bit coefficients a block"),
         [] { return jpegfixtures::oneBitCoefficients(kCamera, true); }, Kind::hostile},
        {QStringLiteral("JPEG 40 MP flat grey, baseline"),
         [] {
             return write({kCamera, Chroma::grey, false, false, 75, 0, 0, {}, 0, false});
         },
         Kind::hostile},
        {QStringLiteral("JPEG 40 MP flat grey, 32 scans of one band"),
         [] {
             return write({kCamera, Chroma::grey, false, false, 75, 0, 0, manyBandsScript(32), 0, false});
         },
         Kind::hostile},
        {QStringLiteral("GIF, 16.7 M empty comments before a 4x4 frame"),
         [] { return gifRecords(QByteArray("\x21\xFE\x00", 3), 16'700'000); }, Kind::hostile},
        {QStringLiteral("GIF, a comment of 25 M one-byte sub-blocks"),
         [] { return gifRecords(QByteArray("\x21\xFE", 2) + QByteArray("\x01x", 2).repeated(25'000'000) + '\0', 1); },
         Kind::hostile},
        {QStringLiteral("GIF, 6 M graphic control extensions"),
         [] { return gifRecords(QByteArray("\x21\xF9\x04\x00\x00\x00\x00\x00", 8), 6'000'000); }, Kind::hostile},
    };
    return out;
}

struct DecodeTarget {
    const char *name;
    PictureTarget target;
};

inline const DecodeTarget kDecodeTargets[] = {
    {"list", {QSize(132, 132), Qt::KeepAspectRatioByExpanding}},
    {"cover", {QSize(496, 280), Qt::KeepAspectRatioByExpanding}},
    {"4K", {QSize(3840, 2160), Qt::KeepAspectRatio}},
    {"own", {QSize(), Qt::KeepAspectRatio}},
};

// The everyday decode shapes are decoded in turn with: of `figures` (ns a unit and target of each candidate), the
// one nearest `median`, at a target other than the photo's own size where there is one; its index, or -1. Each
// shape's ratio to it is taken back to the median by the reference's own figure, so a reference off the median
// carries that one figure's error into every ratio (a grey photo a tenth above it once put every shape a tenth
// higher): the nearest is taken, not the cheapest near it. At its own size a photo's image is fresh pages, which
// a virtual machine whose host takes freed memory back faults in at a pace that moves by half from one decode to
// the next; beside such a reference every shape's ratio moved with it.
inline int referenceNearest(const QList<std::pair<double, int>> &figures, double median) {
    const int own = int(std::size(kDecodeTargets)) - 1;
    const auto rank = [&](int i) { return std::pair{figures[i].second == own, std::abs(figures[i].first - median)}; };
    int best = -1;
    for (int i = 0; i < int(figures.size()); ++i)
        if (figures[i].first > 0 && (best < 0 || rank(i) < rank(best)))
            best = i;
    return best;
}

// What one decode did, measured in the (forked) process that ran it.
struct Decoded {
    int status = -1, why = 0;
    int width = 0, height = 0;
    qint64 charged = 0, meterPeak = 0;
    double cpuMs = 0;   // the decoding thread's processor time, the best of the runs
    double peakMiB = 0; // the resident memory the decode added at its peak, plus its input
    // The same within the quick lane's budget.
    int quickStatus = -1, quickWhy = 0;
    qint64 quickCharged = 0;
    double quickMs = 0;
};

inline Decoded decodeInChild(const QByteArray &bytes, const PictureTarget &target, int runs) {
    Decoded d;
    int fds[2];
    if (pipe(fds) != 0)
        return d;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        decodeworker::keepMemoryWarm();
        // The client's decodes read bytes its own network thread wrote: resident in the process. A child's
        // first read of its parent's pages can fault each of them in (about 7 us a page on the machine measured,
        // 80 ms for a 48 MiB picture), which no decode in the client pays: touch them before the clock starts.
        volatile uchar touched = 0;
        for (qsizetype at = 0; at < bytes.size(); at += 4096)
            touched = touched + uchar(bytes[at]);
        Decoded m;
        m.cpuMs = 1e12;
        for (int run = 0; run < runs; ++run) {
            resetPeak();
            const long before = benchResidentKiB();
            const qint64 start = picturedecode::Meter::threadNanos();
            picturedecode::Result r = picturedecode::decodeWithin(bytes, target, picturedecode::Budget::full());
            m.cpuMs = std::min(m.cpuMs, double(picturedecode::Meter::threadNanos() - start) / 1e6);
            if (run == 0)
                m.peakMiB = double(benchPeakKiB() - before) / 1024.0 + double(bytes.size()) / 1048576.0;
            m.status = int(r.status);
            m.why = int(r.why);
            m.width = r.image.width();
            m.height = r.image.height();
            m.charged = r.charged;
            m.meterPeak = r.peakBytes;
        }
        m.quickMs = 1e12;
        for (int run = 0; run < runs; ++run) {
            const qint64 start = picturedecode::Meter::threadNanos();
            const picturedecode::Result r = picturedecode::decodeWithin(bytes, target, picturedecode::Budget::quick());
            m.quickMs = std::min(m.quickMs, double(picturedecode::Meter::threadNanos() - start) / 1e6);
            m.quickStatus = int(r.status);
            m.quickWhy = int(r.why);
            m.quickCharged = r.charged;
        }
        [[maybe_unused]] const auto written = write(fds[1], &m, sizeof m);
        _exit(0);
    }
    close(fds[1]);
    const bool got = child > 0 && read(fds[0], &d, sizeof d) == sizeof d;
    close(fds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    if (!got)
        d.status = -1;
    return d;
}

// One busy process per core until they are ended.
inline QList<pid_t> busyEveryCore() {
    QList<pid_t> out;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            volatile quint64 x = 0;
            for (;;)
                x = x * 6364136223846793005ULL + 1;
        }
        if (child > 0)
            out.append(child);
    }
    return out;
}

inline QString verdictText(const Decoded &d) {
    if (d.status < 0)
        return QStringLiteral("crashed");
    if (d.status == int(picturedecode::Status::decoded))
        return QStringLiteral("%1x%2").arg(d.width).arg(d.height);
    static const char *why[] = {"none", "format", "size", "damage", "cost", "clock"};
    return QStringLiteral("refused (%1)").arg(QString::fromLatin1(why[std::clamp(d.why, 0, 5)]));
}

// The coding a picture's bytes are in, for the summary: the JPEG's frame, PNG or GIF.
inline QString codingOf(const QByteArray &bytes) {
    switch (picturedecode::formatOf(bytes)) {
    case picturedecode::Format::png: return QStringLiteral("PNG");
    case picturedecode::Format::gif: return QStringLiteral("GIF");
    case picturedecode::Format::other: return QStringLiteral("other");
    case picturedecode::Format::jpeg: break;
    }
    for (const hostilepictures::JpegSegment &s : hostilepictures::jpegSegments(bytes)) {
        if (s.marker == 0xC0 || s.marker == 0xC1)
            return QStringLiteral("JPEG sequential");
        if (s.marker == 0xC2)
            return QStringLiteral("JPEG progressive");
        if (s.marker >= 0xC9 && s.marker <= 0xCF && s.marker != 0xCC)
            return QStringLiteral("JPEG arithmetic");
    }
    return QStringLiteral("JPEG, no frame");
}

// The nanoseconds of the decoding thread a unit of the charge took (0 below kJudgedUnits).
inline double nanosPerUnit(double cpuMs, qint64 charged) {
    return charged >= kJudgedUnits ? cpuMs * 1e6 / double(charged) : 0;
}

// A decode's nanoseconds a unit: the worse of the full budget's and the quick lane's.
inline double nanosOf(const Decoded &d) {
    return std::max(nanosPerUnit(d.cpuMs, d.charged), nanosPerUnit(d.quickMs, d.quickCharged));
}

// The rounds each shape near or past the goal is decoded again in (once a round), in turn with an everyday
// photo, each decode the best of kJudgeRuns in its process as the table's are (a single decode at a photo's own
// size took up to a third longer now and then, its fresh pages slow to come); the share of the goal from which a
// shape is, and the most shapes of a coding that are (its worst).
inline constexpr int kJudgeRounds = 5;
inline constexpr int kJudgeRuns = 2;
inline constexpr double kRejudgedShare = 0.8;
inline constexpr int kRejudgedPerCoding = 4;

// Prints the decoder's table and judges its goals; the number of goals not met.
// A shape decoded in turn with a reference decode, `rounds` times, which goes first alternating (each decode
// the best of `runs` in its process): a shared machine's load, which comes and goes, then hits both alike.
struct InTurn {
    Decoded shape, reference;
};
inline QList<InTurn> decodeInTurn(const QByteArray &shape, const PictureTarget &target, const QByteArray &reference,
                                  const PictureTarget &referenceTarget, int rounds, int runs) {
    QList<InTurn> pairs;
    for (int round = 0; round < rounds; ++round) {
        InTurn pair;
        if (round % 2 == 0) {
            pair.reference = decodeInChild(reference, referenceTarget, runs);
            pair.shape = decodeInChild(shape, target, runs);
        } else {
            pair.shape = decodeInChild(shape, target, runs);
            pair.reference = decodeInChild(reference, referenceTarget, runs);
        }
        pairs.append(pair);
    }
    return pairs;
}

inline int decoderTable(int runs, const QString &only, bool busyToo) {
    const picturedecode::Budget budget = picturedecode::Budget::full();
    const picturedecode::Budget quick = picturedecode::Budget::quick();
    const double limitM = double(budget.work) / 1e6;
    std::printf("the decoder: each picture at each target in a process of its own, the decoding thread's time the best "
                "of %d runs; budget %.0f M units, %.0f MiB, guard %.0f ms; quick lane %.0f M units, %.0f MiB\n"
                "goals: everyday decoded; no decode at the clock; the worst ns a unit x %.0f M units <= %.0f ms and x "
                "%.0f M <= %.0f ms; quick lane <= %.0f ms; the same verdict and charge idle and busy; peak at most "
                "%.0f MiB\n\n",
                runs, limitM, double(budget.memoryBytes) / 1048576.0, double(budget.guardNanos) / 1e6,
                double(quick.work) / 1e6, double(quick.memoryBytes) / 1048576.0, limitM, kWorstBudgetMs,
                double(quick.work) / 1e6, kQuickLaneMs, kQuickLaneMs, double(budget.memoryBytes) / 1048576.0);
    std::printf("%-52s %-5s %8s %8s %-18s %9s %9s %6s %8s %8s %8s  %s\n", "picture", "at", "KB", "M units", "verdict",
                "cpu idle", "cpu busy", "ns/u", "peak MiB", "quick M", "quick ms", "goals");
    std::fflush(stdout);
    int missed = 0, goals = 0;
    double costliestEverydayMs = 0;
    // The worst nanoseconds a unit, by kind and coding, and by kind and shape (the picture).
    struct Worst {
        double nanos = 0;
        QString where;
    };
    QMap<QString, Worst> byCoding, byShape;
    Worst worstOfAll;
    QList<double> everydayJpeg; // ns a unit of every judged everyday JPEG decode
    // Every decode of the table: its picture, target, coding (by kind) and figures.
    struct Case {
        int picture, target;
        QString coding;
        double nanos, cpuMs;
        bool everydayJpeg;
        bool whole; // its figure is its whole decode's, not the quick lane's share
    };
    std::vector<Case> cases;
    const QList<Picture> pictures = decoderPictures();
    double longestMs = 0;
    QString longestWhere;
    for (int p = 0; p < int(pictures.size()); ++p) {
        const Picture &picture = pictures[p];
        if (!picture.name.contains(QRegularExpression(only)))
            continue;
        const QByteArray bytes = picture.make();
        const QString kind = picture.kind == Kind::everyday ? QStringLiteral("everyday") : QStringLiteral("hostile");
        const QString coding = codingOf(bytes);
#if defined(__GLIBC__)
        malloc_trim(0); // what making the picture freed
#endif
        for (int ti = 0; ti < int(std::size(kDecodeTargets)); ++ti) {
            const DecodeTarget &t = kDecodeTargets[ti];
            const Decoded idle = decodeInChild(bytes, t.target, runs);
            Decoded busy = idle;
            if (busyToo) {
                const QList<pid_t> loops = busyEveryCore();
                busy = decodeInChild(bytes, t.target, runs);
                for (const pid_t p : loops) {
                    kill(p, SIGKILL);
                    waitpid(p, nullptr, 0);
                }
            }
            const bool decoded = idle.status == int(picturedecode::Status::decoded);
            const double cpuMs = std::min(idle.cpuMs, busy.cpuMs);
            Decoded best = idle;
            best.cpuMs = cpuMs;
            best.quickMs = std::min(idle.quickMs, busy.quickMs);
            const double nanos = nanosOf(best);
            const QString where = picture.name + QStringLiteral(" at ") + QString::fromLatin1(t.name);
            for (auto [map, key] : {std::pair{&byCoding, kind + QStringLiteral(", ") + coding},
                                    std::pair{&byShape, kind + QStringLiteral(", ") + picture.name}})
                if (Worst &w = (*map)[key]; nanos >= w.nanos)
                    w = {nanos, where};
            if (nanos > worstOfAll.nanos)
                worstOfAll = {nanos, where};
            const bool isEverydayJpeg = picture.kind == Kind::everyday && coding.startsWith(QStringLiteral("JPEG"));
            if (isEverydayJpeg && nanos > 0)
                everydayJpeg.append(nanos);
            cases.push_back({p, ti, kind + QStringLiteral(", ") + coding, nanos, cpuMs, isEverydayJpeg,
                             nanosPerUnit(best.cpuMs, best.charged) >= nanos});
            if (cpuMs > longestMs)
                longestMs = cpuMs, longestWhere = where;
            QStringList notMet;
            if (picture.kind == Kind::everyday) {
                if (!decoded)
                    notMet << QStringLiteral("everyday");
                costliestEverydayMs = std::max(costliestEverydayMs, idle.cpuMs);
            }
            const int clock = int(picturedecode::Refusal::clock);
            if (idle.why == clock || busy.why == clock || idle.quickWhy == clock || busy.quickWhy == clock ||
                idle.status < 0 || busy.status < 0)
                notMet << QStringLiteral("clock");
            if (std::min(idle.quickMs, busy.quickMs) > kQuickLaneMs)
                notMet << QStringLiteral("quick lane");
            if (busy.status != idle.status || busy.why != idle.why || busy.charged != idle.charged ||
                busy.quickStatus != idle.quickStatus || busy.quickCharged != idle.quickCharged)
                notMet << QStringLiteral("same verdict");
            if (idle.peakMiB > double(budget.memoryBytes) / 1048576.0 || idle.meterPeak > budget.memoryBytes)
                notMet << QStringLiteral("peak");
            goals += 5;
            missed += int(notMet.size());
            std::printf("%-52s %-5s %8lld %8.1f %-18s %9.0f %9.0f %6.2f %8.1f %8.1f %8.0f  %s\n",
                        qPrintable(picture.name), t.name, (long long)(bytes.size() / 1000), double(idle.charged) / 1e6,
                        qPrintable(verdictText(idle)), idle.cpuMs, busy.cpuMs, nanos, idle.peakMiB,
                        double(idle.quickCharged) / 1e6, std::min(idle.quickMs, busy.quickMs),
                        notMet.isEmpty() ? "met"
                                         : qPrintable(QStringLiteral("NOT met: ") + notMet.join(QStringLiteral(", "))));
            std::fflush(stdout);
        }
    }
    std::printf("\nthe worst ns a unit (of decodes charged at least %.0f M units), by coding:\n",
                double(kJudgedUnits) / 1e6);
    for (auto it = byCoding.cbegin(); it != byCoding.cend(); ++it)
        std::printf("  %-40s %6.2f  (%s)\n", qPrintable(it.key()), it->nanos, qPrintable(it->where));
    // Each coding's worst shapes beside the everyday JPEG photos: a unit of any picture costs at most
    // kWorstOverEveryday times what a unit of an everyday photo costs. The table's figures are each the
    // best of a few runs at one moment, and a shared machine's load comes and goes between two rows
    // minutes apart; so each shape near or past the goal is decoded again in turn with the everyday
    // decode nearest the median (referenceNearest), round after round, which goes first alternating, and
    // judged on the median of the rounds' ratios, each taken back to the median by the reference's own
    // ratio to it in the table: load then hits both alike.
    std::sort(everydayJpeg.begin(), everydayJpeg.end());
    const double median = everydayJpeg.isEmpty() ? 0
                          : everydayJpeg.size() % 2
                              ? everydayJpeg[everydayJpeg.size() / 2]
                              : (everydayJpeg[everydayJpeg.size() / 2 - 1] + everydayJpeg[everydayJpeg.size() / 2]) / 2;
    if (median > 0) {
        std::printf("each coding's worst beside the everyday JPEG median of this run, %.2f ns a unit (of %d "
                    "decodes):\n",
                    median, int(everydayJpeg.size()));
        for (auto it = byCoding.cbegin(); it != byCoding.cend(); ++it)
            if (it->nanos > 0)
                std::printf("  %-40s %6.2f  %5.2f x  (%s)\n", qPrintable(it.key()), it->nanos, it->nanos / median,
                            qPrintable(it->where));
        // The everyday decode the shapes are decoded in turn with, of those whose figure is their whole
        // decode's (a photo stopped at the quick lane's share is some 30 ms, most of it set-up and fresh pages).
        QList<std::pair<double, int>> figures;
        std::vector<const Case *> candidates;
        for (const Case &c : cases)
            if (c.everydayJpeg && c.nanos > 0 && c.whole) {
                figures.append({c.nanos, c.target});
                candidates.push_back(&c);
            }
        const int nearest = referenceNearest(figures, median);
        const Case *reference = nearest < 0 ? nullptr : candidates[nearest];
        QMap<QString, double> judged; // each coding's worst median ratio
        QMap<QString, QString> judgedWhere;
        QHash<int, QByteArray> made;
        const auto bytesOf =
            [&](int picture) -> QByteArray { // by value (shared): a reference into `made` dies at its next insert
            if (!made.contains(picture))
                made.insert(picture, pictures[picture].make());
            return made[picture];
        };
        if (!reference)
            return missed + 1;
        std::printf("each coding's shapes at or past %.0f %% of the goal, decoded in turn with %s at %s (%.2f ns a "
                    "unit in the table), at most %d a coding, %d rounds, the median ratio beside the median (goal: "
                    "at most %.1f x):\n",
                    kRejudgedShare * 100, qPrintable(pictures[reference->picture].name),
                    kDecodeTargets[reference->target].name, reference->nanos, kRejudgedPerCoding, kJudgeRounds,
                    kWorstOverEveryday);
        for (auto it = byCoding.cbegin(); it != byCoding.cend(); ++it) {
            if (it->nanos <= 0)
                continue;
            // The coding's worst decodes of the table, at most kRejudgedPerCoding of them.
            std::vector<const Case *> worst;
            for (const Case &c : cases)
                if (c.coding == it.key() && &c != reference &&
                    (c.nanos >= kRejudgedShare * kWorstOverEveryday * median || c.nanos >= it->nanos))
                    worst.push_back(&c);
            std::sort(worst.begin(), worst.end(), [](const Case *a, const Case *b) { return a->nanos > b->nanos; });
            worst.resize(std::min(worst.size(), size_t(kRejudgedPerCoding)));
            for (const Case *shape : worst) {
                const Case &c = *shape;
                const PictureTarget &target = kDecodeTargets[c.target].target;
                QList<double> ratios;
                const PictureTarget &referenceTarget = kDecodeTargets[reference->target].target;
                for (const InTurn &pair : decodeInTurn(bytesOf(c.picture), target, bytesOf(reference->picture),
                                                       referenceTarget, kJudgeRounds, kJudgeRuns))
                    if (nanosOf(pair.reference) > 0)
                        ratios.append(nanosOf(pair.shape) / nanosOf(pair.reference));
                // Beside the median rather than the reference, which the table put a little off it.
                for (double &r : ratios)
                    r *= reference->nanos / median;
                std::sort(ratios.begin(), ratios.end());
                const double ratio = ratios.isEmpty() ? 0 : ratios[ratios.size() / 2];
                const QString where = pictures[c.picture].name + QStringLiteral(" at ") +
                                      QString::fromLatin1(kDecodeTargets[c.target].name);
                std::printf("    %-66s %5.2f x  (rounds %.2f to %.2f)\n", qPrintable(where), ratio,
                            ratios.isEmpty() ? 0 : ratios.first(), ratios.isEmpty() ? 0 : ratios.last());
                std::fflush(stdout);
                if (ratio >= judged.value(it.key(), 0)) {
                    judged[it.key()] = ratio;
                    judgedWhere[it.key()] = where;
                }
            }
        }
        for (auto it = judged.cbegin(); it != judged.cend(); ++it) {
            const bool met = *it <= kWorstOverEveryday;
            std::printf("  %-40s %5.2f x  %s  (%s)\n", qPrintable(it.key()), *it, met ? "met" : "NOT met",
                        qPrintable(judgedWhere[it.key()]));
            ++goals;
            missed += met ? 0 : 1;
        }
    }
    const bool longestMet = longestMs <= kWorstBudgetMs;
    std::printf("the longest decode, %.0f ms of one core (%s): at most %.0f ms: %s\n", longestMs,
                qPrintable(longestWhere), kWorstBudgetMs, longestMet ? "met" : "NOT met");
    ++goals;
    missed += longestMet ? 0 : 1;
    std::printf("by shape:\n");
    for (auto it = byShape.cbegin(); it != byShape.cend(); ++it)
        std::printf("  %-72s %6.2f\n", qPrintable(it.key()), it->nanos);
    const double worstMs = worstOfAll.nanos * double(budget.work) / 1e6;
    const double quickWorstMs = worstOfAll.nanos * double(quick.work) / 1e6;
    const bool worstMet = worstMs <= kWorstBudgetMs, quickMet = quickWorstMs <= kQuickLaneMs;
    std::printf("the worst, %.2f ns a unit (%s), x %.0f M units: %.0f ms of %.0f: %s; x the quick lane's %.0f M: "
                "%.0f ms of %.0f: %s\n",
                worstOfAll.nanos, qPrintable(worstOfAll.where), limitM, worstMs, kWorstBudgetMs,
                worstMet ? "met" : "NOT met", double(quick.work) / 1e6, quickWorstMs, kQuickLaneMs,
                quickMet ? "met" : "NOT met");
    goals += 2;
    missed += (worstMet ? 0 : 1) + (quickMet ? 0 : 1);
    if (costliestEverydayMs > 0) {
        const bool guardMet = double(budget.guardNanos) / 1e6 >= 4 * costliestEverydayMs;
        std::printf("the clock guard %.0f ms beside 4 x the costliest everyday photo's %.0f ms idle: %s\n",
                    double(budget.guardNanos) / 1e6, costliestEverydayMs, guardMet ? "met" : "NOT met");
        ++goals;
        missed += guardMet ? 0 : 1;
    }
    std::printf("the decoder: %d of %d goals met\n\n", goals - missed, goals);
    std::fflush(stdout);
    return missed;
}

// The shapes the PNG and GIF weights of decode_weights.h are measured on, each at the target where its
// work is most of the charge (the shapes tst_decode_weights decodes, at their full size).
inline constexpr qint64 kItsBytes = -1;

struct Shape {
    QString name;
    std::function<QByteArray()> make;
    PictureTarget target;
    // Of the work whose weight the shape carries, for the ns a piece it prints (kItsBytes: the shape's bytes).
    qint64 pieces = 0;
};

inline QList<Shape> calibrationShapes() {
    using hostilepictures::rawPng;
    const PictureTarget list = kDecodeTargets[0].target, cover = kDecodeTargets[1].target,
                        screen = kDecodeTargets[2].target, own = kDecodeTargets[3].target;
    // One cell short of the picture's own size each way: every pass row of an interlaced picture adds to
    // a row of cells of its own.
    const PictureTarget filled{kCamera - QSize(1, 1), Qt::IgnoreAspectRatio};
    const QList<QRgb> two{qRgb(255, 0, 0), qRgb(0, 0, 255)};
    QList<Shape> shapes{
        {QStringLiteral("PNG 40 MP, flat 16-bit RGBA"), [] { return rawPng(kCamera, 16, 6, false, false, true); },
         list},
        {QStringLiteral("PNG 40 MP, flat 16-bit RGBA, own size"),
         [] { return rawPng(kCamera, 16, 6, false, false, true); }, own},
        {QStringLiteral("PNG 1000000x40, flat 16-bit RGBA"),
         [] {
             return rawPng({1'000'000, 40}, 16, 6, false, false, true);
         },
         list},
        {QStringLiteral("PNG 1000000x40, flat 16-bit RGBA, Paeth"),
         [] {
             return rawPng({1'000'000, 40}, 16, 6, false, false, true, 4);
         },
         list},
        {QStringLiteral("PNG 40 MP, flat 16-bit grey of one level"),
         [] { return rawPng(kCamera, 16, 0, false, false, true, 0, QByteArray("\x01\x02", 2)); }, list},
        {QStringLiteral("PNG 40 MP, flat 8-bit RGB of one colour"),
         [] { return rawPng(kCamera, 8, 2, false, false, true, 0, QByteArray("\x01\x02\x03", 3)); }, list},
        {QStringLiteral("PNG 1000000x40, flat 16-bit RGBA, own size"),
         [] {
             return rawPng({1'000'000, 40}, 16, 6, false, false, true);
         },
         own},
        {QStringLiteral("PNG 40 MP, 16 bits (the everyday photo), own size"),
         [] { return hostilepictures::photoPng(kCamera, true); }, own},
        {QStringLiteral("PNG 40 MP, 16 bits (the everyday photo), list"),
         [] { return hostilepictures::photoPng(kCamera, true); }, list},
        {QStringLiteral("PNG 40 MP, 8-bit grey noise"), [] { return rawPng(kCamera, 8, 0, false, false); }, list},
        {QStringLiteral("PNG 40 MP, flat 1-bit grey"), [] { return rawPng(kCamera, 1, 0, false, false, true); }, list},
        {QStringLiteral("PNG 40 MP, 1-bit grey noise"), [] { return rawPng(kCamera, 1, 0, false, false); }, list},
        {QStringLiteral("PNG 40 MP, 1-bit grey noise, own size"), [] { return rawPng(kCamera, 1, 0, false, false); },
         own},
        {QStringLiteral("PNG 40 MP, flat 8-bit palette"), [] { return rawPng(kCamera, 8, 3, false, false, true); },
         list},
        {QStringLiteral("PNG 40 MP, 1-bit palette noise"), [] { return rawPng(kCamera, 1, 3, false, false); }, list},
        {QStringLiteral("PNG 40 MP, 1-bit palette noise with a tRNS"),
         [] { return rawPng(kCamera, 1, 3, false, true); }, list},
        {QStringLiteral("PNG 40 MP, 1-bit palette noise with a tRNS, cover"),
         [] { return rawPng(kCamera, 1, 3, false, true); }, cover},
        {QStringLiteral("PNG 40 MP, 1-bit palette noise with a tRNS, own size"),
         [] { return rawPng(kCamera, 1, 3, false, true); }, own},
        {QStringLiteral("PNG 40 MP, 1-bit palette noise with a tRNS, 4K"),
         [] { return rawPng(kCamera, 1, 3, false, true); }, screen},
        // The reduced image's fill, its pages and nothing else: no data reaches a row, and an interlaced
        // picture's cells are charged by its passes' rows, none of which come.
        {QStringLiteral("PNG 6324x6324 RGBA, Adam7, header only, 4K"),
         [] { return hostilepictures::pngOf({6324, 6324}, 8, 6, true, {}, QByteArray("\x78\x01", 2)); }, screen},
        {QStringLiteral("PNG 40 MP, 8-bit grey noise with a tRNS"), [] { return rawPng(kCamera, 8, 0, false, true); },
         list},
        {QStringLiteral("PNG 40 MP, 1-bit grey noise, Adam7"), [] { return rawPng(kCamera, 1, 0, true, false); }, list},
        {QStringLiteral("PNG 40 MP, 1-bit palette noise with a tRNS, Adam7, filled"),
         [] { return rawPng(kCamera, 1, 3, true, true); }, filled},
        {QStringLiteral("PNG 40 MP, 1-bit grey noise, Adam7, filled"),
         [] { return rawPng(kCamera, 1, 0, true, false); }, filled},
        {QStringLiteral("GIF, a comment of 190,000 sub-blocks of 255 bytes"),
         [] {
             return gifRecords(QByteArray("\x21\xFE", 2) +
                                   (QByteArray(1, char(255)) + QByteArray(255, 'x')).repeated(190'000) + '\0',
                               1);
         },
         list},
        {QStringLiteral("GIF, 6 M graphic control extensions"),
         [] { return gifRecords(QByteArray("\x21\xF9\x04\x00\x00\x00\x00\x00", 8), 6'000'000); }, list},
        {QStringLiteral("GIF, 65,535 rows of one pixel"), gifOfOnePixelRows, own},
        {QStringLiteral("GIF, 65,535 rows of one pixel, list"), gifOfOnePixelRows, list},
        {QStringLiteral("GIF, 4000x4000 frame of long strings"),
         [two] {
             return giffixtures::gif({1, 1}, two, {giffixtures::drawn({0, 0, 4000, 4000}, [](int x, int y) {
                                         return (x / 7 + y / 5) % 2;
                                     })});
         },
         list, qint64(4000) * 4000},
        {QStringLiteral("GIF, a comment of 25 M one-byte sub-blocks"),
         [] { return gifRecords(QByteArray("\x21\xFE", 2) + QByteArray("\x01x", 2).repeated(25'000'000) + '\0', 1); },
         list, 50'000'000},
        {QStringLiteral("GIF, 47 MiB of 9-bit clear codes, a 1x1 frame"),
         [] { return giffixtures::clearCodes(8, 47LL << 20); }, list, giffixtures::clearCodeCount(8, 47LL << 20)},
        {QStringLiteral("GIF, 47 MiB of 2-bit clear codes, a 1x1 frame"),
         [] { return giffixtures::clearCodes(1, 47LL << 20); }, list, giffixtures::clearCodeCount(1, 47LL << 20)},
        // The shapes whose work is the pieces of one weight, each at its size in the decoder's table.
        {QStringLiteral("PNG, an ancillary chunk of 47 MiB"),
         [] { return hostilepictures::largeAncillaryChunk(47LL << 20); }, list, 47 * 1024},
        {QStringLiteral("PNG, 4.15 M empty tRNS chunks"), [] { return hostilepictures::emptyTrnsChunks(4'150'000); },
         list, 4'150'000},
        {QStringLiteral("PNG, 8 MiB of empty dynamic blocks, largest tables"),
         [] { return hostilepictures::emptyDynamicDeflateBlocks(8 * 1024, true); }, list,
         hostilepictures::emptyDynamicBlockCount(8 * 1024, true)},
        {QStringLiteral("PNG, 48 MiB of empty dynamic deflate blocks"),
         [] { return hostilepictures::emptyDynamicDeflateBlocks(47 * 1024); }, list,
         hostilepictures::emptyDynamicBlockCount(47 * 1024)},
        {QStringLiteral("PNG 600x600, literals of 15-bit codes"),
         [] { return hostilepictures::longLiterals({600, 600}); }, list, kItsBytes},
        {QStringLiteral("PNG, a million rows of one pixel, 4K"), [] { return hostilepictures::pixelRows(1'000'000); },
         screen, 1'000'000},
        {QStringLiteral("PNG 6324x6324 RGBA, header only, 4K"),
         [] { return hostilepictures::png({6324, 6324}).left(63); }, screen},
    };
    // What Paeth adds, each shape beside the same bytes unfiltered (their inflate alike): flat pictures, whose
    // choices never change, and patterns, whose choices no processor foresees.
    static constexpr struct {
        const char *kind;
        int depth, colour;
    } kPaeth[] = {{"8-bit grey", 8, 0}, {"16-bit grey", 16, 0}, {"8-bit RGB", 8, 2}, {"16-bit RGB", 16, 2},
                  {"8-bit RGBA", 8, 6}, {"16-bit RGBA", 16, 6}};
    for (const auto &p : kPaeth)
        for (const int filter : {0, 4})
            for (const bool pattern : {false, true})
                shapes.append({QStringLiteral("PNG 40 MP, %1 %2, %3")
                                   .arg(QLatin1String(pattern ? "a pattern of" : "flat"), QLatin1String(p.kind),
                                        QLatin1String(filter ? "Paeth" : "unfiltered")),
                               [depth = p.depth, colour = p.colour, filter, pattern] {
                                   return pattern ? hostilepictures::patternPng(kCamera, depth, colour, char(filter))
                                                  : hostilepictures::rawPng(kCamera, depth, colour, false, false, true,
                                                                            char(filter));
                               },
                               list});
    // The flat 16-bit pictures of four and more bytes a pixel at half the size, within the budget either way.
    for (const int colour : {2, 6})
        for (const int filter : {0, 4})
            shapes.append({QStringLiteral("PNG 20 MP, flat 16-bit %1 %2")
                               .arg(QLatin1String(colour == 2 ? "RGB" : "RGBA"),
                                    QLatin1String(filter ? "Paeth" : "unfiltered")),
                           [colour, filter] {
                               return hostilepictures::rawPng(QSize(5472, 3648), 16, colour, false, false, true,
                                                              char(filter));
                           },
                           list});
    // Flat pictures whose every row is filtered one way (1 Sub, 2 Up, 3 Average; Paeth's are above).
    static constexpr struct {
        const char *kind;
        int depth, colour;
        int filters[3]; // 0 ends them
    } kFiltered[] = {{"8-bit RGB", 8, 2, {3, 2, 1}},
                     {"16-bit RGBA", 16, 6, {3, 2, 1}},
                     {"8-bit grey", 8, 0, {3, 1, 0}},
                     {"16-bit grey", 16, 0, {3, 1, 2}}};
    static constexpr const char *kFilterNames[] = {"None", "Sub", "Up", "Average", "Paeth"};
    for (const auto &f : kFiltered)
        for (const int filter : f.filters)
            if (filter != 0)
                shapes.append({QStringLiteral("PNG 40 MP, flat %1, %2")
                                   .arg(QLatin1String(f.kind), QLatin1String(kFilterNames[filter])),
                               [depth = f.depth, colour = f.colour, filter] {
                                   return rawPng(kCamera, depth, colour, false, false, true, filter);
                               },
                               list});
    return shapes;
}

// The calibration: the everyday JPEG photos decoded at every target, for their median nanoseconds a unit;
// then each calibration shape whose name matches `only` decoded in turn with the everyday decode nearest that median,
// `rounds` rounds, which goes first alternating (each decode the best of two in its process, as in the table). Prints
// each shape's charge, its decoding thread's time (the median of the rounds, taken to the median by the reference's own
// ratio to it) and that time over 1.2 times the median: the units the shape costs at the most a unit may. Last, those
// units again, one row a shape (and one a quick lane's share, where it is judged), in the form of
// tests/util/decode_calibration.h, whose table tst_decode_weights compares each charge with: pasted there whole.
inline void calibrationTable(int rounds, const QString &only, const QList<Shape> &shapes) {
    const QList<Picture> pictures = decoderPictures();
    QList<double> everyday;
    int reference = -1, referenceTarget = 0;
    double referenceNanos = 0;
    struct Run {
        int picture, target;
        double nanos;
    };
    QList<Run> runs;
    for (int p = 0; p < int(pictures.size()); ++p) {
        if (pictures[p].kind != Kind::everyday)
            continue;
        const QByteArray bytes = pictures[p].make();
        if (!codingOf(bytes).startsWith(QStringLiteral("JPEG")))
            continue;
        for (int t = 0; t < int(std::size(kDecodeTargets)); ++t) {
            const double nanos = nanosOf(decodeInChild(bytes, kDecodeTargets[t].target, 2));
            if (nanos > 0) {
                everyday.append(nanos);
                runs.append({p, t, nanos});
            }
        }
    }
    std::sort(everyday.begin(), everyday.end());
    if (everyday.isEmpty())
        return;
    const double median = everyday[everyday.size() / 2];
    QList<std::pair<double, int>> figures;
    for (const Run &r : runs)
        figures.append({r.nanos, r.target});
    const Run &nearest = runs[referenceNearest(figures, median)];
    reference = nearest.picture, referenceTarget = nearest.target, referenceNanos = nearest.nanos;
    const QByteArray referenceBytes = pictures[reference].make();
    QList<std::pair<QString, double>> costs;
    std::printf("the everyday JPEG median: %.3f ns a unit (%d decodes); the reference %s at %s, %.3f\n", median,
                int(everyday.size()), qPrintable(pictures[reference].name), kDecodeTargets[referenceTarget].name,
                referenceNanos);
    std::printf("%-62s %10s %10s %7s %7s %12s %10s %9s\n", "shape", "M units", "ms", "ns/u", "x med", "cost M units",
                "pieces", "ns/piece");
    std::fflush(stdout);
    for (const Shape &shape : shapes) {
        if (!shape.name.contains(QRegularExpression(only)))
            continue;
        const QByteArray bytes = shape.make();
        const qint64 pieces = shape.pieces == kItsBytes ? qint64(bytes.size()) : shape.pieces;
        QList<double> ratios, times, quickRatios, quickTimes;
        qint64 charged = 0, quickCharged = 0;
        for (const auto &[mine, theirs] :
             decodeInTurn(bytes, shape.target, referenceBytes, kDecodeTargets[referenceTarget].target, rounds, 2)) {
            charged = mine.charged;
            quickCharged = mine.quickCharged;
            const double ours = nanosOf(theirs);
            if (ours <= 0 || charged <= 0)
                continue;
            const double perUnit = mine.cpuMs * 1e6 / double(charged);
            ratios.append(perUnit / ours * referenceNanos / median);
            if (quickCharged >= kJudgedUnits) {
                quickRatios.append(mine.quickMs * 1e6 / double(quickCharged) / ours * referenceNanos / median);
                quickTimes.append(mine.quickMs * referenceNanos / ours);
            }
            times.append(mine.cpuMs * referenceNanos / ours);
        }
        std::sort(ratios.begin(), ratios.end());
        std::sort(times.begin(), times.end());
        if (ratios.isEmpty())
            continue;
        const double ratio = ratios[ratios.size() / 2], ms = times[times.size() / 2];
        costs.append({shape.name, ms * 1e6 / (1.2 * median)});
        std::sort(quickRatios.begin(), quickRatios.end());
        std::sort(quickTimes.begin(), quickTimes.end());
        std::printf("%-62s %10.3f %10.2f %7.3f %7.3f %12.3f %10lld %9.3f  (x med %.2f to %.2f)", qPrintable(shape.name),
                    double(charged) / 1e6, ms, ratio * median, ratio, ms * 1e6 / (1.2 * median) / 1e6,
                    (long long)pieces, pieces > 0 ? ms * 1e6 / double(pieces) : 0.0, ratios.first(), ratios.last());
        // The quick lane's share, where it is judged: the same decode stopped at the share.
        if (!quickRatios.isEmpty()) {
            std::printf("  quick %.3f M units, x med %.3f", double(quickCharged) / 1e6,
                        quickRatios[quickRatios.size() / 2]);
            costs.append({shape.name + QStringLiteral(", the quick lane's share"),
                          quickTimes[quickTimes.size() / 2] * 1e6 / (1.2 * median)});
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("\nthe units each shape costs at the most a unit may, for tests/util/decode_calibration.h:\n");
    for (const auto &[name, units] : costs)
        std::printf("    {\"%s\", %.0f},\n", qPrintable(name), units);
}

} // namespace picturetable
