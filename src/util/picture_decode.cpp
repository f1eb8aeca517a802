#include "util/picture_decode.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "util/heap_memory.h"

namespace {

// A cover picture keeps up to twice the box's shape along its long side, so that a view that
// changes its proportions (a carousel in a resized window) still finds its part.
constexpr double kCoverSlack = 2.0;

// PNG and BMP decode the whole picture before it is cut and scaled, and a JPEG of
// several scans keeps all its coefficients; only one such large decode runs at a time, so that a
// row of large pictures does not add up on the workers.
constexpr qint64 kLargeDecodePixels = 8'000'000;
constexpr qint64 kLargeDecodeBytes = kLargeDecodePixels * 4;

QMutex &largeDecodeGate() {
    static QMutex gate;
    return gate;
}

// The format told by the first bytes: JPEG, PNG or BMP; empty for any other.
QByteArray formatOf(const QByteArray &head) {
    const auto starts = [&head](const char *magic, qsizetype n) { return head.startsWith(QByteArrayView(magic, n)); };
    if (starts("\xFF\xD8\xFF", 3))
        return QByteArrayLiteral("jpeg");
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return QByteArrayLiteral("png");
    if (starts("BM", 2))
        return QByteArrayLiteral("bmp");
    return {};
}

// Reads a device forward in chunks, without keeping more than one.
class ByteStream {
public:
    explicit ByteStream(QIODevice *device) : _device(device) {}

    // The next byte, or -1 at the end.
    int next() {
        if (_pos == _chunk.size() && !fill())
            return -1;
        return uchar(_chunk[_pos++]);
    }
    bool skip(qint64 n) {
        while (n > _chunk.size() - _pos) {
            n -= _chunk.size() - _pos;
            _pos = _chunk.size();
            if (!fill())
                return false;
        }
        _pos += n;
        return true;
    }
    // Up to the next 0xFF byte (not taken); false at the end.
    bool toNextFF() {
        for (;;) {
            const char *at =
                static_cast<const char *>(std::memchr(_chunk.constData() + _pos, 0xFF, size_t(_chunk.size() - _pos)));
            if (at) {
                _pos = at - _chunk.constData();
                return true;
            }
            _pos = _chunk.size();
            if (!fill())
                return false;
        }
    }

private:
    bool fill() {
        _chunk = _device->read(64 * 1024);
        _pos = 0;
        return !_chunk.isEmpty();
    }
    QIODevice *_device;
    QByteArray _chunk;
    qsizetype _pos = 0;
};

// What decoding a JPEG costs beyond its pixels, read from its markers as the decoder will read them:
// the coefficient bytes it keeps for a picture of several scans (0 for one scan), or nothing when the
// JPEG is refused (more than kMaxJpegScans scans, more than kMaxJpegCoefficientBytes, a kind of frame
// the estimate does not cover, no frame).
std::optional<qint64> jpegCoefficientBytes(QIODevice *device) {
    ByteStream in(device);
    if (in.next() != 0xFF || in.next() != 0xD8)
        return std::nullopt;
    struct Component {
        int h = 0, v = 0;
    };
    QList<Component> components;
    int width = 0, height = 0;
    bool progressive = false;
    int scans = 0, firstScanComponents = 0;
    for (;;) {
        // Whatever stands between markers is skipped, as the decoder skips it: the entropy-coded data
        // of a scan, its stuffed 0xFF 0x00 and restart markers, and stray bytes.
        if (!in.toNextFF())
            break;
        int marker;
        do
            marker = in.next();
        while (marker == 0xFF);
        if (marker < 0)
            break;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (marker == 0xD8 || marker == 0xD9) // a second start fails the decoder; the end ends it
            break;
        const int hi = in.next(), lo = in.next();
        if (lo < 0)
            break;
        int left = hi << 8 | lo;
        if (left < 2)
            break;
        left -= 2;
        const auto take = [&]() {
            --left;
            return in.next();
        };
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (!components.isEmpty())
                break; // a second frame fails the decoder
            // Huffman or arithmetic coded DCT: sequential (0, 1, 9) or progressive (2, 10). Lossless
            // and hierarchical frames are not photos the client shows.
            const int kind = marker & 0x0F;
            if (kind != 0 && kind != 1 && kind != 2 && kind != 9 && kind != 10)
                return std::nullopt;
            progressive = kind == 2 || kind == 10;
            const auto word = [&take]() {
                const int hi = take(), lo = take();
                return hi < 0 || lo < 0 ? -1 : hi << 8 | lo;
            };
            take(); // precision
            height = word();
            width = word();
            const int count = take();
            if (count < 1 || left < 3 * count)
                return std::nullopt;
            for (int i = 0; i < count; ++i) {
                take(); // id
                const int sampling = take();
                take(); // quantization table
                const Component c{sampling >> 4, sampling & 0x0F};
                if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4)
                    return std::nullopt;
                components.append(c);
            }
        } else if (marker == 0xDA) {
            if (components.isEmpty())
                return std::nullopt;
            if (++scans > picturedecode::kMaxJpegScans)
                return std::nullopt;
            if (scans == 1)
                firstScanComponents = take();
        }
        if (left > 0 && !in.skip(left))
            break;
    }
    if (components.isEmpty() || scans == 0 || width <= 0 || height <= 0)
        return std::nullopt;
    if (!progressive && firstScanComponents >= components.size())
        return 0; // one scan of every component: decoded as it is read
    int hMax = 1, vMax = 1;
    for (const Component &c : components) {
        hMax = std::max(hMax, c.h);
        vMax = std::max(vMax, c.v);
    }
    // As the decoder sizes its buffer: each component's blocks, rounded up to whole units of its
    // sampling, 64 coefficients of 2 bytes a block.
    const auto blocks = [](qint64 samples, int factor, int maxFactor) {
        const qint64 n = (samples * factor + 8 * maxFactor - 1) / (8 * maxFactor);
        return (n + factor - 1) / factor * factor;
    };
    qint64 bytes = 0;
    for (const Component &c : components)
        bytes += blocks(width, c.h, hMax) * blocks(height, c.v, vMax) * 64 * 2;
    if (bytes > picturedecode::kMaxJpegCoefficientBytes)
        return std::nullopt;
    return bytes;
}

