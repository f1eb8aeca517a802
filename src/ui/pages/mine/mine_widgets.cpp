/*
 * Builds the rows, icons and step bar of the personal centre's pages from plain Qt widgets, and
 * caps the length of text fields. The builders return new widgets owned by the parent passed in,
 * or by the caller until a layout or parent takes them. Pictures come from the bundled resources,
 * which svgIcon() makes available before it loads one, so callers need no set-up of their own.
 */
#include "ui/pages/mine/mine_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSvgWidget>
#include <QTextCursor>
#include <algorithm>

#include "res/theme.h"
#include "ui/widgets/my_step.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/ui_resources.h"

namespace minewidgets {

void initResources() { initUiResources(); }

QWidget *svgIcon(const QString &path, int width, int height, QWidget *parent) {
    initResources();
    auto *icon = new QSvgWidget(path, parent);
    icon->setFixedSize(width, height);
    // Lets a click on the icon reach the widget beneath, so the arrow of a row is part of the
    // row's click area.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    return icon;
}

QWidget *arrowRow(const QString &text, std::function<void()> onTap, QWidget *parent) {
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(16, 0, 12, 0);
    auto *label = new QLabel(text, body);
    label->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp13));
    label->setMinimumWidth(0);
    row->addWidget(label, 1);
    row->addWidget(svgIcon(QStringLiteral(":/images/icon_arrow_right.svg"), 14, 14, body));
    auto *ripple = new RippleWidget(body, std::move(onTap), QColor(), 0, parent);
    ripple->setMinimumHeight(48);
    ripple->setAccessibleName(text);
    ripple->setObjectName(QStringLiteral("row:") + text);
    return ripple;
}

QWidget *qualificationSteps(bool secondActive, bool thirdActive, const QString &secondTitle, QWidget *parent) {
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("qualificationSteps"));
    bar->setStyleSheet(QStringLiteral("#qualificationSteps{background:white;}"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(0);
    // The first step is active whatever the caller passes; only the other two follow the caller's
    // flags.
    row->addWidget(new MyStep(1, QStringLiteral("上传身份证"), std::nullopt, StepType::horizontal, true, false, true), 1);
    row->addWidget(new MyStep(2, secondTitle, std::nullopt, StepType::horizontal, false, false, secondActive), 1);
    row->addWidget(new MyStep(3, QStringLiteral("完成"), std::nullopt, StepType::horizontal, false, true, thirdActive), 1);
    bar->setAccessibleName(QStringLiteral("上传身份证，") + secondTitle + QStringLiteral("，完成"));
    return bar;
}

void limitText(QPlainTextEdit *field, int maxLength, QLabel *counter) {
    const auto apply = [field, maxLength, counter] {
        QString t = field->toPlainText();
        if (t.size() > maxLength) {
            // setPlainText() would emit textChanged and run this again, so the field's signals are
            // held back while the text is cut.
            const QSignalBlocker b(field);
            // Read before the text is replaced, which moves the caret to the start. With a limit
            // of 5, "abcdefg" and the caret at 7 become "abcde" and the caret at 5.
            const int caret = std::min(int(field->textCursor().position()), maxLength);
            field->setPlainText(t.left(maxLength));
            QTextCursor c = field->textCursor();
            c.setPosition(caret);
            field->setTextCursor(c);
            t = field->toPlainText();
        }
        if (counter)
            counter->setText(QStringLiteral("%1/%2").arg(t.size()).arg(maxLength));
    };
    // With the field as context the connection ends with it; the counter is held as a plain
    // pointer, so it must last as long as the field can change.
    QObject::connect(field, &QPlainTextEdit::textChanged, field, apply);
    // Run once now, so text already in the field is cut and the counter is filled before the first
    // edit.
    apply();
}

} // namespace minewidgets
