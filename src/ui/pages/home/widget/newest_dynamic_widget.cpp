#include "ui/pages/home/widget/newest_dynamic_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "res/theme.h"
#include "ui/widgets/auto_scroll_list.h"
#include "ui/widgets/decorated_box.h"
#include "view_model/home/widget/newest_dynamic_model.h"
#include "view_model/root/tab_model.h"

NewEstDynamicWidget::NewEstDynamicWidget(TabModel *tabModel, QWidget *parent)
    : QWidget(parent), _tabModel(tabModel), _model(new NewestDynamicModel(this)), _timer(new QTimer(this)) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    rebuild();
    _timer->setInterval(kReloadMs);
    connect(_timer, &QTimer::timeout, this, &NewEstDynamicWidget::tick);
    _timer->start();
    (void)load();
}

void NewEstDynamicWidget::tick() {
    // Only while the home tab is shown: another tab keeps the page alive but needs no fresh lines.
    if (_tabModel && _tabModel->index() == 0)
        (void)load();
}

QString NewEstDynamicWidget::lineText(const NewestDynamic &d) {
    return d.hintApplierName().toHtmlEscaped() +
           QStringLiteral("律师刚刚在平台结算佣金<span style=\"color:" QSS_WARNING "\">") +
           QString::number(d.applyAmount, 'f', 2) + QStringLiteral("</span>元");
}

const QList<NewestDynamic> &NewEstDynamicWidget::dynamics() const { return _model->list(); }

QCoro::Task<void> NewEstDynamicWidget::load() {
    QPointer<NewEstDynamicWidget> self(this);
    const bool replaced = co_await _model->load();
    if (!self || !replaced)
        co_return;
    self->rebuild();
    emit self->loaded();
}

void NewEstDynamicWidget::rebuild() {
    if (_card) {
        layout()->removeWidget(_card);
        _card->deleteLater();
        _card = nullptr;
        _ticker = nullptr;
    }
    if (_model->list().isEmpty()) {
        setFixedHeight(0);
        return;
    }
    _card = new QWidget(this);
    auto *outer = new QVBoxLayout(_card);
    outer->setContentsMargins(0, 20, 0, 0);
    auto *box = new DecoratedBox(getCardBoxDecoration(), _card);
    outer->addWidget(box);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(20, 15, 20, 15);
    row->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("<span style=\"color:" QSS_THEME "\">最新</span>动态"), box);
    title->setAccessibleName(QStringLiteral("最新动态"));
    title->setStyleSheet(QStringLiteral("color:" QSS_TEXT_BLACK ";font-size:20px;font-weight:bold;"));
    row->addWidget(title);
    row->addSpacing(20);
    auto *bar = new QWidget(box);
    bar->setFixedSize(2, 45);
    bar->setStyleSheet(QStringLiteral("background:" QSS_BORDER_LIGHT ";"));
    row->addWidget(bar);
    row->addSpacing(30);
    QList<QWidget *> lines;
    for (const NewestDynamic &d : _model->list()) {
        auto *line = new QLabel(lineText(d));
        line->setTextFormat(Qt::RichText);
        line->setStyleSheet(Qss::text(QSS_LABEL_GREY, Dimens::font_sp12));
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        lines.append(line);
    }
    _ticker = new AutoScrollListView(lines, 28, 1, box);
    _ticker->setAccessibleName(QStringLiteral("最新动态"));
    row->addWidget(_ticker, 1);
    layout()->addWidget(_card);
    setFixedHeight(_card->sizeHint().height());
}
