// Writes the fuzz run's starting pictures into the folder it is given: small pictures of every kind
// the decoders meet (JPEG of each chroma, coding and scan script, with restart markers and an
// orientation; PNG of each colour type and depth; GIF) and the hostile ones the decoder bounds,
// shrunk to a few kilobytes.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>

#include "support/gif_fixtures.h"
#include "support/hostile_pictures.h"
#include "support/jpeg_fixtures.h"

namespace {

// Draws the pixels from fixed formulas rather than a random source, so each call with the same
// arguments paints the same picture. With noisy false only the diagonals where x + y divides by 5
// are painted and the rest stays zero; with it true every pixel is.
QByteArray png(QSize size, QImage::Format format, bool noisy) {
    QImage image(size, format);
    image.fill(0);
    // An indexed pixel must point into the colour table, so the table is set before any pixel is
    // painted. Its four entries have alpha 128, 168, 208 and 248, so the palette carries partial
    // transparency too.
    if (format == QImage::Format_Indexed8) {
        image.setColorCount(4);
        for (int i = 0; i < 4; ++i)
            image.setColor(i, qRgba(i * 80, 255 - i * 60, 40, 128 + i * 40));
    }
    // setPixel takes a palette index for the Indexed8 and Mono formats and a colour for the
    // others. The modulus keeps the index inside the table: at x = 3, y = 2 the sum is 23, which
    // gives index 3 of 4 in Indexed8 and 1 of 2 in Mono.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (noisy || (x + y) % 5 == 0)
                image.setPixel(x, y, format == QImage::Format_Indexed8 || format == QImage::Format_Mono
                                         ? uint((x * 7 + y) % (format == QImage::Format_Mono ? 2 : 4))
                                         : qRgba(x * 9, y * 5, (x ^ y) * 3, (x * y) & 0xFF));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // Creates missing parent folders as well, and has to come before the first put, since opening
    // a QFile for writing does not create its folder.
    QDir().mkpath(dir.path());
    int n = 0;
    // Numbers the files in call order, from seed000 on, so a put inserted in the middle renames
    // every seed after it.
    const auto put = [&](const QByteArray &bytes) {
        QFile f(dir.filePath(QStringLiteral("seed%1").arg(n++, 3, 10, QLatin1Char('0'))));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    };
    using namespace jpegfixtures;
    // Sixteen seeds, seed000 to seed015: four chromas, each with both values of the two flags. 33
    // x 17 is one pixel past a multiple of 16 each way, so the last blocks are only partly covered
    // by the picture.
    for (const Chroma chroma : {Chroma::grey, Chroma::yuv420, Chroma::yuv444, Chroma::cmyk})
        for (const bool progressive : {false, true})
            for (const bool arithmetic : {false, true})
                put(write({{33, 17}, chroma, progressive, arithmetic, 80, 0, 0, {}, 0, true}));
    put(write({{40, 24}, Chroma::yuv420, false, false, 80, 1, 0, {}, 0, true}));
    put(write({{40, 24}, Chroma::yuv420, true, false, 80, 0, 2, {}, 0, true}));
    put(write({{24, 16}, Chroma::yuv444, false, false, 80, 0, 0, {}, 6, true}));
    put(write({{24, 16}, Chroma::grey, false, false, 80, 0, 0, manyBandsScript(40), 0, true}));
    // Kept in a variable because the next two seeds are both built from this one picture.
    const QByteArray progressive = write({{64, 64}, Chroma::grey, true, false, 75, 0, 0, {}, 0, false});
    put(emptySegmentThenScans(progressive, 0xFE, 0, 40));
    put(emptySegmentThenScans(progressive, 0xDC, 1, 40));
    QByteArray hidden;
    for (int i = 0; i < 40; ++i)
        hidden += emptyScan(0, 1, 63);
    put(restartHidingScans(write({{64, 64}, Chroma::grey, true, false, 75, 0, 1, {}, 0, false}), hidden));
    put(emptyArithmeticProgressive({640, 480}, 14));
    put(emptySegmentsInHeader(write({{16, 16}, Chroma::yuv420, false, false, 80, 0, 0, {}, 0, true}),
                              {0xFE, 0xE1, 0xE2}, 50));
    const QByteArray baseline = write({{48, 32}, Chroma::yuv420, false, false, 80, 0, 0, {}, 0, true});
    // The cut follows the encoded length, so it moves with the encoder's output.
    put(cutShort(baseline, baseline.size() / 3)); // cut in its scan: shown, grey below
    put(cutShort(write({{48, 32}, Chroma::yuv444, true, false, 80, 0, 0, {}, 0, true}), 40));
    put(paddedHeader(baseline, 2));
    put(busyArithmetic({64, 48}, Chroma::yuv420, true));
    // At 29 pixels wide a one-bit row takes three whole bytes and five bits of a fourth.
    for (const QImage::Format format :
         {QImage::Format_Mono, QImage::Format_Indexed8, QImage::Format_Grayscale8, QImage::Format_Grayscale16,
          QImage::Format_RGB888, QImage::Format_ARGB32, QImage::Format_RGBA64})
        put(png({29, 13}, format, true));
    put(hostilepictures::withCompressedText(png({8, 8}, QImage::Format_RGB888, false), 2, 300));
    put(hostilepictures::emptyDeflateBlocks(0));
    put(hostilepictures::emptyDynamicDeflateBlocks(4));
    put(hostilepictures::emptyDynamicDeflateBlocks(4, true));
    put(hostilepictures::pixelRows(3000));
    put(hostilepictures::rawPng({61, 37}, 1, 3, true, true)); // 1-bit palette noise with a tRNS, Adam7
    put(hostilepictures::rawPng({23, 11}, 16, 6, false, false, true));
    put(hostilepictures::emptyTrnsChunks(300));
    put(hostilepictures::longLiterals({40, 30}));
    put(oneBitCoefficients({64, 48}));
    put(oneBitCoefficients({64, 48}, true));
    put(giffixtures::clearCodes(1, 4096));
    put(giffixtures::clearCodes(8, 4096));
    put(QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b"));
    // Two frames of 2 x 2, the second with a local palette and transparency.
    put(QByteArray::fromHex("4749463839610200020080000000000000ffffff21f904000a000000002c000000000200020000020284"
                            "5121f904010a0001002c0000000002000200810000ff0000ff0000ff0000ff000202845100003b"));
    // n has counted every put: 51 here, the last being seed050.
    std::printf("%d seeds in %s\n", n, argv[1]);
    return 0;
}
