#include "ui/pages/case/dialog/receive_order_info_settings_notify_dialog.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/mine/mine_routes.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/route_registry.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/base/company_select_model.h"
#include "view_model/mine/view_data/certification_status.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr QRgb kDoneGreen = Colours::kDone;

// Black at 54 % over the whole list area, behind the card.
class Veil : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), Colours::argb(Colours::kBarrier));
    }
};

MyButtonStyle rowButtonStyle(bool done) {
    MyButtonStyle s;
    s.fontSize = 12;
    s.width = 76;
    s.height = 28;
    s.radius = 22;
    s.padding = QMargins(0, 0, 0, 0);
    s.backgroundColor = done ? Colours::argb(kDoneGreen) : Colours::argb(Colours::kTheme);
    s.borderColor = s.backgroundColor;
    s.disabledBackgroundColor = Colours::argb(kDoneGreen);
    s.disabledTextColor = Qt::white;
    return s;
}
} // namespace

ReceiveOrderInfoSettingsNotify::ReceiveOrderInfoSettingsNotify(TabModel *tabModel, CompanySelectModel *companies,
                                                               QWidget *parent)
    : QWidget(parent), _model(new ReceiveOrderNotifyModel(tabModel, companies, this)), _companies(companies) {
    setObjectName(QStringLiteral("ReceiveOrderInfoSettingsNotify"));
    // The card stays centred and scrolls when the list area is lower than the card (the minimum window).
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(scroll);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *holder = new Veil;
    auto *holderCol = new QVBoxLayout(holder);
    holderCol->setContentsMargins(28, 12, 28, 12);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    _card = new DecoratedBox(getCardBoxDecoration(), holder);
    _card->setMaximumWidth(296);
    holderCol->addStretch(1);
    holderCol->addWidget(_card, 0, Qt::AlignHCenter);
    holderCol->addStretch(1);
    scroll->setWidget(holder);
    _card->setObjectName(QStringLiteral("receiveOrderCard"));
    auto *col = new QVBoxLayout(_card);
    col->setContentsMargins(20, 20, 20, 12);
    col->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("完善个人信息"), _card);
    title->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp20));
    title->setAlignment(Qt::AlignCenter);
    title->setAccessibleName(title->text());
    col->addWidget(title);
    col->addSpacing(4);
    _hint = new QLabel(QStringLiteral("请完善以下信息，以便于为您提供更好的服务和结算处置案件的佣金"), _card);
    _hint->setWordWrap(true);
    _hint->setStyleSheet(Qss::text(QSS_STATE_GREY, Dimens::font_sp13));
    _hint->setAlignment(Qt::AlignCenter);
    _hint->setAccessibleName(_hint->text());
    col->addWidget(_hint);
    col->addSpacing(15);
    const QString labels[3] = {QStringLiteral("服务区域"), QStringLiteral("资质认证"), QStringLiteral("绑定银行卡")};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            col->addSpacing(25);
        auto *row = new QHBoxLayout;
        auto *label = new QLabel(labels[i], _card);
        label->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp14));
        row->addWidget(label);
        row->addStretch(1);
        _buttons[i] = new MyButton(QString(), rowButtonStyle(false), {}, _card);
        row->addWidget(_buttons[i]);
        col->addLayout(row);
    }
    col->addSpacing(12);
    connect(_model, &ReceiveOrderNotifyModel::changed, this, &ReceiveOrderInfoSettingsNotify::rebuild);
    if (_companies)
        connect(_companies, &BaseModel::changed, this, &ReceiveOrderInfoSettingsNotify::rebuild);
    rebuild();
}

bool ReceiveOrderInfoSettingsNotify::isCovering() const { return _model->isShown(); }

