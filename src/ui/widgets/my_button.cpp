/*
 * Paints a push button from a style value and runs one replaceable callback when clicked, and also
 * draws a small spinning arc as a progress indicator. Mouse and keyboard both end in the clicked
 * signal, whose single connection calls the callback held at that moment. Whether a callback is
 * set also decides if the button is enabled. A child widget can take the place of the painted
 * text.
 */
#include "ui/widgets/my_button.h"

#include "ui/widgets/focus_frame.h"

#include "res/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

MyButton::MyButton(const QString &text, const MyButtonStyle &style, std::function<void()> onPressed, QWidget *parent)
    : QAbstractButton(parent), _style(style) {
    setText(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // With a fixed style width the hint is a lower limit; without one the button takes the width
    // its layout can give.
    setSizePolicy(style.width > 0 ? QSizePolicy::Minimum : QSizePolicy::Expanding, QSizePolicy::Fixed);
    // This also settles the enabled state and the cursor: a button made without a callback starts
    // disabled.
    setOnPressed(std::move(onPressed));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onPressed)
            _onPressed();
    });
}

// The clicked connection reads _onPressed at each click, so replacing it needs no new connection.
// An empty function disables the button.
void MyButton::setOnPressed(std::function<void()> onPressed) {
    _onPressed = std::move(onPressed);
    setEnabled(static_cast<bool>(_onPressed));
    setCursor(_onPressed ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void MyButton::setChild(QWidget *child) {
    // The button owns its child: the previous one is deleted here, and null brings the painted
    // text back.
    delete _child;
    _child = child;
    if (!child)
        return;
    if (!layout()) {
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setAlignment(Qt::AlignCenter);
    }
    layout()->addWidget(child);
    // Presses pass through the child to the button, which would otherwise miss clicks on its own
    // content.
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    update();
}

void MyButton::setStyleSpec(const MyButtonStyle &s) {
    _style = s;
    // Width, height, padding and font size feed the size hint, so the layout must ask again.
    updateGeometry();
    update();
}

MyButtonStyle MyButton::primaryStyle() {
    MyButtonStyle s;
    s.fontSize = 13;
    return s;
}

MyButtonStyle MyButton::outlinedGreyStyle() {
    MyButtonStyle s = primaryStyle();
    // The label stays readable grey; only the outline is black at 10 %.
    s.textColor = Colours::argb(Colours::kTextSecondary);
    s.backgroundColor = Qt::white;
    s.disabledBackgroundColor = Qt::white;
    s.outlined = true;
    s.borderColor = Colours::argb(Colours::kShadeBorder); // black at 10 %
    return s;
}

QSize MyButton::sizeHint() const {
    QFont f = font();
    f.setPixelSize(qRound(_style.fontSize));
    // The extra 10 matches the 5 pixels paintEvent() takes off each side of the text. A text 52
    // wide with paddings of 16 needs 94; a style width of 120 wins over that.
    const int tw = QFontMetrics(f).horizontalAdvance(text()) + _style.padding.left() + _style.padding.right() + 10;
    return {std::max(_style.width, tw), _style.height};
}

// A button keeps its whole text however narrow the window: a layout squeezes the blocks around it.
QSize MyButton::minimumSizeHint() const {
    if (_child || text().isEmpty())
        return {std::max(_style.width, 40), _style.height};
    return sizeHint();
}

void MyButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    // Half a pixel inwards puts a one pixel outline on whole pixels and inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The radius is held to half the height: at 40 pixels high, a larger value becomes 19.5 and
    // the ends are half circles.
    const double radius = std::min(_style.radius, r.height() / 2);
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, enabled ? _style.backgroundColor : _style.disabledBackgroundColor);
    if (enabled && (_hover || isDown())) {
        // The tint is made from the text colour, so it shows on light and dark backgrounds alike.
        QColor o = _style.textColor;
        o.setAlphaF(isDown() ? 0.12 : 0.08);
        p.fillPath(path, o);
    }
    if (_style.outlined)
        p.strokePath(path, QPen(_style.borderColor, 1));
    else if (_style.sideWidth > 0)
        p.strokePath(path, QPen(_style.sideColor, _style.sideWidth));
    if (focusframe::shows(this) && enabled) {
        QPainterPath ring;
        ring.addRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
        // The ring must stand out from the fill: theme colour on outlined or white buttons, white
        // on the rest.
        QColor fc = _style.outlined || _style.backgroundColor == Qt::white ? Colours::argb(Colours::kTheme) : QColor(Qt::white);
        fc.setAlphaF(0.8);
        p.strokePath(ring, QPen(fc, 1.5, Qt::DotLine));
    }
    if (_child)
        return;
    QFont f = font();
    f.setPixelSize(qRound(_style.fontSize));
    p.setFont(f);
    p.setPen(enabled ? _style.textColor : _style.disabledTextColor);
    const QRect textRect = rect().marginsRemoved(_style.padding).adjusted(5, 0, -5, 0);
    p.drawText(textRect, Qt::AlignCenter, QFontMetrics(f).elidedText(text(), Qt::ElideRight, textRect.width()));
}

void MyButton::keyPressEvent(QKeyEvent *e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && isEnabled()) {
        e->accept();
        // Shows the pressed state and then emits clicked, so Enter takes the same path as the
        // mouse.
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void MyButton::enterEvent(QEnterEvent *) {
    _hover = true;
    update();
}

void MyButton::leaveEvent(QEvent *) {
    _hover = false;
    update();
}

ButtonProgressIndicator::ButtonProgressIndicator(int size, QColor color, QWidget *parent)
    : QWidget(parent), _size(size), _color(color) {
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("加载中"));
}

void ButtonProgressIndicator::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(_color, 2, Qt::SolidLine, Qt::RoundCap));
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Qt counts in sixteenths of a degree, anticlockwise; the minus sign makes the 270 degree arc
    // turn clockwise. At 12 degrees per 16 ms tick a turn takes 30 ticks, about half a second.
    p.drawArc(r, -_angle * 16, 270 * 16);
}

void ButtonProgressIndicator::timerEvent(QTimerEvent *) {
    _angle = (_angle + 12) % 360;
    update();
}

void ButtonProgressIndicator::showEvent(QShowEvent *) {
    // The timer runs only while the indicator is shown; the check keeps a repeated show event from
    // starting a second one, and hideEvent() resets the id to 0 so that the next show can start it
    // again.
    if (!_timer)
        _timer = startTimer(16);
}

void ButtonProgressIndicator::hideEvent(QHideEvent *) {
    if (_timer)
        killTimer(_timer);
    _timer = 0;
}
