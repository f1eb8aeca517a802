#include "ui/widgets/common_search_view.h"
#include "ui/widgets/fill_background.h"

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScroller>
#include <QVBoxLayout>

#include "res/image_names.h"
#include "res/theme.h"
#include "ui/widgets/app_shell.h"
#include "ui/widgets/icon_store.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/ui_resources.h"

CommonSearchView::CommonSearchView(const QString &hint, std::function<void(const QString &)> onSubmitted, QWidget *parent)
    : QWidget(parent) {
    initUiResources();
    fillBackground(this, Qt::white);
    // What a search box holds narrows a list: no input that closing a window would lose.
    setProperty("searchField", true);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(14, 8, 14, 8);
    _field = new QLineEdit(this);
    _field->setPlaceholderText(hint);
    _field->setAccessibleName(hint);
    _field->setFixedHeight(34);
    // The search icon at its own 24 by 24 before the text (a line edit's actions are drawn at the
    // style's small icon size); a click on it still reaches the field.
    auto *icon = new QLabel(_field);
    icon->setObjectName(QStringLiteral("searchIcon"));
    icon->setPixmap(IconStore::pixmap(ImageNames::iconSearch, QSize(24, 24), devicePixelRatioF()));
    icon->setFixedSize(24, 24);
    icon->move(10, 5);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    _field->setStyleSheet(QStringLiteral("QLineEdit{background:" QSS_SEARCH_BACKGROUND
                                         ";border:1px solid transparent;border-radius:17px;"
                                         "padding:0 12px 0 36px;font-size:13px;}"
                                         "QLineEdit:focus{border:1px solid " QSS_THEME ";}"));
    l->addWidget(_field);
    connect(_field, &QLineEdit::returnPressed, this, [this, onSubmitted] {
        if (onSubmitted)
            onSubmitted(_field->text());
    });
}

MyScrollView::MyScrollView(const QList<QWidget *> &children, QMargins padding, QWidget *bottom, QWidget *parent)
    : QWidget(parent) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _area = new QScrollArea(this);
    _area->setWidgetResizable(true);
    _area->setFrameShape(QFrame::NoFrame);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(_area);
    auto *content = new QWidget;
    auto *cl = new QVBoxLayout(content);
    cl->setContentsMargins(padding);
    cl->setSpacing(0);
    for (QWidget *c : children)
        cl->addWidget(c);
    cl->addStretch(1);
    _area->setWidget(content);
    // Forms are dragged with the mouse too; wheel and keyboard scroll as usual.
    QScroller::grabGesture(_area->viewport(), QScroller::LeftMouseButtonGesture);
    col->addWidget(_area, 1);
    if (bottom)
        col->addWidget(bottom);
}

MyExpansionTile::MyExpansionTile(QWidget *title, const QList<QWidget *> &children, bool initiallyExpanded,
                                 QMargins tilePadding, QMargins childrenPadding,
                                 std::function<void(bool)> onExpansionChanged, QWidget *parent)
    : QWidget(parent), _expanded(initiallyExpanded), _onChanged(std::move(onExpansionChanged)) {
    initUiResources();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *headContent = new QWidget;
    auto *hl = new QHBoxLayout(headContent);
    hl->setContentsMargins(tilePadding);
    hl->setSpacing(4);
    _arrow = new QLabel(headContent);
    hl->addWidget(_arrow);
    hl->addWidget(title, 1);
    auto *ripple = new RippleWidget(headContent, [this] { toggle(); }, Qt::white);
    // The header is what takes the keyboard: it carries the title's name (a title drawn by a widget of its own,
    // such as a text that shrinks to fit, names itself).
    if (auto *label = qobject_cast<QLabel *>(title))
        ripple->setAccessibleName(label->text());
    else
        ripple->setAccessibleName(title->accessibleName());
    _header = ripple;
    col->addWidget(_header);
    _body = new QWidget(this);
    fillBackground(_body, Qt::white);
    auto *bl = new QVBoxLayout(_body);
    bl->setContentsMargins(childrenPadding);
    bl->setSpacing(0);
    for (QWidget *c : children)
        bl->addWidget(c);
    col->addWidget(_body);
    apply();
}

void MyExpansionTile::toggle() {
    _expanded = !_expanded; // recorded first, so the arrow has turned when the listener hears of it
    apply();
    if (_onChanged)
        _onChanged(_expanded);
}

void MyExpansionTile::apply() {
    _arrow->setPixmap(IconStore::tinted(_expanded ? ImageNames::iconArrowDown : ImageNames::iconArrowRight,
                                        QColor::fromRgba(Colours::kExpansionArrow), QSize(16, 16))
                          .pixmap(16, 16));
    _arrow->setProperty("expanded", _expanded);
    _body->setVisible(_expanded);
    _header->setAccessibleDescription(_expanded ? QStringLiteral("已展开") : QStringLiteral("已收起"));
}
