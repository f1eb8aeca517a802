#include "ui/pages/case/dialog/apply_case_dialog.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/widgets/no_state_round_check_box.h"
#include "ui/widgets/scroll_column.h"
#include "view_model/base/my_toast.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Shown at the top of the dialog, and its name for a screen reader.
const QString kTitle = QStringLiteral("案件申领");
} // namespace

ApplyCaseDialogWidget::ApplyCaseDialogWidget(QStringList areas, QWidget *parent)
    : QWidget(parent), _areas(std::move(areas)) {
    setObjectName(QStringLiteral("applyCaseDialog"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 22, 20, 5);
    col->setSpacing(0);
    auto *title = new QLabel(kTitle, this);
    title->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp20));
    col->addWidget(title);
    col->addSpacing(8);
    auto *hint = new QLabel(QStringLiteral("确认申请代理该案件？\n申请后可在\"我的\"-\"案件申领记录\"中查看"), this);
    hint->setStyleSheet(Qss::text(QSS_LABEL_GREY, Dimens::font_sp13));
    col->addWidget(hint);
    col->addSpacing(12);
    auto *pick = new QLabel(QStringLiteral("请选择您意向接单的区域"), this);
    pick->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp13));
    col->addWidget(pick);
    col->addSpacing(12);
    _all = new NoStateRoundCheckBox([this](bool) {
        const bool all = allChosen();
        _choice.clear();
        if (!all)
            for (const QString &a : _areas)
                if (!_choice.contains(a))
                    _choice << a;
        refresh();
    }, false, QStringLiteral("全部"), {}, this);
    col->addWidget(_all, 0, Qt::AlignLeft);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scrollsControls(scroll);
    auto *list = new QWidget;
    auto *listCol = new QVBoxLayout(list);
    listCol->setContentsMargins(0, 0, 0, 0);
    listCol->setSpacing(4);
    for (const QString &area : _areas) {
        auto *box = new NoStateRoundCheckBox([this, area](bool) {
            if (_choice.contains(area))
                _choice.removeAll(area);
            else
                _choice << area;
            refresh();
        }, false, area, QMargins(0, 4, 0, 0), list);
        listCol->addWidget(box, 0, Qt::AlignLeft);
        _boxes << box;
    }
    listCol->addStretch(1);
    scroll->setWidget(list);
    scroll->setMaximumHeight(180);
    scroll->setFixedHeight(std::min(180, list->sizeHint().height()));
    col->addWidget(scroll);
    col->addStretch(1);
    refresh();
}

void ApplyCaseDialogWidget::refresh() {
    _all->setValue(allChosen());
    for (int i = 0; i < _boxes.size(); ++i)
        _boxes[i]->setValue(_choice.contains(_areas[i]));
}

void ApplyCaseDialogWidget::confirm() {
    if (_choice.isEmpty()) {
        MyToast::showInfo(QStringLiteral("请选择意向接单的区域"));
        return;
    }
    DialogHelper::close(this, allChosen() ? QStringList{QStringLiteral("全部")} : _choice);
}

QCoro::Task<std::optional<QStringList>> showApplyCaseDialog(QWidget *opener, QStringList areas) {
    const int listHeight = std::min(180, int(areas.size()) * 32);
    auto *content = new ApplyCaseDialogWidget(std::move(areas));
    QPointer<ApplyCaseDialogWidget> c(content);
    CenterDialogOptions o;
    o.width = 400;
    o.title = kTitle;
    o.height = 22 + 28 + 8 + 40 + 12 + 20 + 12 + 28 + listHeight + 16 + 52 + 14;
    co_return co_await showCenterDialog<QStringList>(content, opener, [c] {
        if (c)
            c->confirm();
    }, o);
}
