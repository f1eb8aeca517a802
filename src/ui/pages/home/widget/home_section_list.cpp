#include "ui/pages/home/widget/home_section_list.h"

#include "res/theme.h"

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>

HomeSectionList::HomeSectionList(const QList<QMargins> &sectionMargins, QWidget *parent) : WidgetRowList(parent) {
    setObjectName(QStringLiteral("homeSections"));
    setAccessibleName(QStringLiteral("首页"));
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QStringLiteral("QListView{background:" QSS_PAGE_BACKGROUND ";} QListView::item{border:none;}"));
    for (const QMargins &m : sectionMargins) {
        auto *holder = new QWidget;
        holder->setStyleSheet(QStringLiteral("background:transparent;"));
        auto *l = new QVBoxLayout(holder);
        l->setContentsMargins(m);
        l->setSpacing(0);
        addRow(holder, 0, QString());
    }
}

QVBoxLayout *HomeSectionList::sectionLayout(int i) const {
    QWidget *h = section(i);
    return h ? static_cast<QVBoxLayout *>(h->layout()) : nullptr;
}

int HomeSectionList::sectionHeight(int i) const {
    QWidget *h = section(i);
    return h ? measuredHeight(h) : 0;
}

void HomeSectionList::ensureWidgetVisible(QWidget *w) {
    if (!w || !viewport()->isAncestorOf(w))
        return;
    const QRect r(w->mapTo(viewport(), QPoint(0, 0)), w->size());
    QScrollBar *v = verticalScrollBar();
    const int margin = 8;
    if (r.top() < margin)
        v->setValue(v->value() + r.top() - margin);
    else if (r.bottom() > viewport()->height() - margin)
        v->setValue(v->value() + std::min(r.top() - margin, r.bottom() - viewport()->height() + margin));
}

bool HomeSectionList::focusNextPrevChild(bool next) {
    // The list brings a section into view by its row; a control low in a tall section (a tile of the
    // case distribution) is then brought fully into view as well.
    const bool moved = WidgetRowList::focusNextPrevChild(next);
    ensureWidgetVisible(QApplication::focusWidget());
    return moved;
}
