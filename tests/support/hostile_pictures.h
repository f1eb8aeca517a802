#pragma once
// Pictures that are small on the wire and large once decoded, made in the test: a PNG of one
// colour compresses a thousandfold, so a few kilobytes stand for a hundred megabytes of pixels.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QRandomGenerator>
#include <QSize>
#include <QString>
#include <algorithm>
#include <array>

#include "support/jpeg_fixtures.h"
#include "support/jpeg_segments.h"

namespace hostilepictures {

// A PNG of `size` pixels, all zero (black, or transparent with alpha), kept for the run: making a
// large one takes a second or two.
inline QByteArray png(QSize size, QImage::Format format = QImage::Format_ARGB32) {
    static QHash<QString, QByteArray> made;
    const QString key = QStringLiteral("%1x%2/%3").arg(size.width()).arg(size.height()).arg(int(format));
    if (const auto it = made.constFind(key); it != made.cend())
        return *it;
    QByteArray bytes;
    {
        QImage image(size, format);
        image.fill(0);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG", 0); // 0: the smallest file
    }
    made.insert(key, bytes);
    return bytes;
}

// 5600 x 5600 in 32 bits: 125 MB decoded, under Qt's own 128 MB limit, about 120 KB sent.
inline QByteArray bomb() { return png({5600, 5600}); }
// 10000 x 10000 in 8 bits: 100 MB decoded (under Qt's limit too), 100 megapixels.
inline QByteArray hundredMegapixels() { return png({10000, 10000}, QImage::Format_Grayscale8); }
// A news thumbnail one pixel wide and 8000 high: 93 bytes.
inline QByteArray thinStrip() { return png({1, 8000}); }

// A sound picture of one blue, for comparison, in the given format ("PNG", "JPG", "BMP").
inline QByteArray sound(QSize size, const char *format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x62, 0xB9, 0xF6));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A PNG of the photo-like picture of `size` (see jpegfixtures::photoPixel), in 24 bits (or 48: `deep`).
inline QByteArray photoPng(QSize size, bool deep = false) {
    QImage image(size, deep ? QImage::Format_RGBX64 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        auto *deepLine = reinterpret_cast<QRgba64 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            unsigned char rgb[3];
            jpegfixtures::photoPixel(x, y, size, rgb);
            if (deep) // the low byte of each sample a little grain of its own
                deepLine[x] =
                    QRgba64::fromRgba64(quint16(rgb[0] << 8 | (x * 7 & 0xFF)), quint16(rgb[1] << 8 | (y * 5 & 0xFF)),
                                        quint16(rgb[2] << 8 | ((x + y) & 0xFF)), 0xFFFF);
            else
                line[x] = qRgb(rgb[0], rgb[1], rgb[2]);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    return bytes;
}

// Pictures that make the decoder do far more than their pixels: an SVG (which the decoder never
// reads) and JPEGs of many scans or of a large frame.

// An SVG of `size` that draws `copies` of a PNG embedded in it: each copy is decoded whole, at its
// own size, while the SVG is read.
inline QByteArray svgWrapping(const QByteArray &png, int copies, QSize size = {400, 200}) {
    QByteArray svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"%1\" height=\"%2\">")
                         .arg(size.width())
                         .arg(size.height())
                         .toUtf8();
    const QByteArray data = "data:image/png;base64," + png.toBase64();
    for (int i = 0; i < copies; ++i)
        svg += "<image x=\"0\" y=\"0\" width=\"" + QByteArray::number(size.width()) + "\" height=\"" +
               QByteArray::number(size.height()) + "\" xlink:href=\"" + data + "\"/>";
    return svg + "</svg>";
}

// An SVG that draws the picture at a path of this computer.
inline QByteArray svgNaming(const QString &path, QSize size = {100, 100}) {
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"%1\" height=\"%2\"><image x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" "
                          "xlink:href=\"%3\"/></svg>")
        .arg(size.width())
        .arg(size.height())
        .arg(path.toHtmlEscaped())
        .toUtf8();
}

