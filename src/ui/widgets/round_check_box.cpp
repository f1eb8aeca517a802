#include "ui/widgets/round_check_box.h"

#include "ui/widgets/focus_frame.h"

#include <QIcon>
#include <QPainter>

#include "res/image_names.h"
#include "res/theme.h"
#include "ui/widgets/icon_store.h"

RoundCheckBox::RoundCheckBox(const QString &label, std::function<void(bool)> onChanged, QWidget *parent)
    : QAbstractButton(parent), _onChanged(std::move(onChanged)) {
    setText(label); // also the accessible name
    setCheckable(true);
    setChecked(false);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The new state is drawn first, then reported.
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) {
        repaint();
        if (_onChanged)
            _onChanged(checked);
    });
}

QSize RoundCheckBox::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 24 + 8 + contentsMargins().left() + contentsMargins().right(),
            std::max(24, fm.height()) + contentsMargins().top() + contentsMargins().bottom()};
}

void RoundCheckBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (focusframe::shows(this))
        p.fillRect(rect(), QColor::fromRgba(Colours::kFocusTint));
    else if (underMouse())
        p.fillRect(rect(), Colours::argb(Colours::kSelectedRow));
    const QRect r = contentsRect();
    const QRect icon(r.right() - 23, r.center().y() - 11, 24, 24);
    p.setPen(Colours::argb(Colours::kText));
    const QRect textRect(r.left(), r.top(), icon.left() - 8 - r.left(), r.height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    IconStore::icon(isChecked() ? ImageNames::iconChecked : ImageNames::iconCheckRound).paint(&p, icon);
}
