#include "util/picture_decode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

#include "util/decode_weights.h"
#include "util/picture_codec.h"

namespace {

// A cover picture keeps up to twice the box's shape along its long side, so that a view that
// changes its proportions (a carousel in a resized window) still finds its part.
constexpr double kCoverSlack = 2.0;

using Decoder = picturedecode::Result (*)(QByteArrayView, const PictureTarget &, picturedecode::Meter &);

// The decoder for the format the first bytes tell, or none.
Decoder decoderFor(QByteArrayView bytes) {
    switch (picturedecode::formatOf(bytes)) {
    case picturedecode::Format::jpeg: return picturedecode::codec::decodeJpeg;
    case picturedecode::Format::png: return picturedecode::codec::decodePng;
    case picturedecode::Format::gif: return picturedecode::codec::decodeGif;
    case picturedecode::Format::other: return nullptr;
    }
    return nullptr;
}

} // namespace

namespace picturedecode {

Format formatOf(QByteArrayView head) {
    if (head.startsWith(QByteArrayView("\xFF\xD8\xFF", 3)))
        return Format::jpeg;
    if (head.startsWith(QByteArrayView("\x89PNG\r\n\x1A\n", 8)))
        return Format::png;
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return Format::gif;
    return Format::other;
}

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

// The limits and what sets them: decode_weights.h.
Budget Budget::full() {
    return {weights::kFullWork, weights::kFullMemoryBytes, weights::kFullGuardNanos};
}
Budget Budget::quick() {
    return {weights::kQuickWork, weights::kQuickMemoryBytes, weights::kQuickGuardNanos};
}

Result decodeWithin(QByteArrayView bytes, const PictureTarget &target, const Budget &budget) {
    Meter meter(budget);
    Result out;
    if (bytes.size() > kMaxBytes) {
        out.why = formatOf(bytes) == Format::other ? Refusal::format : Refusal::size;
    } else if (meter.holdPresent(bytes.size())) { // the input is held for as long as the decode runs
        out = codec::decodeOn(bytes, target, meter);
    } else {
        out.why = Refusal::cost;
    }
    out.charged = meter.charged();
    out.peakBytes = meter.peakBytes();
    if (out.status != Status::decoded) {
        out.image = QImage();
        // A smaller budget than the full one says nothing of the picture yet: the full one may do.
        const Budget full = Budget::full();
        const bool smaller = budget.work < full.work || budget.memoryBytes < full.memoryBytes;
        out.status =
            smaller && (out.why == Refusal::cost || out.why == Refusal::clock) ? Status::overBudget : Status::refused;
    }
    return out;
}

QImage decode(const QByteArray &bytes, const PictureTarget &target) {
    return decodeWithin(bytes, target, Budget::full()).image;
}

namespace codec {

Result decodeOn(QByteArrayView bytes, const PictureTarget &target, Meter &meter) {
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
    out = decoder(bytes, target, meter);
    out.charged = meter.charged();
    out.peakBytes = meter.peakBytes();
    return out;
}

// Large memory is mapped for the decode alone and asked of the kernel in huge pages where it offers
// them: it goes back as it is freed, and a fresh 4 KiB page costs a fault each, a huge page one for
// 512 of them. Its pages were charged when it was held (Meter::hold); they are touched here, at once,
// so that the kernel takes them in huge pages rather than one at a time where the decoder writes. The
// mapping starts on a huge page's boundary: the kernel gives huge pages only to whole aligned 2 MiB of a
// mapping, and left to itself would start it anywhere, so that its ragged head came a 4 KiB page at a time
// as well as its tail (on a virtual machine whose faults are slow, 20 us each: up to 20 ms for a large
// image). The tail past its last whole huge page still comes in 4 KiB pages: a whole one there would hold
// memory the meter does not count.
namespace {
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kPage = 4096;

size_t mappedLength(size_t bytes) {
    return (bytes + kPage - 1) / kPage * kPage;
}
} // namespace

void *mapFresh(size_t bytes) {
#if defined(Q_OS_LINUX)
    const size_t length = mappedLength(bytes);
    // A huge page more than needed, and the ragged head and what is past the length given back.
    void *raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto at = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (at + kHugePage - 1) / kHugePage * kHugePage;
    if (start > at)
        munmap(raw, start - at);
    if (const size_t tail = at + kHugePage - start; tail > 0) // what the head did not take of the huge page more
        munmap(reinterpret_cast<void *>(start + length), tail);
    auto *memory = reinterpret_cast<void *>(start);
    madvise(memory, length, MADV_HUGEPAGE);
    auto *page = static_cast<volatile uchar *>(memory);
    for (size_t offset = 0; offset < bytes; offset += kPage)
        page[offset] = 0;
    return memory;
#else
    return std::calloc(1, bytes);
#endif
}

void unmapFresh(void *memory, size_t bytes) {
#if defined(Q_OS_LINUX)
    if (memory)
        munmap(memory, mappedLength(bytes));
#else
    (void)bytes;
    std::free(memory);
#endif
}

QImage newImage(QSize size, QImage::Format format, Meter &meter) {
    const size_t bytes = size_t(size.width()) * 4 * size_t(size.height());
    if (size.isEmpty() || !meter.hold(qint64(bytes)))
        return {};
    if (bytes >= size_t(4) << 20) {
        void *pixels = mapFresh(bytes);
        if (!pixels) {
            meter.release(qint64(bytes));
            return {};
        }
        struct Mapping {
            void *pixels;
            size_t bytes;
        };
        return QImage(
            static_cast<uchar *>(pixels), size.width(), size.height(), qsizetype(size.width()) * 4,
            format,
            [](void *info) {
                auto *m = static_cast<Mapping *>(info);
                unmapFresh(m->pixels, m->bytes);
                delete m;
            },
            new Mapping{pixels, bytes});
    }
    QImage image(size, format);
    if (image.isNull())
        meter.release(qint64(bytes));
    return image;
}

QImage decodeJpeg(QByteArrayView bytes, const PictureTarget &target) {
    Meter meter(Budget::full());
    return decodeJpeg(bytes, target, meter).image;
}

QImage decodePng(QByteArrayView bytes, const PictureTarget &target) {
    Meter meter(Budget::full());
    return decodePng(bytes, target, meter).image;
}

QImage decodeGif(QByteArrayView bytes, const PictureTarget &target) {
    Meter meter(Budget::full());
    return decodeGif(bytes, target, meter).image;
}

} // namespace codec

} // namespace picturedecode