// A JPEG of one grey (grey-scale with `grey`, else colour with the usual 4:2:0 chroma), written in
// progressive scans (ten in colour, six in grey) or in one.
// With `noisy`, of random pixels instead: its scans' data then holds many 0xFF bytes, each stuffed
// with a 0x00 after it.
inline QByteArray jpeg(QSize size, bool progressive, bool grey = true, bool noisy = false) {
    QImage image(size, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    image.fill(grey ? QColor(0x80, 0x80, 0x80) : QColor(0x62, 0xB9, 0xF6));
    if (noisy) {
        QRandomGenerator random(7);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, random.generate());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPG");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

using JpegSegment = jpegsegments::Segment;
inline QList<JpegSegment> jpegSegments(const QByteArray &jpeg) { return jpegsegments::segments(jpeg); }

// The JPEG with its last scan repeated until it holds `scans` scans: the decoder warns of a
// progression it has seen and decodes each of them over the whole picture all the same.
inline QByteArray withScans(const QByteArray &jpeg, int scans) {
    const QList<JpegSegment> segments = jpegSegments(jpeg);
    qsizetype had = 0;
    JpegSegment last{};
    for (const JpegSegment &s : segments)
        if (s.marker == 0xDA) {
            ++had;
            last = s;
        }
    QByteArray out = jpeg.left(last.end);
    const QByteArray scan = jpeg.mid(last.start, last.end - last.start);
    out.reserve(out.size() + scan.size() * std::max<qsizetype>(0, scans - had) + 2);
    for (qsizetype i = had; i < scans; ++i)
        out += scan;
    return out + QByteArrayLiteral("\xFF\xD9");
}

// The JPEG with a frame header that declares `size`, and with `fullChroma` every component at full
// resolution (4:4:4): the decoder sizes what it keeps by the header, and finds the data short.
inline QByteArray declaring(const QByteArray &jpeg, QSize size, bool fullChroma = false) {
    QByteArray out = jpeg;
    for (const JpegSegment &s : jpegSegments(jpeg)) {
        if (!(s.marker >= 0xC0 && s.marker <= 0xC2) && !(s.marker >= 0xC9 && s.marker <= 0xCA))
            continue; // frames of Huffman and of arithmetic coding
        const qsizetype f = s.start + 4; // precision, height, width, components
        out[f + 1] = char(size.height() >> 8);
        out[f + 2] = char(size.height());
        out[f + 3] = char(size.width() >> 8);
        out[f + 4] = char(size.width());
        if (fullChroma)
            for (int c = 0; c < uchar(out[f + 5]); ++c)
                out[f + 6 + 3 * c + 1] = char(0x11);
    }
    return out;
}

// A PNG chunk of `type` holding `body`, with its length and checksum.
inline QByteArray pngChunk(const QByteArray &type, const QByteArray &body) {
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    const auto bigEndian = [](quint32 v) {
        const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    const QByteArray typed = type + body;
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : typed)
        crc = table[(crc ^ uchar(c)) & 0xFF] ^ (crc >> 8);
    return bigEndian(quint32(body.size())) + typed + bigEndian(~crc);
}

// The PNG with `chunks` chunks of compressed text (zTXt) after its header, each inflating to
// `inflated` bytes: a reader that keeps a picture's text inflates every one of them.
inline QByteArray withCompressedText(const QByteArray &png, int chunks, int inflated) {
    const QByteArray text = qCompress(QByteArray(inflated, 'A'), 9).mid(4); // a zlib stream
    QByteArray out = png.left(8 + 25);                                      // the signature and the header chunk
    for (int i = 0; i < chunks; ++i)
        out += pngChunk("zTXt", QByteArray("note") + QByteArray::number(i) + '\0' + '\0' + text);
    return out + png.mid(8 + 25);
}

// Deflate bits, written as zlib reads them: values from their lowest bit, Huffman codes from their
// highest.
class DeflateBits {
public:
    void put(quint32 value, int bits) {
        for (int i = 0; i < bits; ++i)
            bit((value >> i) & 1);
    }
    void code(quint32 code, int bits) {
        for (int i = bits - 1; i >= 0; --i)
            bit((code >> i) & 1);
    }
    bool aligned() const { return _count % 8 == 0; }
    QByteArray bytes() const { return _bytes; }

private:
    void bit(quint32 b) {
        if (_count % 8 == 0)
            _bytes += '\0';
        _bytes[_bytes.size() - 1] = char(uchar(_bytes.back()) | b << (_count % 8));
        ++_count;
    }
    QByteArray _bytes;
    qint64 _count = 0;
};

// The canonical Huffman codes of `lengths` (by symbol; 0: none), as deflate assigns them.
inline QList<quint32> canonicalCodes(const QList<int> &lengths) {
    int count[16] = {};
    for (const int l : lengths)
        ++count[l];
    count[0] = 0;
    quint32 next[16] = {};
    for (int bits = 1, code = 0; bits < 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = quint32(code);
    }
    QList<quint32> codes(lengths.size());
    for (qsizetype s = 0; s < lengths.size(); ++s)
        if (lengths[s] > 0)
            codes[s] = next[lengths[s]]++;
    return codes;
}

// One deflate block of its own codes that puts out nothing. The smallest (`largestTables` false, 11.5
// bytes): a literal code of the end alone, the 256 lengths before it two runs of zeros, so that zlib
// reads three codes and builds three tables for nothing; the costliest (about 66 bytes): every one of
// the 286 literal and 30 distance codes given a length of its own, one by one.
inline void emptyDynamicBlock(DeflateBits &out, bool largestTables) {
    static constexpr int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    QList<int> lit, dist, lengthCode(19, 0);
    if (largestTables) {
        lit = QList<int>(228, 8) + QList<int>(54, 9) + QList<int>(4, 10); // complete, 286 codes
        dist = QList<int>(28, 5) + QList<int>(2, 4);                      // complete, 30 codes
        lengthCode[8] = 1, lengthCode[9] = 2, lengthCode[10] = 3, lengthCode[5] = 4, lengthCode[4] = 4;
    } else {
        lit = QList<int>(256, 0) + QList<int>{1}; // the end alone
        dist = {0};
        lengthCode[18] = 1, lengthCode[0] = 2, lengthCode[1] = 2;
    }
    int hclen = 4;
    for (int i = 0; i < 19; ++i)
        if (lengthCode[kOrder[i]] > 0)
            hclen = std::max(hclen, i + 1);
    out.put(0, 1); // not the last
    out.put(2, 2); // codes of its own
    out.put(quint32(lit.size() - 257), 5);
    out.put(quint32(dist.size() - 1), 5);
    out.put(quint32(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i)
        out.put(quint32(lengthCode[kOrder[i]]), 3);
    const QList<quint32> lengthCodes = canonicalCodes(lengthCode);
    const auto length = [&](int symbol) { out.code(lengthCodes[symbol], lengthCode[symbol]); };
    if (largestTables) {
        for (const int l : lit + dist)
            length(l);
    } else {
        length(18), out.put(138 - 11, 7); // 138 zeros
        length(18), out.put(118 - 11, 7); // 118 zeros
        length(1);                        // the end's length
        length(0);                        // no distance
    }
    const QList<quint32> litCodes = canonicalCodes(lit);
    out.code(litCodes[256], lit[256]); // the end of the block
}

// A PNG of one pixel (8-bit RGB) whose image data is `deflate`'s blocks (none of them the last), then
// a last stored block of the pixel's row.
inline QByteArray pngOfDeflateBlocks(const QByteArray &blocks) {
    QByteArray deflate("\x78\x01", 2);
    deflate += blocks;
    deflate += QByteArray("\x01\x04\x00\xFB\xFF", 5) + QByteArray("\0\x10\x20\x30", 4); // the last: the row
    deflate += QByteArray(4, '\0'); // its checksum, which the decoder does not check
    const QByteArray header("\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 13); // 1 x 1, 8-bit RGB
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", deflate) +
           pngChunk("IEND", {});
}

// A PNG of one pixel whose image data is `mib` MiB of empty deflate blocks of the fixed code (ten bits
// each, nothing but their end), then the pixel: zlib reads each block's header, some 17 million of
// them, to inflate nothing.
inline QByteArray emptyDeflateBlocks(int mib) {
    return pngOfDeflateBlocks(
        QByteArray("\x02\x08\x20\x80\x00", 5).repeated(qsizetype(mib) * 1024 * 1024 / 5)); // four blocks
}

// Empty blocks of codes of their own (emptyDynamicBlock) to whole bytes, so that they repeat as bytes;
// `blocks` says how many.
inline QByteArray emptyDynamicBlocks(bool largestTables, int &blocks) {
    DeflateBits bits;
    blocks = 0;
    do {
        emptyDynamicBlock(bits, largestTables);
        ++blocks;
    } while (!bits.aligned());
    return bits.bytes();
}

// A PNG of one pixel whose image data is about `kib` KiB of empty deflate blocks of codes of their own
// (emptyDynamicBlock): each makes zlib read its codes and build its tables, and put out nothing.
inline QByteArray emptyDynamicDeflateBlocks(qint64 kib, bool largestTables = false) {
    int blocks = 0;
    const QByteArray pattern = emptyDynamicBlocks(largestTables, blocks);
    return pngOfDeflateBlocks(pattern.repeated(std::max<qint64>(1, kib * 1024 / pattern.size())));
}

// The blocks of emptyDynamicDeflateBlocks(kib, largestTables).
inline qint64 emptyDynamicBlockCount(qint64 kib, bool largestTables = false) {
    int blocks = 0;
    const QByteArray pattern = emptyDynamicBlocks(largestTables, blocks);
    return std::max<qint64>(1, kib * 1024 / pattern.size()) * blocks;
}

// A PNG of `rows` rows of one pixel (8-bit grey), each row's fixed cost far above its pixel's.
inline QByteArray pixelRows(int rows) {
    QImage image(1, rows, QImage::Format_Grayscale8);
    image.fill(0x80);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    return bytes;
}

// Long pictures in a news body: a JPEG of one colour, small on the wire (a 792 x 50000 one is about
// 230 KB), kept for the run like the PNGs above.
inline QByteArray longJpeg(QSize size, int quality = 75) {
    static QHash<QString, QByteArray> made;
    const QString key = QStringLiteral("%1x%2/%3").arg(size.width()).arg(size.height()).arg(quality);
    if (const auto it = made.constFind(key); it != made.cend())
        return *it;
    QByteArray bytes;
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(0x62, 0xB9, 0xF6));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", quality);
    }
    made.insert(key, bytes);
    return bytes;
}

} // namespace hostilepictures
