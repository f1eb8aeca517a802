#pragma once
// Pictures that are small on the wire and large once decoded, made in the test: a PNG of one
// colour compresses a thousandfold, so a few kilobytes stand for a hundred megabytes of pixels.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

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

// Long pictures in a news body: a JPEG of one colour, small on the wire (a 792 x 50000 one is about
// 230 KB), kept for the run like the PNGs above.
inline QByteArray jpeg(QSize size, int quality = 75) {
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
