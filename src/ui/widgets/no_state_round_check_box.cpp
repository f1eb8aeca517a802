#include "ui/widgets/no_state_round_check_box.h"

#include "ui/widgets/focus_frame.h"

#include "res/image_names.h"
#include "res/theme.h"
#include "ui/widgets/icon_store.h"

#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>

NoStateRoundCheckBox::NoStateRoundCheckBox(std::function<void(bool)> onChanged, bool value, const QString &label,
                                           QMargins padding, QWidget *parent)
    : QAbstractButton(parent), _onChanged(std::move(onChanged)), _value(value), _padding(padding) {
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setChecked(value);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onChanged)
            _onChanged(!_value);
    });
    // A tick changed past a click (a screen reader's toggle) is asked of the owner as a click is, and
    // shows the owner's value until the owner builds it with another.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (on == _value)
            return;
        {
            const QSignalBlocker quiet(this);
            setChecked(_value);
        }
        if (_onChanged)
            _onChanged(on);
    });
}

void NoStateRoundCheckBox::setValue(bool value) {
    if (_value == value)
        return;
    _value = value;
    setChecked(value);
    update();
}

void NoStateRoundCheckBox::paintMark(QPainter &p, const QRectF &box, bool value) {
    const QRect icon(QPoint(qRound(box.center().x()) - 12, qRound(box.center().y()) - 12), QSize(24, 24));
    IconStore::icon(value ? ImageNames::iconChecked : ImageNames::iconCheckRound).paint(&p, icon);
}

QSize NoStateRoundCheckBox::sizeHint() const {
    const int textW = text().isEmpty() ? 0 : 8 + fontMetrics().horizontalAdvance(text());
    return {_padding.left() + 24 + textW + _padding.right() + 2, _padding.top() + 28 + _padding.bottom()};
}

void NoStateRoundCheckBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect inner = rect().marginsRemoved(_padding);
    paintMark(p, QRectF(inner.left(), inner.center().y() - 12, 24, 24), _value);
    if (focusframe::shows(this)) {
        p.setPen(QPen(Colours::argb(Colours::kTheme), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    if (!text().isEmpty()) {
        p.setPen(Colours::argb(Colours::kLabelGrey));
        p.drawText(QRect(inner.left() + 32, inner.top(), inner.width() - 32, inner.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

void NoStateRoundCheckBox::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}
