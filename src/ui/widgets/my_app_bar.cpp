/*
 * Builds two kinds of title from child widgets and layouts: a 48 pixel bar with a back button, and
 * a 70 pixel heading with a half-round marker. The bar paints only its background itself. A tap on
 * the back button first closes the keyboard and then asks the page stack to pop the page the bar
 * stands in, so the bar needs no callback from its page.
 */
#include "ui/widgets/my_app_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "res/image_names.h"
#include "res/theme.h"
#include "ui/widgets/app_shell.h"
#include "ui/widgets/icon_store.h"
#include "ui/widgets/keyboard_util.h"
#include "ui/widgets/my_step.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/ui_resources.h"

// An invalid colour falls back to white, so a caller may pass QColor() for the default.
MyAppBar::MyAppBar(const QString &title, QColor backgroundColor, QWidget *parent)
    : QWidget(parent), _bg(backgroundColor.isValid() ? backgroundColor : QColor(Qt::white)) {
    initUiResources();
    setFixedHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 16, 0);
    row->setSpacing(0);
    auto *backContent = new QWidget;
    auto *bl = new QHBoxLayout(backContent);
    bl->setContentsMargins(4, 6, 8, 6);
    bl->setSpacing(2);
    auto *icon = new QLabel(backContent);
    icon->setPixmap(IconStore::icon(ImageNames::iconBack).pixmap(20, 20));
    auto *text = new QLabel(QStringLiteral("返回"), backContent);
    text->setStyleSheet(Qss::text(QSS_THEME, Dimens::font_sp15));
    bl->addWidget(icon);
    bl->addWidget(text);
    _back = new RippleWidget(backContent, {}, QColor(), 4, this);
    _back->setHoverColor(Colours::argb(Colours::kHover));
    _back->setAccessibleName(QStringLiteral("返回"));
    _back->setOnTap([this] {
        // The keyboard focus goes first; a page that refuses to close stays open.
        KeyboardUtil::closeKeyboard(this);
        PageStack::maybePopFrom(this);
    });
    row->addWidget(_back);
    row->addSpacing(20);
    auto *t = new QLabel(title, this);
    t->setObjectName(QStringLiteral("appBarTitle"));
    t->setStyleSheet(QStringLiteral("color:" QSS_TEXT_BLACK ";font-size:17px;font-weight:bold;"));
    // The stretch gives the title all the width that is left, which keeps the back button at the
    // left edge.
    row->addWidget(t, 1);
}

void MyAppBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), _bg);
}

AppBarTitle::AppBarTitle(const QString &title, QWidget *parent) : QWidget(parent) {
    setFixedHeight(70);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The stretch takes the spare height, so the title and its marker sit at the bottom of the 70
    // pixels.
    col->addStretch(1);
    auto *t = new QLabel(title, this);
    t->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp17));
    col->addWidget(t, 0, Qt::AlignHCenter);
    col->addSpacing(15);
    col->addWidget(new SemicircleWidget(Direction::top, Colours::argb(Colours::kTheme), 8, this), 0, Qt::AlignHCenter);
}
