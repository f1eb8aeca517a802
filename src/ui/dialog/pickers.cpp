#include "ui/dialog/pickers.h"

#include "ui/widgets/focus_frame.h"
#include "ui/widgets/fill_background.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QIcon>
#include <QTransform>
#include <QVBoxLayout>

#include "res/image_names.h"
#include "res/theme.h"
#include "ui/widgets/app_shell.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/widgets/address_list.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/icon_store.h"
#include "ui/widgets/provider_widget.h"
#include "ui/widgets/round_check_box.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/view_state_widget.h"
#include "ui/widgets/wheel_picker.h"
#include "view_model/base/area_tree_model.h"

namespace {
// A scroll area that shows the white of the box it lies in, with a slim scroll bar.
void plainScrollArea(QScrollArea *area, QWidget *list) {
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(area); // the rows
    area->setStyleSheet(
        QStringLiteral("QScrollArea{background:transparent;}"
                       "QScrollBar:vertical{background:transparent;width:6px;margin:2px;}"
                       "QScrollBar::handle:vertical{background:" QSS_SCROLLBAR ";border-radius:2px;min-height:24px;}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
                       "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}"));
    area->setWidget(list);
    area->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
}

const QColor kRowLine = Colours::argb(Colours::kRowLine);
const QColor kPressed = Colours::argb(Colours::kPressed);
const QColor kStrip = Colours::argb(Colours::kBackground);
constexpr int kRowHeight = 44;

// The name a reader hears for a row built from a control: its own name, else its first text.
QString textOf(QWidget *content) {
    if (!content)
        return {};
    if (!content->accessibleName().isEmpty())
        return content->accessibleName();
    if (auto *label = qobject_cast<QLabel *>(content))
        return label->text();
    if (auto *label = content->findChild<QLabel *>())
        return label->text();
    return {};
}
} // namespace

// ---- Action sheet --------------------------------------------------------------------------------

ActionSheetRow::ActionSheetRow(const QString &text, QWidget *content, bool withLine, QWidget *parent)
    : QAbstractButton(parent), _content(content), _withLine(withLine) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kRowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    if (content) {
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(8, 0, 8, 0);
        content->setParent(this);
        // Presses go to the row, wherever they land.
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        for (QWidget *c : content->findChildren<QWidget *>())
            c->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(content, 0, Qt::AlignCenter);
        setText(textOf(content));
    } else {
        setText(text);
    }
}

void ActionSheetRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown() || focusframe::shows(this) || underMouse()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        p.fillPath(path, isDown() ? kPressed
                                  : (focusframe::shows(this) ? QColor::fromRgba(Colours::kFocusTint)
                                                : Colours::argb(Colours::kSelectedRow)));
    }
    if (_withLine)
        p.fillRect(QRectF(0, height() - 0.5, width(), 0.5), kRowLine);
    if (!_content) {
        QFont f = font();
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(property("cancelRow").toBool() ? Colours::argb(Colours::kTextHint) : QColor(Qt::black));
        p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignCenter,
                   QFontMetrics(f).elidedText(text(), Qt::ElideRight, width() - 16));
    }
}

void ActionSheetRow::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        click();
        return;
    }
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        // The sheet moves the focus (the scroll area between them would take the keys).
        for (QWidget *p = parentWidget(); p; p = p->parentWidget())
            if (auto *sheet = qobject_cast<ActionSheet *>(p)) {
                sheet->moveFocus(e->key() == Qt::Key_Down ? 1 : -1);
                e->accept();
                return;
            }
    }
    QAbstractButton::keyPressEvent(e);
}

ActionSheet::ActionSheet(const QList<ActionSheetRow *> &rows, QWidget *parent) : ModalOverlay(parent), _rows(rows) {
    _box = new DecoratedBox(getCardBoxDecoration(Qt::white, 5), this);
    _box->setObjectName(QStringLiteral("actionSheetBox"));
    auto *col = new QVBoxLayout(_box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _scroll = new QScrollArea(_box);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("actionSheetRows"));
    list->setStyleSheet(QStringLiteral("#actionSheetRows{background:transparent;}"));
    auto *rowsCol = new QVBoxLayout(list);
    rowsCol->setContentsMargins(0, 0, 0, 0);
    rowsCol->setSpacing(0);
    for (int i = 0; i < _rows.size(); ++i) {
        ActionSheetRow *row = _rows.at(i);
        row->setParent(list);
        rowsCol->addWidget(row);
        connect(row, &QAbstractButton::clicked, this, [this, i] {
            if (auto *stack = PageStack::of(this))
                if (auto *r = stack->routeOf(this))
                    stack->removeRoute(r, i);
        });
    }
    rowsCol->addStretch(1);
    plainScrollArea(_scroll, list);
    col->addWidget(_scroll, 1);
    auto *strip = new QWidget(_box);
    strip->setFixedHeight(12);
    fillBackground(strip, kStrip);
    col->addWidget(strip);
    _cancel = new ActionSheetRow(QStringLiteral("取消"), nullptr, false, _box);
    _cancel->setProperty("cancelRow", true);
    connect(_cancel, &QAbstractButton::clicked, this, [this] { dismiss(); });
    col->addWidget(_cancel);
    // Opening puts the focus on the first row.
    setFocusProxy(_rows.isEmpty() ? _cancel : _rows.first());
}

