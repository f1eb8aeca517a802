#include "ui/pages/home/widget/home_remind_widget.h"

#include "ui/widgets/focus_frame.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSvgWidget>
#include <QVBoxLayout>

#include "res/image_names.h"
#include "res/theme.h"
#include "ui/widgets/text_cell.h"

namespace {
class Dot : public QWidget {
public:
    explicit Dot(QWidget *parent) : QWidget(parent) { setFixedSize(6, 6); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Colours::argb(Colours::kTheme));
        p.drawEllipse(rect());
    }
};

} // namespace

QWidget *buildNewsLine(const QString &title, QWidget *parent) {
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(6);
    row->addWidget(new Dot(w), 0, Qt::AlignVCenter);
    auto *label = new ElidedText(title, 1, w);
    label->setAccessibleName(title);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setStyleSheet(Qss::text(QSS_LABEL_GREY, Dimens::font_sp12));
    row->addWidget(label, 1);
    w->setAccessibleName(title);
    return w;
}

HomeRemindWidget::HomeRemindWidget(const QList<QWidget *> &lines, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), _onTap(std::move(onTap)) {
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onTap)
            _onTap();
    });
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("详情"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    auto *col = new QVBoxLayout;
    col->setSpacing(0);
    for (QWidget *line : lines) {
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addWidget(line);
    }
    col->addStretch(1);
    row->addLayout(col, 1);
    auto *more = new QLabel(QStringLiteral("详情"), this);
    more->setStyleSheet(Qss::text(QSS_LABEL_GREY, Dimens::font_sp13));
    more->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *arrow = new QSvgWidget(ImageNames::iconArrowRight, this);
    arrow->setFixedSize(24, 24);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *link = new QHBoxLayout;
    link->setSpacing(0);
    link->addWidget(more);
    link->addWidget(arrow);
    row->addLayout(link, 0);
    row->setAlignment(link, Qt::AlignVCenter);
}

void HomeRemindWidget::keyPressEvent(QKeyEvent *e) {
    // Enter as well as Space, as the page's other links.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void HomeRemindWidget::paintEvent(QPaintEvent *) {
    if (!focusframe::shows(this))
        return;
    QPainter p(this);
    p.setPen(QPen(Colours::argb(Colours::kTheme), 1));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
