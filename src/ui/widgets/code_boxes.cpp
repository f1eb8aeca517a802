#include "ui/widgets/code_boxes.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

SmsInputTextField::SmsInputTextField(int length, SmsInputTextFieldType type, QWidget *parent)
    : QWidget(parent), _length(qMax(1, length)), _type(type), _input(new QLineEdit(this)) {
    // The real input: a field without size beside the boxes; it filters nothing, any character
    // counts as one box.
    _input->setFixedSize(0, 0);
    _input->setFrame(false);
    _input->setInputMethodHints(Qt::ImhDigitsOnly);
    _input->setMaxLength(_length);
    _input->setContextMenuPolicy(Qt::NoContextMenu);
    _input->setAccessibleName(QStringLiteral("验证码"));
    _input->installEventFilter(this);
    setFocusProxy(_input);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setAccessibleName(QStringLiteral("验证码"));
    _dotFont = font();
    _dotFont.setPixelSize(18);
    connect(_input, &QLineEdit::textChanged, this, &SmsInputTextField::onTextChanged);
    // The caret always stays at the end, so Backspace empties the boxes from the right.
    connect(_input, &QLineEdit::cursorPositionChanged, this, [this] {
        if (_input->cursorPosition() != _input->text().size() || _input->hasSelectedText()) {
            _input->deselect();
            _input->setCursorPosition(int(_input->text().size()));
        }
    });
    onTextChanged(QString());
}

QString SmsInputTextField::text() const { return _input->text(); }
void SmsInputTextField::setText(const QString &text) { _input->setText(text); }
void SmsInputTextField::clear() { _input->clear(); }

void SmsInputTextField::setBoxStyle(const SmsBoxStyle &style) {
    _style = style;
    updateGeometry();
    update();
}

void SmsInputTextField::setTextStyle(const QFont &font, const QColor &color) {
    _dotFont = font;
    _dotColor = color;
    update();
}

void SmsInputTextField::onTextChanged(const QString &text) {
    if (text.size() > _length) { // a longer text set from outside is cut; the cut runs this again
        _input->setText(text.left(_length));
        return;
    }
    _characters.clear();
    for (QChar c : text)
        _characters << QString(c);
    _input->setAccessibleDescription(QStringLiteral("已输入%1位，共%2位").arg(text.size()).arg(_length));
    if (_onChanged)
        _onChanged(text);
    emit changed(text);
    update();
}

QSize SmsInputTextField::sizeHint() const {
    return {_length * _style.width + (_length - 1) * _style.spacing + 2, _style.height + 2};
}

void SmsInputTextField::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int total = _length * _style.width + (_length - 1) * _style.spacing;
    const qreal left = (width() - total) / 2.0;
    const qreal top = (height() - _style.height) / 2.0;
    const bool focused = _input->hasFocus();
    p.setFont(_dotFont);
    for (int i = 0; i < _length; ++i) {
        const QRectF box(left + i * (_style.width + _style.spacing) + 0.5, top + 0.5, _style.width - 1,
                         _style.height - 1);
        const bool next = focused && i == qMin(int(_characters.size()), _length - 1);
        p.setPen(QPen(next ? _style.focusColor : _style.borderColor, _style.borderWidth));
        p.setBrush(_style.fillColor);
        p.drawRoundedRect(box, _style.radius, _style.radius);
        if (i < _characters.size()) {
            p.setPen(_dotColor);
            p.drawText(box, Qt::AlignCenter, _style.mask);
        }
    }
}

void SmsInputTextField::mousePressEvent(QMouseEvent *event) {
    _input->setFocus(Qt::MouseFocusReason);
    event->accept();
}

bool SmsInputTextField::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}
