#include "util/mask_util.h"

#include <algorithm>

namespace maskutil {
QString mask(const QString &number) {
    const qsizetype n = number.size();
    if (n == 0)
        return {};
    const qsizetype clear = std::max<qsizetype>(0, n - 4);
    const qsizetype head = std::min<qsizetype>(3, clear / 2);
    const qsizetype tail = std::min<qsizetype>(4, clear - head);
    const qsizetype hidden = std::max<qsizetype>(4, n - head - tail);
    return number.left(head) + QString(hidden, QLatin1Char('*')) + number.right(tail);
}
} // namespace maskutil
