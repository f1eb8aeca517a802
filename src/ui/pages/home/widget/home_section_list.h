#pragma once
// The home page's scrolling content on the list of widget rows: each section (the earnings and
// notices, the news card, the settlement ticker, the case distribution) is one row of the list. A
// row's widget is a holder that stays while its content is laid out anew; the list measures it.
#include <QMargins>

#include "ui/widgets/widget_row_list.h"

class QVBoxLayout;

class HomeSectionList : public WidgetRowList {
    Q_OBJECT
public:
    // One holder per section, with the space around its content.
    explicit HomeSectionList(const QList<QMargins> &sectionMargins, QWidget *parent = nullptr);
    int sectionCount() const { return rowCount(); }
    QWidget *section(int i) const { return rowWidget(i); }
    QVBoxLayout *sectionLayout(int i) const;
    // The height a section's row takes at the list's current width.
    int sectionHeight(int i) const;
    // Scrolls so that `w` (a control inside a section) is on screen.
    void ensureWidgetVisible(QWidget *w);

protected:
    bool focusNextPrevChild(bool next) override;
};
