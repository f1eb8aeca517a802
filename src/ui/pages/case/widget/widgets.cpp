#include "ui/pages/case/widget/widgets.h"

#include "ui/widgets/focus_frame.h"

#include "ui/widgets/status_button.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

QWidget *buildCaseReviewStatusWidget(std::optional<CaseReviewStatus> status, double minWidth,
                                     std::optional<double> fontSize, std::optional<double> maxHeight,
                                     QWidget *parent) {
    if (!status) {
        auto *none = new QWidget(parent);
        none->setFixedSize(0, 0);
        return none;
    }
    return new StatusButton(caseReviewStatusLabel(*status), caseReviewStatusButtonType(*status), minWidth, maxHeight,
                            fontSize, parent);
}

QString caseReviewStatusLabel(CaseReviewStatus status) {
    switch (status) {
    case CaseReviewStatus::underReview: return QStringLiteral("审核中");
    case CaseReviewStatus::passed: return QStringLiteral("审核成功");
    case CaseReviewStatus::rejected: return QStringLiteral("审核驳回");
    case CaseReviewStatus::cancelled: return QStringLiteral("已取消");
    }
    return QString();
}

StatusButtonType caseReviewStatusButtonType(CaseReviewStatus status) {
    switch (status) {
    case CaseReviewStatus::underReview: return StatusButtonType::warning;
    case CaseReviewStatus::passed: return StatusButtonType::success;
    case CaseReviewStatus::rejected: return StatusButtonType::fail;
    case CaseReviewStatus::cancelled: return StatusButtonType::cancel;
    }
    return StatusButtonType::warning;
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
        if (focusframe::shows(this)) {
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
