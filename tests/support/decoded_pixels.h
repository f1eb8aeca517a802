#pragma once
// Checks on a decoded picture's pixels as the image stores them: premultiplied where it has alpha,
// with alpha 255 where it has none (QImage::pixel hands back both so).
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QString>
#include <QTest>
#include <QtGlobal>
#include <atomic>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define DECODED_PIXELS_HEAP_HOOKS 1
#endif
#endif

#include "util/picture_decode.h"

Q_DECLARE_METATYPE(PictureTarget)

namespace decodedpixels {

inline PictureTarget box(int w, int h, Qt::AspectRatioMode fit = Qt::KeepAspectRatio) {
    return {QSize(w, h), fit};
}

inline bool near(QRgb a, QRgb b, int tolerance) {
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance && qAbs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

inline QString mismatch(QPoint at, QRgb got, QRgb expected) {
    return QStringLiteral("(%1, %2): %3 where %4 was expected")
        .arg(at.x())
        .arg(at.y())
        .arg(got, 8, 16, QLatin1Char('0'))
        .arg(expected, 8, 16, QLatin1Char('0'));
}

// The first of `points` whose pixel is farther than `tolerance` from its colour in `colours`,
// described; empty when every one is near.
inline QString firstMismatch(const QImage &image, const QList<QPoint> &points, const QList<QRgb> &colours,
                             int tolerance) {
    for (qsizetype i = 0; i < points.size(); ++i)
        if (!near(image.pixel(points[i]), colours[i], tolerance))
            return mismatch(points[i], image.pixel(points[i]), colours[i]);
    return {};
}

// The columns of a data table that says what a decode gives (see differsFromItsRow).
inline void addExpectedColumns() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("opaque");        // Format_RGB32, else Format_ARGB32_Premultiplied
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QList<QRgb>>("colours"); // at each point, within a level
}

// How `image` differs from what the current data row expects (its size, format, and colours at
// points), described; empty when it does not.
inline QString differsFromItsRow(const QImage &image) {
    QFETCH(QSize, size);
    QFETCH(bool, opaque);
    QFETCH(QList<QPoint>, points);
    QFETCH(QList<QRgb>, colours);
    if (image.size() != size)
        return QStringLiteral("%1 x %2 where %3 x %4 was expected")
            .arg(image.width())
            .arg(image.height())
            .arg(size.width())
            .arg(size.height());
    if (image.format() != (opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied))
        return QStringLiteral("format %1").arg(int(image.format()));
    return firstMismatch(image, points, colours, 1);
}

// The first pixel of `image` farther than `tolerance` from the same pixel of `expected`, described;
// empty when every one is near.
inline QString firstDifference(const QImage &image, const QImage &expected, int tolerance) {
    if (image.size() != expected.size())
        return QStringLiteral("%1 x %2 where %3 x %4 was expected")
            .arg(image.width())
            .arg(image.height())
            .arg(expected.width())
            .arg(expected.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!near(image.pixel(x, y), expected.pixel(x, y), tolerance))
                return mismatch({x, y}, image.pixel(x, y), expected.pixel(x, y));
    return {};
}

// What a decode allocates on the heap, seen through the address sanitizer's hooks on every allocation
// (blocks mapped for themselves, as large images are, are not seen).

struct HeapWatch {
    static inline std::atomic<bool> on{false};
    static inline std::atomic<qint64> live{0}, peak{0}, largest{0};

    static bool available() {
#ifdef DECODED_PIXELS_HEAP_HOOKS
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
        return installed;
#else
        return false;
#endif
    }
    void start() {
        live = peak = largest = 0;
        on = true;
    }
    void stop() { on = false; }

private:
    static void raise(std::atomic<qint64> &to, qint64 value) {
        qint64 was = to.load();
        while (value > was && !to.compare_exchange_weak(was, value)) {
        }
    }
#ifdef DECODED_PIXELS_HEAP_HOOKS
    static void onMalloc(const volatile void *, size_t size) {
        if (!on)
            return;
        raise(peak, live += qint64(size));
        raise(largest, qint64(size));
    }
    static void onFree(const volatile void *p) {
        if (on && p)
            live -= qint64(__sanitizer_get_allocated_size(const_cast<const void *>(p)));
    }
#endif
};

} // namespace decodedpixels
