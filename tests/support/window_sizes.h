#pragma once
// The window sizes a page is checked at: the largest and the smallest window, and between them the
// sizes where a layout changes its shape.
#include <QByteArray>
#include <QSize>
#include <QTest>
#include <initializer_list>

namespace testsupport {

// A `size` column with one row per size, each named "WxH".
inline void addWindowSizeRows(std::initializer_list<QSize> sizes = {{1400, 900}, {667, 375}}) {
    QTest::addColumn<QSize>("size");
    for (const QSize size : sizes)
        QTest::newRow(QByteArray::number(size.width()).append('x').append(QByteArray::number(size.height())).constData())
            << size;
}

} // namespace testsupport
