#include "ui/pages/case/widget/widgets.h"

#include "ui/pages/case/widget/status_button.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

void BoxDecoration::paint(QPainter &p, const QRectF &r) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double half = borderWidth > 0 ? borderWidth / 2 : 0;
    const QRectF box = r.adjusted(half, half, -half, -half);
    p.setPen(borderWidth > 0 ? QPen(borderColor, borderWidth) : Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(box, radius, radius);
    p.restore();
}

QString BoxDecoration::styleSheet(const QString &selector) const {
    QString s = selector + QStringLiteral("{background:%1;border-radius:%2px;").arg(color.name(QColor::HexArgb)).arg(radius);
    if (borderWidth > 0)
        s += QStringLiteral("border:%1px solid %2;").arg(borderWidth).arg(borderColor.name(QColor::HexArgb));
    else
        s += QStringLiteral("border:none;");
    return s + QLatin1Char('}');
}

BoxDecoration getCardBoxDecoration(QColor color, double radius) { return BoxDecoration{color, radius, Qt::transparent, 0}; }

BoxDecoration getOutLineDecoration(QColor borderColor, double radius) {
    return BoxDecoration{Qt::white, radius, borderColor, 0.5};
}

DecoratedBox::DecoratedBox(const BoxDecoration &d, QWidget *parent) : QFrame(parent), _d(d) {}

void DecoratedBox::setDecoration(const BoxDecoration &d) {
    _d = d;
    update();
}

void DecoratedBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    _d.paint(p, QRectF(rect()));
}

QWidget *buildCardWidget(QWidget *child, QWidget *parent) {
    auto *outer = new QWidget(parent);
    auto *ol = new QVBoxLayout(outer);
    ol->setContentsMargins(14, 12, 14, 0);
    auto *card = new DecoratedBox(getCardBoxDecoration(), outer);
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(12, 10, 12, 10);
    cl->addWidget(child);
    ol->addWidget(card);
    return outer;
}

QWidget *buildCaseReviewStatusWidget(std::optional<CaseReviewStatus> status, double minWidth,
                                     std::optional<double> fontSize, std::optional<double> maxHeight,
                                     QWidget *parent) {
    if (!status) {
        auto *none = new QWidget(parent);
        none->setFixedSize(0, 0);
        return none;
    }
    QString text;
    StatusButtonType type = StatusButtonType::warning;
    switch (*status) {
    case CaseReviewStatus::underReview:
        text = QStringLiteral("审核中");
        type = StatusButtonType::warning;
        break;
    case CaseReviewStatus::passed:
        text = QStringLiteral("审核成功");
        type = StatusButtonType::success;
        break;
    case CaseReviewStatus::rejected:
        text = QStringLiteral("审核驳回");
        type = StatusButtonType::fail;
        break;
    case CaseReviewStatus::cancelled:
        text = QStringLiteral("已取消");
        type = StatusButtonType::cancel;
        break;
    }
    return new StatusButton(text, type, minWidth, maxHeight, fontSize, parent);
}

namespace {
class SelectStatusItem : public QAbstractButton {
public:
    SelectStatusItem(const QString &text, bool selected, QWidget *parent) : QAbstractButton(parent), _selected(selected) {
        setText(text);
        setAccessibleName(text);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(90, 44);
        QFont f = font();
        f.setPixelSize(13);
        setFont(f);
    }
    bool isSelected() const { return _selected; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (_selected) {
            QPainterPath path;
            const QRectF r(rect());
            path.moveTo(r.right() + 1, r.top());
            path.lineTo(r.left() + 5, r.top());
            path.quadTo(r.left(), r.top(), r.left(), r.top() + 5);
            path.lineTo(r.left(), r.bottom() - 5);
            path.quadTo(r.left(), r.bottom() + 1, r.left() + 5, r.bottom() + 1);
            path.lineTo(r.right() + 1, r.bottom() + 1);
            path.closeSubpath();
            p.fillPath(path, Qt::white);
            p.setPen(Colours::argb(Colours::kTheme));
        } else {
            p.fillRect(rect(), Colours::argb(Colours::kDivider));
            p.setPen(Qt::black);
        }
        p.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus()) {
            p.setPen(QPen(Colours::argb(Colours::kTheme), 1, Qt::DotLine));
            p.drawRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5));
        }
    }
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            click();
        else
            QAbstractButton::keyPressEvent(e);
    }

private:
    bool _selected;
};
} // namespace

QAbstractButton *buildSelectStatusItem(const QString &text, std::function<void()> onTap, bool selected,
                                       QWidget *parent) {
    auto *b = new SelectStatusItem(text, selected, parent);
    QObject::connect(b, &QAbstractButton::clicked, b, [onTap] {
        if (onTap)
            onTap();
    });
    return b;
}
