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

// A PNG of one pixel whose image data is `mib` MiB of empty deflate blocks of the fixed code (ten bits
// each, nothing but their end), then the pixel: zlib reads each block's header, some 17 million of
// them, to inflate nothing.
inline QByteArray emptyDeflateBlocks(int mib) {
    QByteArray deflate("\x78\x01", 2);
    deflate += QByteArray("\x02\x08\x20\x80\x00", 5).repeated(qsizetype(mib) * 1024 * 1024 / 5); // four blocks
    deflate += QByteArray("\x01\x04\x00\xFB\xFF", 5) + QByteArray("\0\x10\x20\x30", 4); // the last: the row
    deflate += QByteArray(4, '\0'); // its checksum, which the decoder does not check
    const QByteArray header("\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 13); // 1 x 1, 8-bit RGB
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", deflate) +
           pngChunk("IEND", {});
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
