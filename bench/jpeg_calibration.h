/*
 * Builds the list of JPEG shapes that calibrationTable decodes in turn with its reference photo.
 * Each entry pairs a name with a closure that writes the picture, the target to decode it at, and
 * a count of pieces by which the measured time is divided. Building the list encodes nothing: a
 * picture's bytes come into being when its closure is called. A first list holds the output and
 * dense rows, loops append more of them at further scales, and the return adds the rows for the
 * remaining weights behind it.
 */
#pragma once
// The shapes the JPEG weights and the page of decode_weights.h are measured on, each at the target where its
// work is most of the charge, and the pieces of the work whose weight it carries: bench_pictures [rounds]
// calibration [pattern] decodes them with the PNG and GIF shapes, each in turn with the everyday decode nearest the
// median (picture_decode_table.h: calibrationTable).
#include "picture_decode_table.h"

namespace picturetable {

// A shape's name is also its key: calibrationTable matches it against the pattern as a regular
// expression and prints it between quotes as a row for decode_calibration.h. Renaming a shape
// therefore renames its row there, and a quote or backslash in a name would break the pasted
// table. The count of pieces feeds the ns/piece column alone; the charge, the ratio to the median
// and the cost in units do not depend on it.
inline QList<Shape> jpegCalibrationShapes() {
    using namespace jpegfixtures;
    // The targets are taken by position, so reordering kDecodeTargets would change what these
    // shapes measure while their names stayed the same. The list and cover boxes are filled by
    // expanding (132x132 and 496x280), the 4K box is fitted within, and own has an invalid QSize.
    const PictureTarget list = kDecodeTargets[0].target, cover = kDecodeTargets[1].target,
                        screen = kDecodeTargets[2].target, own = kDecodeTargets[3].target;
    // Returns a closure, not bytes: a shape the pattern leaves out never pays for encoding its 40
    // MP. The script may be left out, which passes an empty one.
    const auto flat = [](QSize size, Chroma chroma, bool progressive, QList<Scan> script = {}) {
        // Captured by value, because the closure outlives this call and the function's locals. The
        // single braced argument picks the fixture's write, not the three-argument one of unistd.h
        // that the table's child process uses. The fourth value is off because it selects
        // arithmetic coding, which the decoder refuses once the header is read.
        return [=] { return write({size, chroma, progressive, false, 75, 0, 0, script, 0, false}); };
    };
    // The 8x8 blocks of one full-size component of kCamera: 7744 / 8 = 968 across and 5160 / 8 =
    // 645 down, 624,360 in all; a 4:4:4 picture has three times that, 1,873,080. The numbers are
    // written out, so a change to kCamera must be made here too.
    const qint64 greyBlocks = qint64(968) * 645;
    // A cover of a 40 MP picture decodes at 1/8 (968 pixels are already twice its width): 2/8 needs more than 968.
    const PictureTarget eighth2{QSize(1500, 1000), Qt::KeepAspectRatio};
    // One scan of component 0 that runs from coefficient 0 to coefficient 0: each block gets its
    // DC value and none of its 63 AC ones. A grey picture has just this component, so it cannot
    // share the script below.
    const QList<Scan> dcOnly{{{0}, 0, 0, 0, 0}};
    // The same for three components, interleaved in a single scan.
    const QList<Scan> dcOnly3{{{0, 1, 2}, 0, 0, 0, 0}};
    // The output's shapes as tst_decode_weights decodes them: flat 2000 x 2000 pictures at each scale and target,
    // the same picture at its own size and at a list tile (what the own size adds: the image's pages, its pixels
    // written), and strips whose rows are most of their output.
    const QSize side(2000, 2000);
    // 4,000,000 source pixels, and 187,500 blocks: 250 x 250 in each of three components. The list
    // rows divide by the source's pixels too, not by the tile's, so the ns/piece of an own row
    // less that of its list row is what the own size adds for each pixel.
    const qint64 pixels = qint64(2000) * 2000, blocks444 = qint64(3) * 250 * 250;
    // Ignoring the aspect ratio makes the target exactly n x n even for a strip: the 16x65500
    // picture is squeezed to 2x2 rather than fitted inside it.
    const auto square = [](int n) { return PictureTarget{QSize(n, n), Qt::IgnoreAspectRatio}; };
    QList<Shape> output{
        {QStringLiteral("output: flat 4:2:0 2000x2000, own"), flat(side, Chroma::yuv420, false), own, pixels},
        {QStringLiteral("output: flat 4:2:0 2000x2000, list"), flat(side, Chroma::yuv420, false), list, pixels},
        {QStringLiteral("output: flat 4:4:4 2000x2000, own"), flat(side, Chroma::yuv444, false), own, pixels},
        {QStringLiteral("output: flat 4:4:4 2000x2000, list"), flat(side, Chroma::yuv444, false), list, pixels},
        {QStringLiteral("output: flat grey 2000x2000, own"), flat(side, Chroma::grey, false), own, pixels},
        {QStringLiteral("output: flat grey 2000x2000, list"), flat(side, Chroma::grey, false), list, pixels},
        {QStringLiteral("output: flat CMYK 2000x2000, own"), flat(side, Chroma::cmyk, false), own, pixels},
        {QStringLiteral("output: flat CMYK 2000x2000, list"), flat(side, Chroma::cmyk, false), list, pixels},
        {QStringLiteral("output: progressive grey photo 1024x768, own"),
         [] { return camera({1024, 768}, Chroma::grey, true); }, own, qint64(1024) * 768},
        {QStringLiteral("output: progressive grey photo 1024x768, list"),
         [] { return camera({1024, 768}, Chroma::grey, true); }, list, qint64(1024) * 768},
        {QStringLiteral("output: flat 4:4:4 2000x2000 turned a quarter, own"),
         [] { return write({{2000, 2000}, Chroma::yuv444, false, false, 75, 0, 0, {}, 6, false}); }, own, pixels},
        {QStringLiteral("output: flat 4:4:4 2000x2000 to 1999x1999"), flat(side, Chroma::yuv444, false), square(1999),
         qint64(1999) * 1999},
        // A wide picture whose middle a list tile keeps, beside the same shown whole at 1/8: libjpeg decodes every
        // block of a sequential scan either way, and turns only the blocks of the columns kept.
        {QStringLiteral("output: flat grey 16000x2000, list"), flat({16000, 2000}, Chroma::grey, false), list,
         qint64(2000) * 250},
        {QStringLiteral("output: flat grey 16000x2000, to 2000x250 (1/8)"), flat({16000, 2000}, Chroma::grey, false),
         PictureTarget{QSize(2000, 250), Qt::IgnoreAspectRatio}, qint64(2000) * 250},
        {QStringLiteral("output: flat 4:4:4 16000x2000, list"), flat({16000, 2000}, Chroma::yuv444, false), list,
         qint64(3) * 2000 * 250},
        {QStringLiteral("output: flat 4:4:4 16000x2000, to 2000x250 (1/8)"), flat({16000, 2000}, Chroma::yuv444, false),
         PictureTarget{QSize(2000, 250), Qt::IgnoreAspectRatio}, qint64(3) * 2000 * 250},
        {QStringLiteral("output: 1x65500 grey, own"), flat({1, 65500}, Chroma::grey, false), own, 65500},
        {QStringLiteral("output: 8x65500 grey, own"), flat({8, 65500}, Chroma::grey, false), own, 65500},
        {QStringLiteral("output: 16x65500 4:2:0, own"), flat({16, 65500}, Chroma::yuv420, false), own, 65500},
        {QStringLiteral("output: 16x65500 4:2:0, to 2x2 (1/8)"), flat({16, 65500}, Chroma::yuv420, false),
         square(2), 65500},
    };
    // The blocks turned at each scale where no column can be skipped: every block of 63 one-bit coefficients.
    const auto dense = [=] { return oneBitCoefficients(side, false, true); };
    // At k/8 the 2000-pixel side comes out as 250 x k pixels, and the smallest scale that still
    // reaches the target is the one named: 837 is past 500 and needs 4/8 (1000), 387 is past 250
    // and needs 2/8 (500). All rows divide by the same 187,500 blocks, so their ns/piece compare
    // directly. The first element spells out std::pair because the type of the braced list is
    // deduced from it.
    for (const auto &[name, target] : {std::pair{"own", PictureTarget{}}, {"list", list}, {"1999", square(1999)},
                                       {"837 (4/8)", square(837)}, {"500 (2/8)", square(500)},
                                       {"387 (2/8)", square(387)}, {"250 (1/8)", square(250)}})
        output.append({QStringLiteral("dense: one-bit 4:4:4 2000x2000, %1").arg(QLatin1String(name)), dense, target,
                       blocks444});
    // And at 40 MP, where the decoder's table holds them, the grey one beside it.
    for (const auto &[name, colours, target] :
         {std::tuple{"4:4:4 40 MP, list", true, list}, {"4:4:4 40 MP, 4K", true, screen},
          {"4:4:4 40 MP, own", true, own}, {"grey 40 MP, 4K", false, screen}})
        output.append({QStringLiteral("dense: 63 one-bit coefficients a block, %1").arg(QLatin1String(name)),
                       [colours] { return oneBitCoefficients(kCamera, false, colours); }, target, kItsBytes});
    // The same flat 4:4:4 picture at each scale's targets: each scale beside the one below, and the decoder's own
    // row reducing 8/8 by half beside 4/8 written straight.
    static constexpr struct {
        // The side of the square target in pixels. 1001 is one past what 4/8 gives, so it takes
        // 8/8: four times the decoded pixels of the 1000 row for nearly the same output.
        int side;
        // Text for the row's name only; it sets nothing in the decoder, so it has to be worked out
        // again when the side changes.
        const char *scale;
    } kScaled[] = {{1001, "8/8"}, {1000, "4/8"}, {500, "2/8"}, {250, "1/8"}, {837, "4/8"}, {387, "2/8"}, {51, "1/8"}};
    // The first arg fills both %1 markers with the side, and the second then fills %2. Sides 1000,
    // 500 and 250 are exactly what their scales give; 1001, 837, 387 and 51 leave rows to be
    // reduced further after libjpeg.
    for (const auto &t : kScaled)
        output.append({QStringLiteral("output: flat 4:4:4 2000x2000 to %1x%1 (%2)").arg(t.side).arg(t.scale),
                       flat(side, Chroma::yuv444, false), square(t.side), blocks444});
    // The first row counts 4096-byte pages: 1,873,080 blocks of 64 two-byte coefficients are
    // 239,754,240 bytes, or 58,533 whole pages. The product must come before the division, since
    // 128 / 4096 alone is 0 in integers.
    return output + QList<Shape>{
        {QStringLiteral("page: a header mapping 229 MiB of coefficients"),
         [] {
             // Only 16x16 pixels are encoded; the header is then made to declare 7744x5160, so the
             // coefficient store is sized for 40 MP while hardly any data follows.
             const QByteArray whole = hostilepictures::declaring(
                 write({{16, 16}, Chroma::yuv444, true, false, 75, 0, 0, {}, 0, false}), {7744, 5160}, true);
             // Cuts the file just inside its first scan. The two bytes after the 0xDA marker are
             // the header's length, high byte first and counting themselves; the uchar casts keep
             // bytes of 0x80 and above from turning negative. With a length of 12 the header ends
             // at start + 14 and the cut falls at start + 24, leaving ten bytes of scan data.
             for (const hostilepictures::JpegSegment &s : hostilepictures::jpegSegments(whole))
                 if (s.marker == 0xDA)
                     return whole.left(s.start + 4 + (uchar(whole[s.start + 2]) << 8 | uchar(whole[s.start + 3])) + 8);
             // Reached only when no scan marker is found: the file is then measured uncut under
             // the same name.
             return whole;
         },
         list, greyBlocks * 3 * 128 / 4096},
        {QStringLiteral("sequential block: flat grey 40 MP, list"), flat(kCamera, Chroma::grey, false), list,
         greyBlocks},
        {QStringLiteral("progressive byte: 63 one-bit coefficients a block, progressive grey 1024x2048, list"),
         [] { return oneBitCoefficients({1024, 2048}, true); }, list, kItsBytes},
        {QStringLiteral("header byte: 1,000,000 empty segments before the frame, list"),
         [] {
             // The picture itself is a mere 64x64, so that nearly all of the file, by whose bytes
             // the time is divided, is header.
             return emptySegmentsInHeader(write({{64, 64}, Chroma::yuv420, false, false, 90, 0, 0, {}, 0, true}),
                                          {0xFE, 0xE1, 0xE2}, 1'000'000);
         },
         list, kItsBytes},
        {QStringLiteral("progressive block: flat grey 40 MP, 32 bands"),
         flat(kCamera, Chroma::grey, false, manyBandsScript(32)), list, 32 * greyBlocks},
        {QStringLiteral("refined coefficient: 32 SA scans, 4:4:4 2048x1536"),
         [] {
             // Written out because flat passes false as the last value and this picture is not
             // flat. Its pieces are 256 x 192 = 49,152 block positions times 3 * 10 + 63 * 19 =
             // 1,227 coefficients, 60,309,504 in all. The factor belongs to
             // successiveApproximationScript and recurs in two more rows, so a change to that
             // script must reach all three.
             return write(
                 {{2048, 1536}, Chroma::yuv444, false, false, 90, 0, 0, successiveApproximationScript(), 0, true});
         },
         list, qint64(2048 / 8) * (1536 / 8) * (3 * 10 + 63 * (10 + 9))},
        {QStringLiteral("refined coefficient: 32 SA scans, flat 4:4:4 40 MP"),
         flat(kCamera, Chroma::yuv444, false, successiveApproximationScript()), list,
         greyBlocks * (3 * 10 + 63 * (10 + 9))},
        {QStringLiteral("refined coefficient: 20 refinements, flat 4:4:4 40 MP"),
         flat(kCamera, Chroma::yuv444, false, refinementsScript()), list, 2 * 10 * 63 * greyBlocks},
        {QStringLiteral("output row: 8x65500 4:4:4, own"), flat({8, 65500}, Chroma::yuv444, false), own, 65500},
        {QStringLiteral("progressive byte: progressive 4:2:0 photo 2048x1536"),
         [] {
             // How long the encoded photo is cannot be known while the list is built; kItsBytes
             // has calibrationTable put in the size once the closure has run.
             return camera({2048, 1536}, Chroma::yuv420, true);
         },
         list, kItsBytes},
        {QStringLiteral("smoothed block: flat 4:2:0 20 MP, DC only, cover"),
         [] {
             // The DC-only script leaves the AC values unknown, which is when libjpeg smooths
             // between the blocks of a progressive picture. The pieces are 684 x 456 luma blocks
             // and two chroma planes of 342 x 228, together 467,856.
             return write({{5472, 3648}, Chroma::yuv420, true, false, 75, 0, 0, {{{0, 1, 2}, 0, 0, 0, 0}}, 0, false});
         },
         cover, qint64(684) * 456 + 2 * 342 * 228},
        {QStringLiteral("kept block at 1/8: flat grey 40 MP, DC only"), flat(kCamera, Chroma::grey, false, dcOnly),
         list, greyBlocks},
        {QStringLiteral("kept block at 1/8: flat 4:4:4 40 MP, DC only"), flat(kCamera, Chroma::yuv444, false, dcOnly3),
         list, 3 * greyBlocks},
        {QStringLiteral("kept block at 2/8: flat 4:4:4 40 MP, DC only"), flat(kCamera, Chroma::yuv444, false, dcOnly3),
         eighth2, 3 * greyBlocks},
        {QStringLiteral("kept block at 4/8: flat 4:4:4 40 MP, DC only"), flat(kCamera, Chroma::yuv444, false, dcOnly3),
         screen, 3 * greyBlocks},
        {QStringLiteral("kept block at 8/8: flat 4:4:4 40 MP, DC only"), flat(kCamera, Chroma::yuv444, false, dcOnly3),
         own, 3 * greyBlocks},
        {QStringLiteral("idct 1/8: flat 4:4:4 40 MP baseline"), flat(kCamera, Chroma::yuv444, false), list,
         3 * greyBlocks},
        {QStringLiteral("idct 2/8: flat 4:4:4 40 MP baseline"), flat(kCamera, Chroma::yuv444, false), eighth2,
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
         [] {
             return camera({1024, 768}, Chroma::grey, true);
         },
         own, qint64(1024) * 768},
        {QStringLiteral("own pixel: flat 4:4:4 40 MP baseline, 4K (scaled)"), flat(kCamera, Chroma::yuv444, false),
         screen, qint64(3872) * 2580},
        {QStringLiteral("own pixel: flat 4:4:4 2000x2000 baseline, 1999 (scaled)"),
         flat({2000, 2000}, Chroma::yuv444, false), PictureTarget{QSize(1999, 1999), Qt::IgnoreAspectRatio},
         qint64(2000) * 2000},
        {QStringLiteral("own pixel: flat CMYK 30 MP baseline, own"), flat({6700, 4480}, Chroma::cmyk, false), own,
         qint64(6700) * 4480},
        {QStringLiteral("own pixel: flat 4:4:4 40 MP turned, own"),
         [] {
             // The ninth value is the orientation, which flat fixes at 0. With 6 the picture is
             // shown turned a quarter, its sides swapped, so the count of pixels stays 7744 x
             // 5160.
             Spec s{kCamera, Chroma::yuv444, false, false, 75, 0, 0, {}, 6, false};
             return write(s);
         },
         own, qint64(7744) * 5160},
        {QStringLiteral("block row: 8x65500 grey progressive, list"), flat({8, 65500}, Chroma::grey, true), list,
         6 * (65500 / 8)},
        {QStringLiteral("output row: 1x65500 grey, own"), flat({1, 65500}, Chroma::grey, false), own, 65500},
        {QStringLiteral("output row: 8x65500 grey, own"), flat({8, 65500}, Chroma::grey, false), own, 65500},
        {QStringLiteral("skipped row: 8x65500 grey, list (the middle kept)"), flat({8, 65500}, Chroma::grey, false),
         list, 65500 / 2},
        {QStringLiteral("skipped pixel: flat grey 2000x60000, list"), flat({2000, 60000}, Chroma::grey, false), list,
         qint64(2000) * 30000},
        {QStringLiteral("progressive byte: progressive grey photo 40 MP, list"),
         [] { return camera(kCamera, Chroma::grey, true); }, list, kItsBytes},
        {QStringLiteral("progressive byte: progressive 4:4:4 photo 40 MP, list"),
         [] { return camera(kCamera, Chroma::yuv444, true); }, list, kItsBytes},
        {QStringLiteral("smoothed block: progressive 4:2:0 photo 40 MP cut in its first scan, own"),
         [] {
             const QByteArray whole = camera(kCamera, Chroma::yuv420, true);
             // Keeps the first twelfth of the bytes. The row fits its name only while that cut
             // lands inside the first scan's data, so check it again after changing the photo or
             // its scans. The pieces are one and a half times the luma blocks, 936,540, as each
             // 4:2:0 chroma plane has a quarter of them.
             return whole.left(whole.size() / 12);
         },
         own, qint64(968) * 645 * 3 / 2},
        {QStringLiteral("everyday: progressive CMYK 30 MP, own"),
         [] {
             // This photo is asked for at three targets, and each row encodes it anew. Made from
             // the same arguments, it gives the three rows the same divisor, so their ns/piece
             // differ by what the target costs.
             return camera({6700, 4480}, Chroma::cmyk, true);
         },
         own, kItsBytes},
        // The shapes of each coding the decoder's table judged the worst, where they are.
        {QStringLiteral("everyday: progressive CMYK 30 MP, 4K"),
         [] {
             // Fitted into 3840x2160 the photo is about 3230x2160, which 4/8 (3350x2240) still
             // covers.
             return camera({6700, 4480}, Chroma::cmyk, true);
         },
         screen, kItsBytes},
        {QStringLiteral("everyday: progressive CMYK 30 MP, list"),
         [] {
             // Covering a 132x132 tile takes about 197x132 pixels, far below the 838x560 of 1/8,
             // so this row has the least output of the three.
             return camera({6700, 4480}, Chroma::cmyk, true);
         },
         list, kItsBytes},
        {QStringLiteral("everyday: progressive 4:4:4 40 MP, list"),
         [] { return camera(kCamera, Chroma::yuv444, true); }, list, kItsBytes},
        {QStringLiteral("everyday: baseline 4:2:0 40 MP, own"), [] { return camera(kCamera, Chroma::yuv420, false); },
         own, kItsBytes},
        {QStringLiteral("sequential byte: 63 one-bit coefficients a block, grey 40 MP, list"),
         [] { return oneBitCoefficients(kCamera); }, list, kItsBytes},
        {QStringLiteral("sequential byte: 63 one-bit coefficients a block, grey 40 MP, cover"),
         [] { return oneBitCoefficients(kCamera); }, cover, kItsBytes},
        {QStringLiteral("progressive block: flat grey 40 MP, 32 bands, cover"),
         flat(kCamera, Chroma::grey, false, manyBandsScript(32)), cover, 32 * greyBlocks},
        {QStringLiteral("refined coefficient: 32 SA scans over a 4:4:4 photo 40 MP, cover"),
         [] {
             // Four pixels narrower, 7740 across is 967.5 blocks; JPEG codes the partial one
             // whole, so there are still 968 a row and greyBlocks holds.
             return write({kCamera - QSize(4, 0), Chroma::yuv444, false, false, 90, 0, 0,
                           successiveApproximationScript(), 0, true});
         },
         cover, greyBlocks * (3 * 10 + 63 * (10 + 9))},
    };
}

} // namespace picturetable
