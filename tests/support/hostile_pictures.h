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
#include <cstring>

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

// `v` as four bytes, the highest first, as PNG writes its numbers.
inline QByteArray bigEndian(quint32 v) {
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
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

// The Adler-32 of a zlib stream's inflated bytes, as they are added, and as the four bytes that end the stream.
class Adler32 {
public:
    void add(uchar byte) {
        _a = (_a + byte) % 65521;
        _b = (_b + _a) % 65521;
    }
    void add(QByteArrayView bytes) {
        for (const char c : bytes)
            add(uchar(c));
    }
    QByteArray bytes() const { return bigEndian(_b << 16 | _a); }

private:
    quint32 _a = 1, _b = 0;
};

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

// The header of a deflate block of codes of its own (`last` or not): the counts of its literal and
// length codes `lit`, distance codes `dist` and code-length codes `lengthCode` (each by symbol, 0:
// none), and the code-length codes' own lengths. The code-length codes, for the lengths that follow.
inline QList<quint32> dynamicBlockHeader(DeflateBits &out, bool last, const QList<int> &lit, const QList<int> &dist,
                                         const QList<int> &lengthCode) {
    static constexpr int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int hclen = 4;
    for (int i = 0; i < 19; ++i)
        if (lengthCode[kOrder[i]] > 0)
            hclen = std::max(hclen, i + 1);
    out.put(last ? 1 : 0, 1);
    out.put(2, 2); // codes of its own
    out.put(quint32(lit.size() - 257), 5);
    out.put(quint32(dist.size() - 1), 5);
    out.put(quint32(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i)
        out.put(quint32(lengthCode[kOrder[i]]), 3);
    return canonicalCodes(lengthCode);
}

// One deflate block of its own codes that puts out nothing. The smallest (`largestTables` false, 11.5
// bytes): a literal code of the end alone, the 256 lengths before it two runs of zeros, so that zlib
// reads three codes and builds three tables for nothing; the costliest (about 66 bytes): every one of
// the 286 literal and 30 distance codes given a length of its own, one by one.
inline void emptyDynamicBlock(DeflateBits &out, bool largestTables) {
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
    const QList<quint32> lengthCodes = dynamicBlockHeader(out, false, lit, dist, lengthCode);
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
    const QByteArray row("\0\x10\x20\x30", 4);
    deflate += QByteArray("\x01\x04\x00\xFB\xFF", 5) + row; // the last: the row
    Adler32 checksum;
    checksum.add(row);
    deflate += checksum.bytes();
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

// A PNG of `size`, `depth` bits a sample in `colour`, the chunks `before` ahead of its image data, and
// the zlib stream `data` as its image data, in chunks of a megabyte.
inline QByteArray pngOf(QSize size, int depth, int colour, bool interlaced, const QByteArray &before,
                        const QByteArray &data) {
    QByteArray out = QByteArray("\x89PNG\r\n\x1A\n", 8) +
                     pngChunk("IHDR", bigEndian(quint32(size.width())) + bigEndian(quint32(size.height())) +
                                          char(depth) + char(colour) + '\0' + '\0' + char(interlaced ? 1 : 0)) +
                     before;
    for (qsizetype at = 0; at < data.size(); at += 1 << 20)
        out += pngChunk("IDAT", data.mid(at, 1 << 20));
    return out + pngChunk("IEND", {});
}

// A PNG of `size` whose samples are noise (or zero where `flat`), of `depth` bits a sample in `colour`
// (PNG's colour type: 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA), in Adam7 passes where
// `interlaced`, a palette of two colours and a tRNS making one of them clear where `transparent`.
// Each row says it is filtered by `filter` (0 none, 1 Sub, 2 Up, 3 Average, 4 Paeth: libpng unfilters every byte
// by its neighbours); a flat row is `pattern` over and over (zero where it is empty: a run of one byte, which
// deflate makes of matches one byte back). The image data is cut into chunks of a megabyte.
inline QByteArray rawPng(QSize size, int depth, int colour, bool interlaced, bool transparent, bool flat = false,
                         char filter = 0, const QByteArray &pattern = {}) {
    const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    const int bits = depth * channels;
    QRandomGenerator random(7);
    QByteArray raw;
    const auto rows = [&](qint64 width, qint64 height) {
        const qint64 rowBytes = (width * bits + 7) / 8;
        for (qint64 y = 0; y < height; ++y) {
            raw += filter;
            const qsizetype at = raw.size();
            raw.append(rowBytes, '\0'); // resize() would leave the heap's old bytes in a flat picture
            for (qsizetype i = 0; flat && !pattern.isEmpty() && i < rowBytes; ++i)
                raw[at + i] = pattern[i % pattern.size()];
            for (qsizetype i = at; i < raw.size() && !flat; i += 4) {
                const quint32 v = random.generate();
                std::memcpy(raw.data() + i, &v, size_t(std::min<qsizetype>(4, raw.size() - i)));
            }
        }
    };
    if (interlaced) {
        static constexpr int start[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
        static constexpr int step[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
        for (int p = 0; p < 7; ++p) {
            const qint64 w = (size.width() - start[p][0] + step[p][0] - 1) / step[p][0];
            const qint64 h = (size.height() - start[p][1] + step[p][1] - 1) / step[p][1];
            if (w > 0 && h > 0)
                rows(w, h);
        }
    } else {
        rows(size.width(), size.height());
    }
    const QByteArray data = qCompress(raw, flat ? 9 : 1).mid(4); // a zlib stream
    raw = {};
    QByteArray before;
    if (colour == 3)
        before += pngChunk("PLTE", QByteArray("\xFF\x00\x00\x00\x00\xFF", 6));
    if (transparent)
        before += pngChunk("tRNS", colour == 3 ? QByteArray(1, '\0') : QByteArray(colour == 2 ? 6 : 2, '\0'));
    return pngOf(size, depth, colour, interlaced, before, data);
}

// A PNG of `size` each of whose rows is `filter`ed bytes of one pattern of 1021 random ones (values within
// `spread` of zero where it is given), over and over: its image data inflates from long matches and sends
// almost nothing, yet unfiltered by Paeth its samples wander, and so do libpng's choices among their
// neighbours, which it makes by branches no processor can foresee.
inline QByteArray patternPng(QSize size, int depth, int colour, char filter, int spread = 0) {
    QRandomGenerator random(3);
    QByteArray pattern(1021, '\0');
    for (char &c : pattern)
        c = char(spread > 0 ? int(random.bounded(2 * spread + 1)) - spread : int(random.generate()));
    return rawPng(size, depth, colour, false, false, true, filter, pattern);
}

// A PNG of one pixel (8-bit RGB) with `count` empty tRNS chunks before its image data: libpng finds
// each one wrong and formats a warning for it.
inline QByteArray emptyTrnsChunks(int count) {
    const QByteArray one = rawPng({1, 1}, 8, 2, false, false);
    const qsizetype header = 8 + 25;
    return one.left(header) + pngChunk("tRNS", {}).repeated(count) + one.mid(header);
}

// A PNG of one pixel with an ancillary chunk of its own of `bytes` bytes before its image data: libpng
// reads it and skips it.
inline QByteArray largeAncillaryChunk(qint64 bytes) {
    const QByteArray one = rawPng({1, 1}, 8, 2, false, false);
    const qsizetype header = 8 + 25;
    return one.left(header) + pngChunk("prVt", QByteArray(qsizetype(bytes), 'x')) + one.mid(header);
}

// A PNG of `size` in 8-bit grey of noise whose image data is one deflate block of codes of its own in
// which every byte is a literal of a 15-bit code (the longest deflate allows): zlib finds each in a
// second table. About two bytes sent for each byte of the picture.
inline QByteArray longLiterals(QSize size) {
    // The literals 15 bits each, the end 7, lengths 257-262 one to six bits (unused): a complete code.
    const QList<int> lit = QList<int>(256, 15) + QList<int>{7, 1, 2, 3, 4, 5, 6};
    const QList<int> dist{1};
    QList<int> lengthCode(19, 0);
    for (const int l : {1, 2, 3, 4, 5, 6, 7, 15})
        lengthCode[l] = 3;
    DeflateBits bits;
    const QList<quint32> lengthCodes = dynamicBlockHeader(bits, true, lit, dist, lengthCode);
    for (const int l : lit + dist)
        bits.code(lengthCodes[l], lengthCode[l]);
    const QList<quint32> litCodes = canonicalCodes(lit);
    QRandomGenerator random(11);
    Adler32 checksum;
    for (int y = 0; y < size.height(); ++y) {
        bits.code(litCodes[0], 15); // the row's filter: none
        checksum.add(0);
        for (int x = 0; x < size.width(); ++x) {
            const int b = int(random.bounded(256));
            bits.code(litCodes[b], 15);
            checksum.add(uchar(b));
        }
    }
    bits.code(litCodes[256], 7);
    QByteArray deflate = QByteArray("\x78\x01", 2) + bits.bytes() + checksum.bytes();
    return pngOf(size, 8, 0, false, {}, deflate);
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