QRect ActionSheet::contentRect() const { return _box->geometry(); }

void ActionSheet::layoutBox() {
    const int w = std::min(400, std::max(160, width() - 32));
    const int wanted = int(_rows.size()) * kRowHeight + 12 + kRowHeight;
    const int h = std::min({280, wanted, std::max(12 + 2 * kRowHeight, height() - 32)});
    _box->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void ActionSheet::setProgress(double p) {
    ModalOverlay::setProgress(p);
    fadeCard(_box, p);
}

void ActionSheet::resizeEvent(QResizeEvent *) { layoutBox(); }

void ActionSheet::paintEvent(QPaintEvent *e) {
    ModalOverlay::paintEvent(e);
    paintCardShadow(_box->geometry(), 5);
}

void ActionSheet::moveFocus(int delta) {
    QList<ActionSheetRow *> order = _rows;
    order << _cancel;
    const auto at = order.indexOf(qobject_cast<ActionSheetRow *>(QApplication::focusWidget()));
    const int n = int(order.size());
    const int next = at < 0 ? 0 : int((at + (delta > 0 ? 1 : n - 1)) % n);
    order.at(next)->setFocus(Qt::TabFocusReason);
    if (next < _rows.size())
        _scroll->ensureWidgetVisible(order.at(next), 0, 0);
}

void ActionSheet::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        moveFocus(e->key() == Qt::Key_Down ? 1 : -1);
        e->accept();
        return;
    }
    ModalOverlay::keyPressEvent(e);
}

QCoro::Task<std::optional<int>> showCupertinoActionSheets(QWidget *opener, QStringList items, QList<QWidget *> children,
                                                          QString name) {
    QList<ActionSheetRow *> rows;
    if (!children.isEmpty()) {
        for (QWidget *c : children)
            rows << new ActionSheetRow(QString(), c, true);
    } else {
        for (const QString &t : items)
            rows << new ActionSheetRow(t, nullptr, true);
    }
    PageStack *stack = AppShell::stackFor(opener);
    Q_ASSERT(stack);
    auto *sheet = new ActionSheet(rows);
    sheet->setAccessibleName(name);
    Route *route = stack->pushOverlay(sheet);
    const std::optional<int> index = co_await awaitRoute<int>(route, opener);
    if (!index || !children.isEmpty() || *index < 0 || *index >= items.size())
        co_return index;
    // Equal texts hand over the index of the first of them.
    co_return int(items.indexOf(items.at(*index)));
}

QCoro::Task<void> showPaymentModelPicker(QWidget *opener, std::function<void(PaymentModeEnum)> onSelected) {
    QStringList texts;
    for (const PaymentModeRow &row : kPaymentModeTable)
        texts << getPaymentModeEnumDesc(row.value);
    const std::optional<int> index = co_await showCupertinoActionSheets(opener, texts);
    if (index && *index >= 0 && *index < int(kPaymentModeTable.size()) && onSelected)
        onSelected(kPaymentModeTable.at(std::size_t(*index)).value);
}

// ---- Multiple choice -----------------------------------------------------------------------------

QWidget *pickers::buildMultipleChoiceBody(const QStringList &labels, std::function<void(int, bool)> onTick) {
    auto *body = new QWidget;
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(20, 20, 20, 20);
    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("multipleChoiceList"));
    auto *list = new QWidget;
    auto *col = new QVBoxLayout(list);
    col->setContentsMargins(0, 0, 0, 12);
    col->setSpacing(0);
    auto tick = std::make_shared<std::function<void(int, bool)>>(std::move(onTick));
    for (int i = 0; i < labels.size(); ++i) {
        auto *rowBox = new QWidget(list);
        rowBox->setObjectName(QStringLiteral("choiceRow"));
        rowBox->setAttribute(Qt::WA_StyledBackground);
        rowBox->setStyleSheet(QStringLiteral("#choiceRow{border-bottom:1px solid " QSS_ROW_LINE ";}"));
        auto *rowLayout = new QHBoxLayout(rowBox);
        rowLayout->setContentsMargins(0, 0, 0, 1);
        auto *box = new RoundCheckBox(labels.at(i), [tick, i](bool ticked) {
            if (*tick)
                (*tick)(i, ticked);
        }, rowBox);
        box->setFixedHeight(kRowHeight - 1);
        box->setContentsMargins(16, 0, 16, 0);
        rowLayout->addWidget(box);
        col->addWidget(rowBox);
    }
    col->addStretch(1);
    plainScrollArea(scroll, list);
    outer->addWidget(scroll);
    return body;
}

