#pragma once
// Files a user may pick as a picture, written into a folder of the test: sound photos, and the ones the
// client refuses (a text named .jpg, a BMP, a GIF where only photos are taken, a picture past the
// decoder's bounds, a broken JPEG), each with the reason it is refused for.
#include <QByteArray>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include "support/hostile_pictures.h"
#include "util/picture_decode.h"

namespace pickedfiles {

// A GIF of one white pixel.
inline QByteArray gif() {
    return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                      "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                      43);
}

// A sound JPEG photo of a few hundred pixels.
inline QByteArray jpeg() { return hostilepictures::sound({320, 240}, "JPG"); }

// A PNG of random pixels, which compress not at all: about 4 bytes a pixel on the wire, larger than the
// network's buffers take in at once.
inline QByteArray incompressiblePng(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < size.height(); ++y)
        random.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), size.width());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 100); // 100: stored as it is
    return bytes;
}

// A JPEG broken in its middle: a marker where its scan's data goes on. (A JPEG that merely ends early
// is shown, as other viewers show it: the rest of the scan without detail.)
inline QByteArray brokenJpeg() {
    QByteArray bytes = hostilepictures::jpeg({640, 480}, false, false, true);
    bytes.replace(bytes.size() / 2, 2, QByteArray("\xFF\xDB", 2));
    return bytes;
}

// Writes `bytes` to `name` in `dir`; the path, or an empty text when it cannot be written.
inline QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// A JPEG's first bytes followed by nothing, longer than the decoder ever reads (the file is sparse:
// nothing of it is written but its head).
inline QString pastByteCap(const QTemporaryDir &dir, const QString &name) {
    const QString path = write(dir, name, QByteArray("\xFF\xD8\xFF\xE0", 4));
    QFile file(path);
    if (path.isEmpty() || !file.resize(picturedecode::kMaxBytes + 1024))
        return {};
    return path;
}

// The refused kinds, named as a table's rows name them.
enum class Refused { textNamedJpg, bmp, gif, pastPixels, pastBytes, broken };

// The file of a refused kind, written under a picture's name.
inline QString refused(const QTemporaryDir &dir, Refused kind) {
    switch (kind) {
    case Refused::textNamedJpg: return write(dir, QStringLiteral("笔记.jpg"), QByteArray("这不是图片，是一段文字。\n"));
    case Refused::bmp: return write(dir, QStringLiteral("扫描.bmp.jpg"), hostilepictures::sound({64, 48}, "BMP"));
    case Refused::gif: return write(dir, QStringLiteral("动图.gif"), gif());
    case Refused::pastPixels: return write(dir, QStringLiteral("一亿像素.png"), hostilepictures::hundredMegapixels());
    case Refused::pastBytes: return pastByteCap(dir, QStringLiteral("超大.jpg"));
    case Refused::broken: return write(dir, QStringLiteral("损坏.jpg"), brokenJpeg());
    }
    return {};
}

} // namespace pickedfiles

Q_DECLARE_METATYPE(pickedfiles::Refused)
Q_DECLARE_METATYPE(picturedecode::Refusal)
