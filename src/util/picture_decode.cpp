#include "util/picture_decode.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// A cover picture keeps up to twice the box's shape along its long side, so that a view that
// changes its proportions (a carousel in a resized window) still finds its part.
constexpr double kCoverSlack = 2.0;

// Most formats (PNG, GIF, BMP) decode the whole picture before it is cut and scaled; only one such
// large decode runs at a time, so that a row of large pictures does not add up on the workers.
constexpr qint64 kLargeDecodePixels = 8'000'000;

QMutex &largeDecodeGate() {
    static QMutex gate;
    return gate;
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
    QImageReader reader(device);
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
    // A format that cannot cut while it reads (PNG, GIF, BMP) would copy the cut part out of the whole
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
    std::optional<QMutexLocker<QMutex>> gate;
    if (qint64(full.width()) * full.height() > kLargeDecodePixels)
        gate.emplace(&largeDecodeGate());
    QImage image = reader.read();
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
