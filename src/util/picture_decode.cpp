#include "util/picture_decode.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <cmath>
#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

#include "util/picture_codec.h"

namespace {

// A cover picture keeps up to twice the box's shape along its long side, so that a view that
// changes its proportions (a carousel in a resized window) still finds its part.
constexpr double kCoverSlack = 2.0;

using Decoder = QImage (*)(QByteArrayView, const PictureTarget &);

// The decoder for the format the first bytes tell, or none.
Decoder decoderFor(QByteArrayView bytes) {
    if (bytes.startsWith(QByteArrayView("\xFF\xD8\xFF", 3)))
        return picturedecode::codec::decodeJpeg;
    if (bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1A\n", 8)))
        return picturedecode::codec::decodePng;
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return picturedecode::codec::decodeGif;
    return nullptr;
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

Budget Budget::full() { return {1'000'000'000, 300LL * 1024 * 1024}; }
Budget Budget::quick() { return {50'000'000, 64LL * 1024 * 1024}; }

Result decodeWithin(QByteArrayView bytes, const PictureTarget &target, const Budget &) {
    Result out;
    const Decoder decoder = decoderFor(bytes);
    if (!decoder) {
        out.why = Refusal::format;
        return out;
    }
    if (bytes.size() > kMaxBytes) {
        out.why = Refusal::size;
        return out;
    }
    out.image = decoder(bytes, target);
    if (out.image.isNull())
        out.why = Refusal::damage;
    else
        out.status = Status::decoded;
    return out;
}

QImage decode(QIODevice *device, const PictureTarget &target) {
    if (!device || !device->isReadable())
        return {};
    const QByteArray bytes = device->read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes)
        return {};
    return decode(bytes, target);
}

QImage decode(const QByteArray &bytes, const PictureTarget &target) {
    const Decoder decoder = bytes.size() <= kMaxBytes ? decoderFor(bytes) : nullptr;
    return decoder ? decoder(bytes, target) : QImage();
}

QImage decodeFile(const QString &path, const PictureTarget &target) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes)
        return {};
    return decode(&file, target);
}

namespace codec {

// A large image gets memory mapped for it alone and asked of the kernel in huge pages where it offers
// them: it goes back as the image is freed either way, and a fresh 4 KiB page costs a fault each (some
// 25,000 for a 100 MB image, about half a second in a virtual machine), a huge page one for 512 of them.
QImage newImage(QSize size, QImage::Format format) {
#if defined(Q_OS_LINUX)
    const size_t bytes = size_t(size.width()) * 4 * size_t(size.height());
    if (bytes >= size_t(4) << 20) {
        void *pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pixels == MAP_FAILED)
            return {};
        madvise(pixels, bytes, MADV_HUGEPAGE);
        struct Mapping {
            void *pixels;
            size_t bytes;
        };
        return QImage(
            static_cast<uchar *>(pixels), size.width(), size.height(), qsizetype(size.width()) * 4,
            format,
            [](void *info) {
                auto *m = static_cast<Mapping *>(info);
                munmap(m->pixels, m->bytes);
                delete m;
            },
            new Mapping{pixels, bytes});
    }
#endif
    return QImage(size, format);
}

} // namespace codec

} // namespace picturedecode
