/*
 * Shows one mediation case and rebuilds its whole body from the model: a busy view, an error view
 * with retry, or a three-entry menu beside the chosen view. A menu click only stores the index and
 * asks for a rebuild, so the loaded detail and the index together decide what is on screen. The
 * action below either starts litigation or execution, or opens the update window. Both paths
 * resume after an await, when the page may already be gone.
 */
#include "ui/pages/case/mediate/mediate_info_page.h"

#include "ui/pages/case/widget/case_menu_button.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/file_preview_dialogs.h"
#include "ui/pages/case/dialog/case_update_dialog.h"
#include "ui/pages/case/litigation/case_status_process.h"
#include "ui/pages/case/litigation/litigation_info_detail_page.h"
#include "ui/pages/case/mediate/mediate_info_process_widget.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/text_cell.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/base/my_toast.h"
#include "util/string_utils.h"
#include "view_model/case/mediate/mediate_list_model.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <qcoro/qcorotimer.h>

namespace {
} // namespace


// The ids are read from _row, since row has been moved from by the time the body runs. The load
// callback copies them and so needs nothing of the page.
MediateCaseInfoPage::MediateCaseInfoPage(MediateInfo row, QWidget *parent) : QWidget(parent), _row(std::move(row)) {
    setObjectName(QStringLiteral("MediateCaseInfoPage"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new MyAppBar(QStringLiteral("案件详情"), Qt::white, this));
    _body = new ProviderWidget<MediateInfoModel>(
        new MediateInfoModel,
        [this](ProviderWidget<MediateInfoModel> *, MediateInfoModel *m, QWidget *current) { return build(m, current); },
        [caseId = _row.caseId, mediateId = _row.mediateId](MediateInfoModel *m) { (void)m->initData(caseId, mediateId); },
        this);
    col->addWidget(_body, 1);
}

// The member pointers are emptied first because they belong to the body being replaced. On the
// busy and error views they stay empty, so users of actionButton and contentView must expect null.
QWidget *MediateCaseInfoPage::build(MediateInfoModel *m, QWidget *current) {
    QPointer<MediateInfoModel> guard(m);
    _menuButtons.clear();
    _action = nullptr;
    _content = nullptr;
    // A busy view already on screen is handed back as it is, so repeated changes during a load
    // don't replace it.
    if (m->isBusy())
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    // A load that ended without a detail counts as an error too, which is what makes the
    // dereference of info below valid. The retry holds a guarded pointer, as the click can come
    // after the model is gone.
    if (m->isError() || !m->info()) {
        return new ViewStateErrorWidget(m->viewStateError(), [guard, caseId = _row.caseId, id = _row.mediateId] {
            if (guard)
                (void)guard->initData(caseId, id);
        });
    }
    const MediateInfoDetail &d = *m->info();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("mediateCaseBody"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(Qss::background(u"#mediateCaseBody", QSS_DIVIDER));
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto *menu = new DecoratedBox(getCardBoxDecoration(), page);
    menu->setFixedWidth(150);
    auto *menuCol = new QVBoxLayout(menu);
    menuCol->setContentsMargins(10, 12, 10, 12);
    menuCol->setSpacing(10);
    // The order must match the cases in _buildContentWidget: index 1 is the particulars, index 2
    // the history, and index 0 falls to the default.
    const QStringList entries{QStringLiteral("案件概述"), QStringLiteral("详细信息"), QStringLiteral("状态跟踪")};
    for (int i = 0; i < entries.size(); ++i) {
        auto *entry = new CaseMenuButton(entries[i], i == _menu, menu);
        connect(entry, &QPushButton::clicked, this, [this, i] {
            _menu = i;
            // The rebuild waits for the next pass of the event loop, because it replaces the page
            // holding this very button while its clicked signal is still being delivered.
            QTimer::singleShot(0, this, [this] { _body->rebuild(); });
        });
        _menuButtons << entry;
        menuCol->addWidget(entry);
    }
    menuCol->addStretch(1);
    row->addWidget(menu);
    auto *card = new DecoratedBox(getCardBoxDecoration(), page);
    auto *cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(0, 0, 0, 0);
    _content = _buildContentWidget(m);
    cardCol->addWidget(_content);
    row->addWidget(card, 1);
    col->addLayout(row, 1);
    // A completed case gets no action, so _action stays null here as well.
    if (!d.isComplete) {
        _action = _bottomActionButton(d);
        col->addWidget(_action);
    }
    return page;
}

QWidget *MediateCaseInfoPage::_buildContentWidget(MediateInfoModel *m) {
    const MediateInfoDetail &d = *m->info();
    switch (_menu) {
    case 1:
        return new LitigationInfoDetailPage(d.caseInfo); // the litigation case's particulars view
    case 2:
        // The view gets a pointer to the model's own list, not a copy, so the folded flags it
        // flips are still there after a menu change.
        return new MediateInfoProcessPage(&m->history());
    default:
        return _caseInfoCard(d);
    }
}

QWidget *MediateCaseInfoPage::_caseInfoCard(const MediateInfoDetail &d) {
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("mediateOverview"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(16, 8, 16, 8);
    col->setSpacing(0);
    const auto text = [&](const QString &title, const QString &value) {
        TextCellOptions o;
        o.content = value;
        col->addWidget(new TextCell(title, o, w));
    };
    const auto link = [&](const QString &title, std::function<void()> onTap) {
        // The link sits right after its label.
        auto *holder = new QWidget;
        auto *h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new LinkText(QStringLiteral("详情"), std::move(onTap), 13, holder));
        h->addStretch(1);
        TextCellOptions o;
        o.contentWidget = holder;
        col->addWidget(new TextCell(title, o, w));
    };
    text(QStringLiteral("案件编号："), StringUtils::getOverflow(d.caseNo));
    text(QStringLiteral("债权人："), d.creditorName.value_or(QString()));
    text(QStringLiteral("债务人："), d.debtorName.value_or(QString()));
    link(QStringLiteral("案件状态："), [this] { (void)openStatusTimeline(); });
    text(QStringLiteral("起诉金额："), mediatetext::decimal(d.sueAmount) + QStringLiteral("元"));
    // Copied out of the detail, because the click comes later, when a reload may have replaced the
    // record d refers to.
    const auto contract = d.contractFileId;
    link(QStringLiteral("调解协议："), [this, contract] {
        (void)showFileReviewDialog(this, contract, QStringLiteral("调解协议"), QStringLiteral("pdf"));
    });
    col->addStretch(1);
    return w;
}

QCoro::Task<void> MediateCaseInfoPage::openStatusTimeline() {
    // Without a detail or a case id the window opens with an empty id.
    const auto &info = model()->info();
    const QString caseId = info && info->caseId ? *info->caseId : QString();
    co_await DialogHelper::showRightWindow<QVariant>(new CaseStatusProcessPage(caseId), this, QStringLiteral("诉讼状态"));
}

AppBottomButton *MediateCaseInfoPage::_bottomActionButton(const MediateInfoDetail &d) {
    if (d.isLitigation) {
        const QString text = d.isExecution() ? QStringLiteral("启动执行") : QStringLiteral("启动诉讼");
        return new AppBottomButton(text, [this] { (void)act(); }, true);
    }
    // Both the stage and the review must allow a report: inProgress with a review of underReview
    // gives false, and so does a stage other than pending or inProgress, whatever the review says.
    const bool open = (d.mediateStage == MediateStatus::pending || d.mediateStage == MediateStatus::inProgress) &&
                      d.reviewStatus != CaseReviewStatus::underReview;
    return new AppBottomButton(QStringLiteral("更新案件状态"), [this] { (void)act(); }, open);
}

QCoro::Task<void> MediateCaseInfoPage::act() {
    QPointer<MediateCaseInfoPage> self(this);
    QPointer<MediateInfoModel> m(model());
    if (!m->info())
        co_return;
    if (m->info()->isLitigation) {
        const QString text = m->info()->isExecution() ? QStringLiteral("启动执行") : QStringLiteral("启动诉讼");
        // _action is read again after the await, since a rebuild in between may have put another
        // button, or none, in its place.
        if (_action)
            _action->setEnabledState(false); // one request per click
        const bool started = co_await m->startLitigationProcess(_row.caseId);
        if (!self)
            co_return;
        if (!started) {
            if (_action)
                _action->setEnabledState(true);
            co_return;
        }
        MyToast::showSuccess(text + QStringLiteral("成功"));
        // After success the button is not switched on again while the page waits half a second to
        // close with true. The timer is tied to the page, so it does nothing if the page is
        // destroyed earlier.
        QTimer::singleShot(500, this, [this] { DialogHelper::close(this, true); });
        co_return;
    }
    (void)co_await showMediateUpdateDialog(this, _row.mediateId);
    // The window's result is ignored, so the case is read again even when nothing was reported.
    if (self && m)
        (void)m->initData(_row.caseId, _row.mediateId, false);
}
