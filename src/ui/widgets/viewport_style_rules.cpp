#include "ui/widgets/viewport_style_rules.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPointer>

namespace {
// Watches the area and its viewport: a style sheet's polish (the first one, and each after a sheet changes)
// comes before the Polish or StyleChange event that follows it.
class ViewportStyleGuard : public QObject {
public:
    explicit ViewportStyleGuard(QAbstractScrollArea *area) : QObject(area), _area(area) {
        area->installEventFilter(this);
        area->viewport()->installEventFilter(this);
        unstyle();
    }

    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Polish || e->type() == QEvent::StyleChange)
            unstyle();
        return false;
    }

private:
    void unstyle() {
        QWidget *viewport = _area ? _area->viewport() : nullptr;
        if (viewport && viewport->styleSheet().isEmpty())
            viewport->setAttribute(Qt::WA_StyledBackground, false);
    }
    QPointer<QAbstractScrollArea> _area;
};
} // namespace

void keepViewportOutOfStyleRules(QAbstractScrollArea *area) {
    if (area)
        new ViewportStyleGuard(area);
}
