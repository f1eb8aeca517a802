/*
 * Paints the address book's buttons itself on top of QAbstractButton, which supplies clicking,
 * checking and the Space key. Tile and row add Return and Enter, and tile, row and switch each
 * draw their own focus outline when the focus frame helper asks for one. The paint methods read
 * the button's state afresh each time and store nothing. linkArrowKeys() ties separate buttons
 * into one sequence through a shared event filter.
 */
#include "ui/pages/address_list/widget/address_widgets.h"

#include "ui/widgets/focus_frame.h"

#include "res/theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOption>
#include <QSvgRenderer>

ProfileTile::ProfileTile(const QString &text, const QString &icon, QWidget *parent)
    : QAbstractButton(parent), _icon(icon) {
    setText(text);
    setAccessibleName(text);
    setFixedSize(64, 64);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Lies over the tile without a layout, so setBadge() has to size and place it by hand.
    _badge = new QLabel(this);
    _badge->setObjectName(QStringLiteral("applyBadge"));
    _badge->setAlignment(Qt::AlignCenter);
    _badge->setStyleSheet(
        QStringLiteral("background:" QSS_DANGER ";color:white;font-size:10px;border-radius:8px;padding:0 4px;"));
    _badge->setFixedHeight(16);
    _badge->hide();
}

void ProfileTile::setBadge(const std::optional<QString> &text) {
    if (!text) {
        _badge->hide();
        setAccessibleDescription(QString());
        return;
    }
    _badge->setText(*text);
    _badge->adjustSize();
    // At least as wide as it is high, so a short count becomes a circle: with a height of 16 and a
    // radius of 8, a hint of 12 gives 16, while a hint of 24 gives a pill 24 wide.
    _badge->setFixedWidth(std::max(16, _badge->sizeHint().width()));
    // Has to follow the width, because the badge is aligned by its right edge: in the 64 wide tile
    // a badge of 16 starts at 48.
    _badge->move(width() - _badge->width(), 0);
    _badge->show();
    _badge->raise();
    setAccessibleDescription(QStringLiteral("%1条待审核").arg(*text));
}

void ProfileTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(box, 6, 6);
    p.fillPath(path, isDown() ? Colours::argb(Colours::kPressedTint) : Qt::white);
    if (focusframe::shows(this)) {
        p.setPen(QPen(Colours::argb(Colours::kTheme), 1.2));
        p.drawPath(path);
    }
    QSvgRenderer svg(_icon);
    // Centres the 28 wide icon: 64 / 2 - 14 = 18. It ends at 36, above the text that starts at 40.
    svg.render(&p, QRectF(width() / 2.0 - 14, 8, 28, 28));
    QFont f = font();
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(Colours::argb(Colours::kText));
    p.drawText(QRectF(0, 40, width(), 18), Qt::AlignCenter, text());
}

void ProfileTile::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Shows the button pressed for a moment before it clicks, so the key gives the same
        // feedback as the mouse.
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

std::optional<QString> roleBadgeText(const QString &role) {
    if (role == QLatin1String("-1"))
        return QStringLiteral("超级管理员");
    if (role == QLatin1String("0"))
        return QStringLiteral("管理员");
    return std::nullopt;
}

QLabel *makeRoleBadge(const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("roleBadge"));
    // The colour is joined to its neighbours at compile time, so QSS_THEME has to remain a macro
    // for a string literal.
    l->setStyleSheet(QStringLiteral("color:" QSS_THEME ";font-size:10px;border:1px solid " QSS_THEME
                                    ";border-radius:8px;"
                                    "padding:0 6px;background:white;"));
    l->setFixedHeight(18);
    return l;
}

RowButton::RowButton(QWidget *parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize RowButton::sizeHint() const {
    // The fixed size applies only until the caller has given the row a layout.
    return layout() ? layout()->sizeHint() : QSize(200, 52);
}

void RowButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    if (isDown() || underMouse())
        p.fillPath(path, Colours::argb(Colours::kSelectedRow));
    if (focusframe::shows(this)) {
        // Painted after the hover tint and therefore over it when a focused row is also under the
        // mouse.
        p.fillPath(path, Colours::argb(Colours::kChipTint));
        p.setPen(QPen(Colours::argb(Colours::kTheme), 1));
        p.drawPath(path);
    }
}

void RowButton::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

namespace {
// Moves the focus along a fixed order of buttons. It holds them by guarded pointers, as a button
// may be deleted while the filter lives on.
class ArrowKeys : public QObject {
public:
    ArrowKeys(const QList<QAbstractButton *> &buttons, QObject *parent) : QObject(parent) {
        for (auto *b : buttons)
            _buttons.append(b);
    }
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Left && key != Qt::Key_Right)
            return false;
        int at = -1;
        for (int i = 0; i < _buttons.size(); ++i) {
            if (_buttons[i] == o)
                at = i;
        }
        const int next = at + (key == Qt::Key_Down || key == Qt::Key_Right ? 1 : -1);
        // At either end the key is swallowed rather than passed on, because QAbstractButton would
        // move the focus by its own rules. With three buttons, Down on index 2 gives 3 and Up on
        // index 0 gives -1, so the focus stays. A deleted neighbour also stops the move; it is not
        // skipped.
        if (at < 0 || next < 0 || next >= _buttons.size() || !_buttons[next])
            return true;
        _buttons[next]->setFocus(Qt::TabFocusReason);
        return true;
    }

private:
    QList<QPointer<QAbstractButton>> _buttons;
};
} // namespace

void linkArrowKeys(const QList<QAbstractButton *> &buttons) {
    if (buttons.isEmpty())
        return;
    // One filter serves all the buttons and lives as long as the first one's parent. Linking a
    // button again adds another filter, and the newest runs first and takes the arrow keys.
    auto *filter = new ArrowKeys(buttons, buttons.first()->parent());
    for (auto *b : buttons)
        b->installEventFilter(filter);
}

ToggleSwitch::ToggleSwitch(QWidget *parent) : QAbstractButton(parent) {
    // Makes each click flip the checked state, from which the painting takes colour and knob
    // position.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(48, 28);
}

void ToggleSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(2, 3, -2, -3);
    QPainterPath path;
    path.addRoundedRect(track, track.height() / 2, track.height() / 2);
    p.fillPath(path, isChecked() ? Colours::argb(Colours::kTheme) : Colours::argb(Colours::kBorder));
    if (focusframe::shows(this)) {
        p.setPen(QPen(Colours::argb(Colours::kFocusBlue), 1.2));
        p.drawPath(path);
    }
    // The knob keeps 2 free inside the track. At 48 by 28 the track runs from 2 to 46 and is 22
    // high, so the knob is 18 wide and starts at 4 when off and at 46 - 2 - 18 = 26 when on.
    const double d = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - d : track.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
}
