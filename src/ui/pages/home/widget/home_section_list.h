#pragma once
// The home page's scrolling content on the pull-to-refresh list: each section (the earnings and
// notices, the news card, the settlement ticker, the case distribution) is one row of the list. A
// row's widget is a holder that stays while its content is laid out anew; its height is measured at
// the list's width whenever the content's layout changes or the list is resized.
#include <QMargins>

#include "ui/widgets/refresh_list_view.h"

class QStandardItemModel;
class QVBoxLayout;

class HomeSectionList : public RefreshListView {
    Q_OBJECT
public:
    // One holder per section, with the space around its content.
    explicit HomeSectionList(const QList<QMargins> &sectionMargins, QWidget *parent = nullptr);
    int sectionCount() const { return int(_holders.size()); }
    QWidget *section(int i) const { return _holders.value(i); }
    QVBoxLayout *sectionLayout(int i) const;
    // The height a section's row takes at the list's current width.
    int sectionHeight(int i) const;
    // Measures every row again; the rows move at once.
    void remeasure();
    // Measures again once the event loop is free: after new content was put into a section (it is
    // shown, and so counts, only then).
    void scheduleRemeasure();
    // Scrolls so that `w` (a control inside a section) is on screen.
    void ensureWidgetVisible(QWidget *w);

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent *e) override;

private:
    QStandardItemModel *_rows;
    QList<QWidget *> _holders;
    bool _remeasurePending = false;
};