// ---- Date picker ---------------------------------------------------------------------------------

namespace {
std::function<QDateTime()> g_clock;
} // namespace

void pickers::setClock(std::function<QDateTime()> clock) { g_clock = std::move(clock); }

QDateTime pickers::now() { return g_clock ? g_clock() : QDateTime::currentDateTime(); }

pickers::DateRange pickers::datePickerRange(const QDateTime &now, bool lessThanCurrentTime, int yearInterval) {
    DateRange r;
    r.first = QDate(now.date().year() - yearInterval, 1, 1);
    r.last = lessThanCurrentTime ? now.addSecs(10 * 60).date() : QDate(now.date().year() + yearInterval, 1, 1);
    return r;
}

QStringList pickers::twoDigitRows(int count) {
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return rows;
}

DatePickerContent::DatePickerContent(const QDateTime &now, const CupertinoDatePickerOptions &options, QWidget *parent)
    : QWidget(parent), _stored(now), _withTime(options.showDateAndTime) {
    auto *row = new QHBoxLayout(this);
    // The calendar needs every pixel of the 400 wide card beside two 50 wide wheels.
    row->setContentsMargins(4, 6, 4, 4);
    row->setSpacing(0);
    _calendar = new QCalendarWidget(this);
    _calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    _calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    _calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    _calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    // The month arrows in the application's own look.
    if (auto *prev = _calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth"))) {
        prev->setIcon(IconStore::painted(QStringLiteral("arrow left"), [] {
            return IconStore::pixmap(ImageNames::iconArrowRight, QSize(16, 16)).transformed(QTransform().scale(-1, 1));
        }));
        prev->setAccessibleName(QStringLiteral("上个月"));
    }
    if (auto *next = _calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth"))) {
        next->setIcon(IconStore::icon(ImageNames::iconArrowRight));
        next->setAccessibleName(QStringLiteral("下个月"));
    }
    _calendar->setGridVisible(false);
    _calendar->setAccessibleName(QStringLiteral("日期"));
    const pickers::DateRange range =
        pickers::datePickerRange(now, options.lessThanCurrentTime, options.yearInterval);
    _calendar->setDateRange(range.first, range.last);
    _calendar->setSelectedDate(now.date());
    QTextCharFormat weekend;
    weekend.setForeground(Colours::argb(Colours::kText));
    _calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    _calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    QPalette pal = _calendar->palette();
    pal.setColor(QPalette::Highlight, Colours::argb(Colours::kTheme));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    _calendar->setPalette(pal);
    _calendar->setStyleSheet(QStringLiteral(
        "#qt_calendar_navigationbar{background:white;border-bottom:1px solid " QSS_DIVIDER ";}"
        "#qt_calendar_navigationbar QToolButton{color:" QSS_TEXT ";font-size:13px;background:transparent;"
        "border:none;border-radius:4px;padding:2px 6px;}"
        "#qt_calendar_navigationbar QToolButton:hover{background:" QSS_HOVER ";}"
        "#qt_calendar_navigationbar QToolButton[keyboardFocus=true]:focus{background:" QSS_FOCUS_TINT ";}"
        "#qt_calendar_navigationbar QSpinBox{font-size:13px;}"
        "QCalendarWidget QAbstractItemView{font-size:12px;selection-background-color:" QSS_THEME ";"
        "selection-color:white;outline:0;}"
        "QCalendarWidget QAbstractItemView:disabled{color:" QSS_SCROLLBAR ";}"));
    // Choosing a day, by click or by keyboard, stores it at midnight.
    auto choose = [this](QDate d) { _stored = QDateTime(d, QTime(0, 0)); };
    connect(_calendar, &QCalendarWidget::clicked, this, choose);
    connect(_calendar, &QCalendarWidget::selectionChanged, this, [this, choose] { choose(_calendar->selectedDate()); });
    connect(_calendar, &QCalendarWidget::activated, this, [this, choose](QDate d) {
        choose(d);
        emit dayActivated();
    });
    row->addWidget(_calendar, 1);
    if (_withTime) {
        auto makeWheel = [this](int count, const QString &name) {
            auto *w = new WheelPicker(this);
            w->setFixedWidth(50);
            w->setRowHeight(40);
            w->setTextPixelSize(13);
            w->setItems(pickers::twoDigitRows(count));
            w->setAccessibleName(name);
            return w;
        };
        _hour = makeWheel(24, QStringLiteral("时"));
        _hour->setBandRounding(true, false);
        _minute = makeWheel(60, QStringLiteral("分"));
        _minute->setBandRounding(false, true);
        auto *colon = new QLabel(QStringLiteral(":"), this);
        colon->setAlignment(Qt::AlignCenter);
        colon->setFixedWidth(10);
        colon->setStyleSheet(Qss::text(QSS_TEXT, Dimens::font_sp13));
        row->addWidget(_hour);
        row->addWidget(colon);
        row->addWidget(_minute);
    }
}

