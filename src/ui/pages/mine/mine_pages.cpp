/*
 * Keeps one process-wide table from page kind to maker function, which the install functions fill
 * and the lookups read.
 */
#include "ui/pages/mine/mine_pages.h"

#include <QHash>

namespace minepages {
namespace {
QHash<int, Maker> &makers() {
    static QHash<int, Maker> m;
    return m;
}
} // namespace

void setMaker(Kind kind, Maker maker) { makers().insert(int(kind), std::move(maker)); }

QWidget *make(Kind kind) {
    const auto it = makers().constFind(int(kind));
    // An empty function counts as not installed, as in has(), because calling it would throw.
    return it != makers().cend() && *it ? (*it)() : nullptr;
}

bool has(Kind kind) {
    const auto it = makers().constFind(int(kind));
    return it != makers().cend() && *it;
}

void installAll() {
    installPersonalPages();
    installSettingsPages();
    installFinancePages();
    installCaseIndexPages();
}

} // namespace minepages
