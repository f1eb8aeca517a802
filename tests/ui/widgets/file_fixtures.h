#pragma once
// Files the file-control tests work with, made on the spot: a PDF with Chinese text on every page
// (written by Qt's own PDF writer, fonts embedded) and a small picture.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSize>
#include <QTest>

#include "support/window_sizes.h"

namespace filefixtures {

inline QByteArray makePdf(int pages, const QString &title = QStringLiteral("民事判决书")) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(96);
    writer.setTitle(title);
    QPainter p(&writer);
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(28);
    p.setFont(f);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        p.fillRect(QRect(40, 40, 300, 12), QColor(0x62, 0xB9, 0xF6));
        p.setPen(Qt::black);
        p.drawText(QRect(40, 70, 600, 60), Qt::AlignLeft, QStringLiteral("%1 第%2页").arg(title).arg(i + 1));
        p.drawText(QRect(40, 140, 600, 200), Qt::TextWordWrap,
                   QStringLiteral("原告与被告借款合同纠纷一案，本院依法审理，现已审理终结。"));
    }
    p.end();
    return bytes;
}

inline QByteArray makePng(int w = 64, int h = 48, QColor colour = QColor(0x62, 0xB9, 0xF6)) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Share of pixels that are not (near) white.
inline double inkShare(const QImage &image) {
    if (image.isNull())
        return 0;
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    qint64 ink = 0;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) > 0 && (qRed(line[x]) < 230 || qGreen(line[x]) < 230 || qBlue(line[x]) < 230))
                ++ink;
    }
    return double(ink) / double(img.width() * img.height());
}

// The rows of a test run at the largest and the smallest window.
inline void addWindowSizeRows() { testsupport::addWindowSizeRows(); }

} // namespace filefixtures