// A PNG's compressed text (zTXt, iTXt) is inflated while its header is read, up to 8 MB a chunk and
// a thousand chunks, and kept in the image: 100 chunks of 7 KB each cost 3.3 GB. The client shows
// no picture's text, so it is left out. Whether the PNG holds any, read from its chunks' headers.
bool holdsCompressedText(QIODevice *device) {
    ByteStream in(device);
    if (!in.skip(8)) // the signature
        return false;
    for (;;) {
        uchar header[8];
        for (uchar &b : header) {
            const int next = in.next();
            if (next < 0)
                return false;
            b = uchar(next);
        }
        const QByteArrayView type(reinterpret_cast<const char *>(header + 4), 4);
        if (type == "zTXt" || type == "iTXt")
            return true;
        if (type == "IEND")
            return false;
        const qint64 length = qint64(header[0]) << 24 | header[1] << 16 | header[2] << 8 | header[3];
        if (!in.skip(length + 4)) // and its checksum
            return false;
    }
}

// The PNG without its compressed text chunks.
QByteArray withoutCompressedText(const QByteArray &png) {
    QByteArray out = png.left(8);
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const auto byte = [&png](qsizetype i) { return qint64(uchar(png[i])); };
        const qint64 length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        const qsizetype end = qsizetype(std::min<qint64>(png.size(), at + 12 + length));
        const QByteArrayView type = QByteArrayView(png).sliced(at + 4, 4);
        if (type != "zTXt" && type != "iTXt")
            out.append(png.constData() + at, end - at);
        at = end;
    }
    return out;
}

} // namespace