void ReceiveOrderInfoSettingsNotify::rebuild() {
    const bool covering = _model->isShown();
    QPointer<ReceiveOrderInfoSettingsNotify> self(this);
    const auto row = [&](int i, bool done, const QString &doneText, const QString &missingText,
                         std::function<void()> action) {
        _buttons[i]->setText(done ? doneText : missingText);
        _buttons[i]->setAccessibleName(_buttons[i]->text());
        _buttons[i]->setStyleSpec(rowButtonStyle(done));
        _buttons[i]->setOnPressed(done ? std::function<void()>() : action);
    };
    row(0, _model->serviceAreaDone(), QStringLiteral("已完善"), QStringLiteral("去完善"), [self] {
        if (self)
            self->open(mineroutes::personInfo, {}, QStringLiteral("个人信息"), 2.6);
    });
    row(1, _model->qualificationDone(), QStringLiteral("已认证"), QStringLiteral("前往认证"), [self] {
        if (!self)
            return;
        certification::Step step = certification::Step::status;
        switch (self->_model->qualificationPage()) {
        case ReceiveOrderNotifyModel::QualificationPage::licence:
            step = certification::Step::licence;
            break;
        case ReceiveOrderNotifyModel::QualificationPage::idCard:
            step = certification::Step::idCard;
            break;
        case ReceiveOrderNotifyModel::QualificationPage::status:
            break;
        }
        self->open(mineroutes::qualification, int(step), QStringLiteral("资质认证"), 2.6);
    });
    row(2, _model->bankCardDone(), QStringLiteral("已绑定"), QStringLiteral("去绑定"), [self] {
        if (self)
            self->open(mineroutes::bankCard, {}, QStringLiteral("银行卡管理"), 2.2);
    });
    const bool was = isVisible();
    setVisible(covering);
    if (covering)
        raise();
    holdCovered(covering);
    if (was != covering)
        emit coveringChanged(covering);
}

void ReceiveOrderInfoSettingsNotify::holdCovered(bool covering) {
    // What lies beneath is out of reach while the notice shows, not only out of sight: its siblings are what it
    // covers, held as an overlay holds what it covers and given back as they were; one added while it shows is held
    // as it is polished.
    QWidget *area = parentWidget();
    if (!area || covering == _held)
        return; // a redraw that changes nothing leaves the area's widgets as their owners set them
    _held = covering;
    if (!_watchingArea) {
        _watchingArea = true;
        area->installEventFilter(this);
    }
    if (!covering) {
        _hold.release();
        return;
    }
    QList<QWidget *> siblings;
    for (QWidget *w : area->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != this && !w->isWindow())
            siblings << w;
    _hold.hold(siblings);
}

bool ReceiveOrderInfoSettingsNotify::eventFilter(QObject *o, QEvent *e) {
    if (o == parentWidget() && e->type() == QEvent::ChildPolished && _held)
        if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(e)->child()); w && w != this && !w->isWindow())
            _hold.add(w);
    return QWidget::eventFilter(o, e);
}

void ReceiveOrderInfoSettingsNotify::open(const QString &route, const QVariant &arguments, const QString &title,
                                          double widthFlex) {
    // The pages belong to the personal centre: opened by their routes.
    QWidget *page = routes::make({route, arguments}).page;
    QPointer<ReceiveOrderInfoSettingsNotify> self(this);
    (void)[](QPointer<ReceiveOrderInfoSettingsNotify> self, QWidget *page, QString title, double widthFlex)
        -> QCoro::Task<void> {
        (void)co_await DialogHelper::showRightWindow<QVariant>(page, self, title, widthFlex);
        if (self)
            co_await self->_model->load();
    }(self, page, title, widthFlex);
}

void ReceiveOrderInfoSettingsNotify::resizeEvent(QResizeEvent *) {
    const int cardWidth = std::clamp(width() - 56, 120, 296);
    _card->setFixedWidth(cardWidth);
    // The card is placed by its size hint, which knows nothing of the width the hint wraps at: the
    // hint asks for the height of all its lines at that width.
    const QMargins margins = _card->layout()->contentsMargins();
    _hint->setMinimumHeight(_hint->heightForWidth(cardWidth - margins.left() - margins.right()));
}

void ReceiveOrderInfoSettingsNotify::mousePressEvent(QMouseEvent *e) {
    // The veil takes the clicks meant for the lists beneath.
    e->accept();
}
