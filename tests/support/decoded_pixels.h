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

} // namespace decodedpixels
