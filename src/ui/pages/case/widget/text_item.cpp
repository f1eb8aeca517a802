#include "ui/pages/case/widget/text_item.h"

#include "ui/widgets/focus_frame.h"

#include "res/theme.h"
#include "ui/widgets/elided_label.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>

namespace {
QLabel *cardText(const QString &text, QColor color, int px, Qt::Alignment align, QWidget *parent) {
    auto *l = ElidedLabel::line(text, px, color, parent);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

class TextButton : public QAbstractButton {
public:
    TextButton(const QString &text, QWidget *parent) : QAbstractButton(parent) {
        setText(text);
        setAccessibleName(text);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setPixelSize(13);
        setFont(f);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 8, 32}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setPen(Colours::argb(Colours::kTheme));
        p.drawText(rect(), Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideRight, width()));
        if (focusframe::shows(this)) {
            p.setPen(QPen(Colours::argb(Colours::kTheme), 1, Qt::DotLine));
            p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            click();
        else
            QAbstractButton::keyPressEvent(e);
    }
};
} // namespace

QLabel *buildCaseTextItem(const QString &label, const std::optional<QString> &value,
                          const std::optional<QString> &unit, QWidget *parent) {
    return cardText(label + QStringLiteral("：") + value.value_or(QString()) + unit.value_or(QString()),
                    Colours::argb(Colours::kLabelGrey), 12, Qt::AlignLeft, parent);
}

QWidget *buildCaseTextButton(const QString &text, std::function<void()> onTap, QWidget *parent) {
    auto *b = new TextButton(text, parent);
    QObject::connect(b, &QAbstractButton::clicked, b, [onTap] {
        if (onTap)
            onTap();
    });
    return b;
}

QLabel *buildCaseContentText(const std::optional<QString> &text, bool onCenter, QWidget *parent) {
    return cardText(text.value_or(QString()), Colours::argb(Colours::kLabelGrey), 13,
                    onCenter ? Qt::AlignHCenter : Qt::AlignLeft, parent);
}

QLabel *buildCaseTitleText(const std::optional<QString> &text, std::optional<QColor> color, bool onCenter,
                           QWidget *parent) {
    return cardText(text.value_or(QString()), color.value_or(QColor(Qt::black)), 13,
                    onCenter ? Qt::AlignHCenter : Qt::AlignLeft, parent);
}