void DatePickerContent::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // The days take the keyboard at once: arrows move, Enter chooses, Escape cancels.
    if (!_focused) {
        _focused = true;
        if (auto *days = _calendar->findChild<QAbstractItemView *>())
            days->setFocus(Qt::OtherFocusReason);
    }
}

QDateTime DatePickerContent::result() const {
    if (!_withTime)
        return _stored;
    return QDateTime(_stored.date(), QTime(_hour->targetIndex(), _minute->targetIndex(), 0));
}

QCoro::Task<std::optional<QDateTime>> showCupertinoDatePicker(QWidget *opener, CupertinoDatePickerOptions options) {
    auto *content = new DatePickerContent(pickers::now(), options);
    QPointer<DatePickerContent> guard(content);
    QObject::connect(content, &DatePickerContent::dayActivated, content, [guard] {
        if (guard)
            DialogHelper::close(guard, guard->result());
    });
    co_return co_await showCenterDialog<QDateTime>(content, opener, [guard] {
        if (guard)
            DialogHelper::close(guard, guard->result());
    });
}

// ---- Area wheels ---------------------------------------------------------------------------------

namespace {
// The white box of the area dialog: 280 high, 4 of space at its top.
QWidget *areaBox(QWidget *inner) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("addressSelectorBox"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 4, 0, 0);
    col->setSpacing(0);
    inner->setFixedHeight(276);
    col->addWidget(inner, 0, Qt::AlignTop);
    col->addStretch(1);
    return box;
}

QCoro::Task<std::optional<QList<AddressInfo>>> runAddressDialog(QWidget *opener, QWidget *box,
                                                                std::shared_ptr<AddressSelectorController> controller,
                                                                QString name = {}) {
    auto chosen = std::make_shared<QList<AddressInfo>>();
    QPointer<QWidget> guard(box);
    CenterDialogOptions o;
    o.title = name;
    const std::optional<bool> confirmed = co_await showCenterDialog<bool>(
        box, opener,
        [guard, controller, chosen] {
            if (!guard)
                return;
            *chosen = controller->selectedAddress();
            // With fewer than two levels there is nothing to hand over.
            DialogHelper::close(guard, chosen->size() >= 2 ? QVariant(true) : QVariant());
        },
        o);
    if (!confirmed || chosen->size() < 2)
        co_return std::nullopt;
    co_return *chosen;
}
} // namespace

QCoro::Task<std::optional<QList<AddressInfo>>> showAddressSelected(QWidget *opener, const QList<AddressInfo> &tree,
                                                                   const QString &name) {
    auto controller = std::make_shared<AddressSelectorController>();
    auto *wheels = new AddressListWidget(tree, controller.get());
    return runAddressDialog(opener, areaBox(wheels), controller, name);
}

QCoro::Task<std::optional<QList<AddressInfo>>> showAddressSelected(QWidget *opener) {
    auto controller = std::make_shared<AddressSelectorController>();
    auto *provider = new ProviderWidget<AreaTreeModel>(
        new AreaTreeModel(false),
        [controller](ProviderWidget<AreaTreeModel> *, AreaTreeModel *model, QWidget *) -> QWidget * {
            if (model->isBusy())
                return new ViewStateBusyWidget;
            if (model->isError()) {
                QPointer<AreaTreeModel> m(model);
                return new ViewStateErrorWidget(model->viewStateError(), [m] {
                    if (m)
                        (void)m->load();
                });
            }
            // idle, or empty: the wheels, empty when the platform has no regions
            return new AddressListWidget(model->provinces(), controller.get());
        },
        [](AreaTreeModel *model) { (void)model->load(); });
    provider->setObjectName(QStringLiteral("addressSelectorProvider"));
    return runAddressDialog(opener, areaBox(provider), controller);
}
