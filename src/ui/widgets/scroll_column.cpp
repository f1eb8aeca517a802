#include "ui/widgets/scroll_column.h"

#include "res/theme.h"

#include <QApplication>
#include <QEvent>
#include <QFocusFrame>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kFrameWidth = 2;

// The frame of a scroll area over text while it has the focus: drawn over the area's edge (its scroll
// bar too), so nothing under it moves. A QFocusFrame, which a screen reader does not list as a child.
class TextScrollFocusFrame : public QFocusFrame {
public:
    explicit TextScrollFocusFrame(QAbstractScrollArea *area) : QFocusFrame(area), _area(area) {
        setObjectName(QStringLiteral("scrollFocusFrame"));
        area->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (o == _area) {
            switch (e->type()) {
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::Resize:
            case QEvent::Show:
                follow();
                break;
            default:
                break;
            }
        }
        return false;
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), Colours::argb(Colours::kFocusBlue)); // the mask leaves the ring
    }

private:
    void follow() {
        if (!_area->hasFocus()) {
            hide();
            return;
        }
        setGeometry(_area->rect());
        setMask(QRegion(rect()) - QRegion(rect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth)));
        raise(); // over the viewport and the scroll bars
        show();
    }

    QAbstractScrollArea *_area;
};

bool holdsTabStop(QWidget *content) {
    if (!content)
        return false;
    const auto children = content->findChildren<QWidget *>();
    return std::any_of(children.begin(), children.end(), [content](QWidget *w) {
        return (w->focusPolicy() & Qt::TabFocus) && w->isEnabledTo(content) && w->isVisibleTo(content);
    });
}
} // namespace

void scrollsControls(QScrollArea *area) {
    area->setFocusPolicy(Qt::NoFocus);
    if (area->property("followsFocus").toBool())
        return;
    area->setProperty("followsFocus", true);
    // Qt scrolls to a control only for a Tab pressed inside the area; one reached from outside it (the first
    // control after the window's close button, the last by Shift+Tab) or given the focus by the page comes
    // into sight as well. A click leaves the scrolling as it was.
    QObject::connect(qApp, &QApplication::focusChanged, area, [area](QWidget *, QWidget *now) {
        if (now && QApplication::mouseButtons() == Qt::NoButton && area->widget() && area->widget()->isAncestorOf(now))
            area->ensureWidgetVisible(now);
    });
}

void scrollsText(QAbstractScrollArea *area, const QString &title) {
    area->setFocusPolicy(Qt::StrongFocus);
    area->setAccessibleName(title);
    if (!area->findChild<QFocusFrame *>(QStringLiteral("scrollFocusFrame"), Qt::FindDirectChildrenOnly))
        new TextScrollFocusFrame(area);
}

void scrollsWhatItHolds(QScrollArea *area, const QString &title) {
    if (holdsTabStop(area->widget()))
        scrollsControls(area);
    else
        scrollsText(area, title);
}
