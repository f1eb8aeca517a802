#include "ui/pages/case/dialog/installment_method_dialog.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"

#include <QHBoxLayout>
#include <QListWidget>

namespace {
QListWidget *column(QWidget *parent) {
    auto *l = new QListWidget(parent);
    l->setFrameShape(QFrame::NoFrame);
    l->setUniformItemSizes(true);
    l->setStyleSheet(
        QStringLiteral("QListWidget{font-size:13px;color:" QSS_TEXT_BLACK ";background:white;outline:none;}"
                       "QListWidget::item{height:40px;}"
                       "QListWidget::item:selected{background:" QSS_DIVIDER ";color:" QSS_TEXT_BLACK ";}"));
    return l;
}
} // namespace

InstallmentMethodWidget::InstallmentMethodWidget(QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _modes = column(this);
    _modes->setAccessibleName(QStringLiteral("还款方式"));
    for (const QString &t : {QStringLiteral("一次性还款"), QStringLiteral("分期还款")}) {
        auto *item = new QListWidgetItem(t, _modes);
        item->setTextAlignment(Qt::AlignCenter);
    }
    _modes->setCurrentRow(0);
    _counts = column(this);
    _counts->setAccessibleName(QStringLiteral("期数"));
    row->addWidget(_modes, 1);
    row->addWidget(_counts, 1);
    // Selection, not the current row: a list that takes the focus makes its first row current
    // without the user choosing it.
    connect(_modes, &QListWidget::itemSelectionChanged, this, [this] {
        const auto picked = _modes->selectedItems();
        if (!picked.isEmpty())
            setInstalments(_modes->row(picked.first()) == 1);
    });
    connect(_counts, &QListWidget::itemSelectionChanged, this, [this] {
        const auto picked = _counts->selectedItems();
        if (!picked.isEmpty())
            _highlight = _counts->row(picked.first());
    });
    fillCounts();
}

void InstallmentMethodWidget::fillCounts() {
    const QSignalBlocker block(_counts);
    _counts->clear();
    const int first = _instalments ? 2 : 1;
    const int last = _instalments ? 100 : 1;
    for (int n = first; n <= last; ++n) {
        auto *item = new QListWidgetItem(QStringLiteral("%1期").arg(n), _counts);
        item->setTextAlignment(Qt::AlignCenter);
    }
    // The highlight keeps its index when the new list has it.
    if (_highlight && *_highlight >= _counts->count())
        _highlight.reset();
    if (_highlight)
        _counts->setCurrentRow(*_highlight);
}

void InstallmentMethodWidget::setInstalments(bool on) {
    if (on == _instalments)
        return;
    _instalments = on;
    if (_modes->currentRow() != (on ? 1 : 0))
        _modes->setCurrentRow(on ? 1 : 0);
    fillCounts();
}

std::optional<int> InstallmentMethodWidget::recorded() const {
    if (!_highlight)
        return std::nullopt;
    return _instalments ? *_highlight + 2 : 1;
}

void InstallmentMethodWidget::confirm() {
    const auto count = recorded();
    DialogHelper::close(this, count ? QVariant(*count) : QVariant());
}

QCoro::Task<std::optional<int>> showInstallmentMethodPicker(QWidget *opener) {
    auto *content = new InstallmentMethodWidget;
    QPointer<InstallmentMethodWidget> c(content);
    CenterDialogOptions o;
    o.width = 400;
    o.height = 300;
    co_return co_await showCenterDialog<int>(content, opener, [c] {
        if (c)
            c->confirm();
    }, o);
}