namespace picturedecode {

Plan plan(QSize full, const PictureTarget &target) {
    if (!full.isValid() || full.isEmpty() || qint64(full.width()) * full.height() > kMaxPixels)
        return {};
    Plan out{QRect(QPoint(), full), full};
    const QSize box = target.box;
    if (!box.isValid() || box.isEmpty())
        return out;
    switch (target.fit) {
    case Qt::KeepAspectRatio:
        if (full.width() > box.width() || full.height() > box.height())
            out.scaled = full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        break;
    case Qt::IgnoreAspectRatio:
        out.scaled = full.boundedTo(box);
        break;
    case Qt::KeepAspectRatioByExpanding: {
        const double boxShape = double(box.width()) / box.height();
        double w = full.width(), h = full.height();
        if (w / h > boxShape)
            w = std::min(w, std::ceil(h * boxShape * kCoverSlack));
        else
            h = std::min(h, std::ceil(w / boxShape * kCoverSlack));
        const QSize kept{int(w), int(h)};
        out.clip = QRect(QPoint((full.width() - kept.width()) / 2, (full.height() - kept.height()) / 2), kept);
        // Never enlarged: the view scales a small picture up when it paints.
        const double s =
            std::min(1.0, std::max(double(box.width()) / full.width(), double(box.height()) / full.height()));
        out.scaled = QSize(std::max(1, int(std::lround(w * s))), std::max(1, int(std::lround(h * s))));
        break;
    }
    }
    return out;
}

QImage decode(QIODevice *device, const PictureTarget &target) {
    if (!device || !device->isReadable())
        return {};
    if (device->isSequential()) {
        QByteArray bytes = device->readAll();
        return decode(bytes, target);
    }
    const qint64 start = device->pos();
    const QByteArray format = formatOf(device->peek(8));
    if (format.isEmpty())
        return {};
    qint64 coefficientBytes = 0;
    if (format == "jpeg") {
        const std::optional<qint64> bytes = jpegCoefficientBytes(device);
        if (!bytes || !device->seek(start))
            return {};
        coefficientBytes = *bytes;
    }
    QBuffer withoutText;
    if (format == "png") {
        const bool text = holdsCompressedText(device);
        if (!device->seek(start))
            return {};
        if (text) {
            withoutText.setData(withoutCompressedText(device->readAll()));
            withoutText.open(QIODevice::ReadOnly);
            device = &withoutText;
        }
    }
    QImageReader reader(device, format);
    // Only the format the bytes were told to be: never another one Qt would guess from the content
    // or from a file's name.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    PictureTarget stored = target;
    // The cut and the scale apply to the picture as stored, before it is turned upright.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        stored.box.transpose();
    const QSize full = reader.size();
    const Plan p = plan(full, stored);
    if (!p.scaled.isValid())
        return {};
    const bool cut = p.clip != QRect(QPoint(), full);
    // A format that cannot cut while it reads (PNG, BMP) would copy the cut part out of the whole
    // picture before scaling it: there the whole is scaled first and the part cut out of that.
    const bool cutAfter = cut && !reader.supportsOption(QImageIOHandler::ClipRect);
    QSize wholeScaled = full;
    if (cutAfter) {
        const double s = double(p.scaled.width()) / p.clip.width();
        wholeScaled = QSize(std::max(1, int(std::lround(full.width() * s))),
                            std::max(1, int(std::lround(full.height() * s))))
                          .expandedTo(p.scaled);
        if (wholeScaled != full)
            reader.setScaledSize(wholeScaled);
    } else {
        if (cut)
            reader.setClipRect(p.clip);
        if (p.scaled != p.clip.size())
            reader.setScaledSize(p.scaled);
    }
    // What the decode holds only while it runs: a JPEG's coefficients (one scaled as it is read holds
    // a few rows), or any other picture whole before it is scaled.
    const qint64 pixels = qint64(full.width()) * full.height();
    const qint64 transientBytes = format == "jpeg" ? coefficientBytes : pixels * 4;
    QImage image;
    if (pixels > kLargeDecodePixels || transientBytes > kLargeDecodeBytes) {
        const QMutexLocker gate(&largeDecodeGate());
        image = reader.read();
        if (transientBytes > kLargeDecodeBytes)
            heapmemory::giveBack(); // its transient hundred megabytes would otherwise stay resident
    } else {
        image = reader.read();
    }
    if (!cutAfter || image.isNull())
        return image;
    QSize part = p.scaled;
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        part.transpose(); // the picture read is upright already
    part = part.boundedTo(image.size());
    return image.copy(QRect(QPoint((image.width() - part.width()) / 2, (image.height() - part.height()) / 2), part));
}

QImage decode(const QByteArray &bytes, const PictureTarget &target) {
    QByteArray copy = bytes; // shares the bytes; QBuffer only reads them
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return decode(&buffer, target);
}

QImage decodeFile(const QString &path, const PictureTarget &target) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decode(&file, target);
}

} // namespace picturedecode
