#pragma once
// The shapes the JPEG weights and the page of decode_weights.h were calibrated on, each at the target where its
// work is most of the charge, measured beside the everyday JPEG photos of the same run: bench_pictures [rounds] jpeg
// [pattern]. Each shape is decoded in turn with the everyday decode nearest the median, `rounds` rounds, which goes
// first alternating; printed: its charge, its decoding thread's time (the best round, and the median of the rounds'
// ratios to the reference taken back to the median), the nanoseconds a piece of its work cost at the best and the
// units that cost at the most a unit may (1.2 times the median): what tst_decode_weights compares its charge with.
// JPEG_CALIBRATION_RUNS=2 times the better of two decodes in each process: a process's first decode of a small
// picture pays some 10 ms of its own start, which the client's long-lived decoding thread does not.
#include "picture_decode_table.h"

namespace picturetable {

struct JpegShape {
    QString name;
    std::function<QByteArray()> make;
    PictureTarget target;
    qint64 pieces; // of the work whose weight the shape carries
};

inline QList<JpegShape> jpegCalibrationShapes() {
    using namespace jpegfixtures;
    const PictureTarget list = kDecodeTargets[0].target, cover = kDecodeTargets[1].target,
                        screen = kDecodeTargets[2].target, own = kDecodeTargets[3].target;
    const auto flat = [](QSize size, Chroma chroma, bool progressive, QList<Scan> script = {}) {
        return [=] { return write({size, chroma, progressive, false, 75, 0, 0, script, 0, false}); };
    };
    const qint64 greyBlocks = qint64(968) * 645;
    const QList<Scan> dcOnly{{{0}, 0, 0, 0, 0}};
    const QList<Scan> dcOnly3{{{0, 1, 2}, 0, 0, 0, 0}};
    return {
        {QStringLiteral("page: a header mapping 229 MiB of coefficients"),
         [] {
             const QByteArray whole = hostilepictures::declaring(
                 write({{16, 16}, Chroma::yuv444, true, false, 75, 0, 0, {}, 0, false}), {7744, 5160}, true);
             for (const hostilepictures::JpegSegment &s : hostilepictures::jpegSegments(whole))
                 if (s.marker == 0xDA)
                     return whole.left(s.start + 4 + (uchar(whole[s.start + 2]) << 8 | uchar(whole[s.start + 3])) + 8);
             return whole;
         },
         list, greyBlocks * 3 * 128 / 4096},
        {QStringLiteral("progressive block: flat grey 40 MP, 32 bands"), flat(kCamera, Chroma::grey, false, manyBandsScript(32)),
         list, 32 * greyBlocks},
        {QStringLiteral("refined coefficient: 32 SA scans, 4:4:4 2048x1536"),
         [] { return write({{2048, 1536}, Chroma::yuv444, false, false, 90, 0, 0, successiveApproximationScript(), 0, true}); },
         list, qint64(2048 / 8) * (1536 / 8) * (3 * 10 + 63 * (10 + 9))},
        {QStringLiteral("refined coefficient: 32 SA scans, flat 4:4:4 40 MP"),
         flat(kCamera, Chroma::yuv444, false, successiveApproximationScript()), list,
         greyBlocks * (3 * 10 + 63 * (10 + 9))},
        {QStringLiteral("refined coefficient: 20 refinements, flat 4:4:4 40 MP"),
         flat(kCamera, Chroma::yuv444, false, refinementsScript()), list, 2 * 10 * 63 * greyBlocks},
        {QStringLiteral("output row: 8x65500 4:4:4, own"), flat({8, 65500}, Chroma::yuv444, false), own, 65500},
        {QStringLiteral("progressive byte: progressive 4:2:0 photo 2048x1536"),
         [] { return camera({2048, 1536}, Chroma::yuv420, true); }, list, 0},
        {QStringLiteral("smoothed block: flat 4:2:0 20 MP, DC only, cover"),
         [] { return write({{5472, 3648}, Chroma::yuv420, true, false, 75, 0, 0, {{{0, 1, 2}, 0, 0, 0, 0}}, 0, false}); },
         cover, qint64(684) * 456 + 2 * 342 * 228},
        {QStringLiteral("kept block at 1/8: flat grey 40 MP, DC only"), flat(kCamera, Chroma::grey, false, dcOnly), list,
         greyBlocks},
        {QStringLiteral("kept block at 1/8: flat 4:4:4 40 MP, DC only"), flat(kCamera, Chroma::yuv444, false, dcOnly3),
         list, 3 * greyBlocks},
        {QStringLiteral("kept block at 2/8: flat 4:4:4 40 MP, DC only"), flat(kCamera, Chroma::yuv444, false, dcOnly3),
         cover, 3 * greyBlocks},
        {QStringLiteral("kept block at 4/8: flat 4:4:4 40 MP, DC only"), flat(kCamera, Chroma::yuv444, false, dcOnly3),
         screen, 3 * greyBlocks},
        {QStringLiteral("kept block at 8/8: flat 4:4:4 40 MP, DC only"), flat(kCamera, Chroma::yuv444, false, dcOnly3),
         own, 3 * greyBlocks},
        {QStringLiteral("idct 1/8: flat 4:4:4 40 MP baseline"), flat(kCamera, Chroma::yuv444, false), list,
         3 * greyBlocks},
        {QStringLiteral("idct 2/8: flat 4:4:4 40 MP baseline"), flat(kCamera, Chroma::yuv444, false), cover,
         3 * greyBlocks},
        {QStringLiteral("idct 4/8: flat 4:4:4 40 MP baseline"), flat(kCamera, Chroma::yuv444, false), screen,
         3 * greyBlocks},
        {QStringLiteral("idct 8/8: flat 4:4:4 40 MP baseline"), flat(kCamera, Chroma::yuv444, false), own,
         3 * greyBlocks},
        {QStringLiteral("idct 8/8: baseline 4:4:4 photo 40 MP"), [] { return camera(kCamera, Chroma::yuv444, false); },
         own, 3 * greyBlocks},
        {QStringLiteral("output pixel: flat 4:2:0 40 MP baseline, own"), flat(kCamera, Chroma::yuv420, false), own,
         qint64(7744) * 5160},
        {QStringLiteral("grey pixel: flat grey 40 MP baseline, own"), flat(kCamera, Chroma::grey, false), own,
         qint64(7744) * 5160},
        {QStringLiteral("grey pixel: progressive grey photo 1024x768, own"),
         [] { return camera({1024, 768}, Chroma::grey, true); }, own, qint64(1024) * 768},
        {QStringLiteral("own pixel: flat 4:4:4 40 MP baseline, 4K (scaled)"), flat(kCamera, Chroma::yuv444, false),
         screen, qint64(3872) * 2580},
        {QStringLiteral("own pixel: flat 4:4:4 2000x2000 baseline, 1999 (scaled)"),
         flat({2000, 2000}, Chroma::yuv444, false), PictureTarget{QSize(1999, 1999), Qt::IgnoreAspectRatio},
         qint64(2000) * 2000},
        {QStringLiteral("own pixel: flat CMYK 30 MP baseline, own"), flat({6700, 4480}, Chroma::cmyk, false), own,
         qint64(6700) * 4480},
        {QStringLiteral("own pixel: flat 4:4:4 40 MP turned, own"),
         [] {
             Spec s{kCamera, Chroma::yuv444, false, false, 75, 0, 0, {}, 6, false};
             return write(s);
         },
         own, qint64(7744) * 5160},
        {QStringLiteral("output row: 1x65500 grey, own"), flat({1, 65500}, Chroma::grey, false), own, 65500},
        {QStringLiteral("output row: 8x65500 grey, own"), flat({8, 65500}, Chroma::grey, false), own, 65500},
        {QStringLiteral("skipped row: 8x65500 grey, list (the middle kept)"), flat({8, 65500}, Chroma::grey, false),
         list, 65500 / 2},
        {QStringLiteral("skipped pixel: flat grey 2000x60000, list"), flat({2000, 60000}, Chroma::grey, false), list,
         qint64(2000) * 30000},
        {QStringLiteral("progressive byte: progressive grey photo 40 MP, list"),
         [] { return camera(kCamera, Chroma::grey, true); }, list, 0},
        {QStringLiteral("progressive byte: progressive 4:4:4 photo 40 MP, list"),
         [] { return camera(kCamera, Chroma::yuv444, true); }, list, 0},
        {QStringLiteral("smoothed block: progressive 4:2:0 photo 40 MP cut in its first scan, own"),
         [] { const QByteArray whole = camera(kCamera, Chroma::yuv420, true); return whole.left(whole.size() / 12); },
         own, qint64(968) * 645 * 3 / 2},
        {QStringLiteral("everyday: progressive CMYK 30 MP, own"),
         [] { return camera({6700, 4480}, Chroma::cmyk, true); }, own, 0},
    };
}

inline void jpegCalibration(int rounds, const QString &only) {
    const QList<Picture> pictures = decoderPictures();
    struct Run {
        int picture, target;
        double nanos;
    };
    QList<Run> runs;
    QList<double> everyday;
    for (int p = 0; p < int(pictures.size()); ++p) {
        if (pictures[p].kind != Kind::everyday)
            continue;
        const QByteArray bytes = pictures[p].make();
        if (!codingOf(bytes).startsWith(QStringLiteral("JPEG")))
            continue;
        for (int t = 0; t < int(std::size(kDecodeTargets)); ++t) {
            const Decoded d = decodeInChild(bytes, kDecodeTargets[t].target, 1);
            const double nanos = nanosOf(d);
            std::printf("  everyday %-44s %-5s %9.2f M %8.1f ms %6.3f\n", qPrintable(pictures[p].name),
                        kDecodeTargets[t].name, double(d.charged) / 1e6, d.cpuMs, nanos);
            std::fflush(stdout);
            if (nanos > 0) {
                everyday.append(nanos);
                runs.append({p, t, nanos});
            }
        }
    }
    if (everyday.isEmpty())
        return;
    std::sort(everyday.begin(), everyday.end());
    const double median = everyday[everyday.size() / 2];
    const Run *reference = nullptr;
    for (const Run &r : runs)
        if (!reference || std::abs(r.nanos - median) < std::abs(reference->nanos - median))
            reference = &r;
    const QByteArray referenceBytes = pictures[reference->picture].make();
    const PictureTarget referenceTarget = kDecodeTargets[reference->target].target;
    std::printf("the everyday JPEG median: %.3f ns a unit (%d decodes, %.2f to %.2f); the reference %s at %s, %.3f\n",
                median, int(everyday.size()), everyday.first(), everyday.last(),
                qPrintable(pictures[reference->picture].name), kDecodeTargets[reference->target].name,
                reference->nanos);
    std::printf("%-58s %9s %8s %6s %6s %10s %9s %9s\n", "shape", "M units", "best ms", "ns/u", "x med", "cost M",
                "pieces", "ns/piece");
    std::fflush(stdout);
    // The decodes of a shape in each child, the best taken (1: its first decode, as the table times it).
    const int inChild = std::max(1, qEnvironmentVariableIntValue("JPEG_CALIBRATION_RUNS"));
    for (const JpegShape &shape : jpegCalibrationShapes()) {
        if (!shape.name.contains(QRegularExpression(only)))
            continue;
        const QByteArray bytes = shape.make();
        QList<double> ratios;
        double best = 1e12;
        qint64 charged = 0;
        for (int round = 0; round < rounds; ++round) {
            Decoded mine, theirs;
            if (round % 2 == 0) {
                theirs = decodeInChild(referenceBytes, referenceTarget, 1);
                mine = decodeInChild(bytes, shape.target, inChild);
            } else {
                mine = decodeInChild(bytes, shape.target, inChild);
                theirs = decodeInChild(referenceBytes, referenceTarget, 1);
            }
            charged = mine.charged;
            best = std::min(best, mine.cpuMs);
            const double r = nanosOf(theirs);
            if (r > 0 && mine.charged > 0)
                ratios.append(mine.cpuMs * 1e6 / double(mine.charged) / r * reference->nanos / median);
        }
        std::sort(ratios.begin(), ratios.end());
        const double ratio = ratios.isEmpty() ? 0 : ratios[ratios.size() / 2];
        const double pieces = shape.pieces > 0 ? double(shape.pieces) : double(bytes.size());
        std::printf("%-58s %9.2f %8.1f %6.3f %6.2f %10.2f %9.0f %9.3f\n", qPrintable(shape.name),
                    double(charged) / 1e6, best, charged > 0 ? best * 1e6 / double(charged) : 0, ratio,
                    best * 1e6 / (1.2 * median) / 1e6, pieces, best * 1e6 / pieces);
        std::fflush(stdout);
    }
}

} // namespace picturetable
