/*
 * Shows one review record and lets the user withdraw it while it is under review. Each change of
 * the model runs rebuild(), which throws the old body away and makes a new one from the current
 * state: busy, error with a retry, or a scrolling column of cards. The review status picks the
 * title, picture and time of the first card as well as what follows the report: a cancel button, a
 * reason card or nothing. Cancelling runs as a coroutine behind a progress dialog and then loads
 * the record again, which leads back into rebuild().
 */
#include "ui/pages/case/review/case_review_detail_page.h"

#include "res/theme.h"
#include "ui/dialog/dialogs.h"
#include "ui/pages/case/review/review_material_view.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/elapsed_time_text.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/case/review/case_review_model.h"
#include "view_model/base/my_toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace {
struct StateLook {
    QString title;
    QString image;
    QString timePrefix;
};
// Keeps title, picture and time prefix of a state together so they cannot drift apart. A value
// outside the enumerators yields three empty strings.
StateLook lookOf(CaseReviewStatus status) {
    switch (status) {
    case CaseReviewStatus::underReview:
        return {QStringLiteral("审核中"), QStringLiteral(":/images/review/review_under.svg"), QStringLiteral("等待时间：")};
    case CaseReviewStatus::passed:
        return {QStringLiteral("审核通过"), QStringLiteral(":/images/review/review_passed.svg"), QStringLiteral("审核时间：")};
    case CaseReviewStatus::rejected:
        return {QStringLiteral("审核驳回"), QStringLiteral(":/images/review/review_rejected.svg"), QStringLiteral("审核时间：")};
    case CaseReviewStatus::cancelled:
        return {QStringLiteral("已取消"), QStringLiteral(":/images/review/review_cancelled.svg"), QStringLiteral("取消时间：")};
    }
    return {};
}
QLabel *label(const QString &text, const QString &style, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(style);
    l->setAccessibleName(text);
    l->setWordWrap(true);
    return l;
}
} // namespace

// The number is cast without a range check; one that matches no state gives an empty path.
QString CaseReviewDetailPage::stateImage(int reviewStatus) { return lookOf(CaseReviewStatus(reviewStatus)).image; }

CaseReviewDetailPage::CaseReviewDetailPage(QString id, CaseHandleType handleType, QWidget *parent)
    : QWidget(parent), _id(std::move(id)), _model(new CaseReviewModel(handleType, this)), _layout(new QVBoxLayout(this)) {
    _layout->setContentsMargins(0, 0, 0, 0);
    setStyleSheet(QStringLiteral("CaseReviewDetailPage{background:" QSS_BACKGROUND ";}"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    connect(_model, &BaseModel::changed, this, &CaseReviewDetailPage::rebuild);
    // Called once by hand so the page has a body before the model's first notification. The
    // connection is made before loading starts, so no change made by the load is missed.
    rebuild();
    _model->loadReviewInfo(_id, true);
}

// The model is a child of the page and is deleted later by the base class destructor; dispose()
// runs while the page's own members still exist.
CaseReviewDetailPage::~CaseReviewDetailPage() { _model->dispose(); }

void CaseReviewDetailPage::rebuild() {
    // Deletion is deferred because this can run from a callback of the old body itself, such as
    // the retry of the error view. Hiding it at once keeps old and new from showing together; its
    // layout entry takes no room while hidden and goes with the widget.
    if (_body) {
        _body->hide();
        _body->deleteLater();
    }
    // The old button lives until its deferred deletion, so the QPointer would not be null yet and
    // cancelButton() would hand out a dying widget.
    _cancel = nullptr;
    if (_model->isBusy()) {
        _body = new ViewStateBusyWidget(this);
    } else if (_model->isError()) {
        _body = new ViewStateErrorWidget(_model->viewStateError(), [this] { _model->loadReviewInfo(_id, true); }, this);
    } else {
        auto *scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // narrow windows wrap, never scroll sideways
        auto *column = new QWidget(scroll);
        column->setObjectName(QStringLiteral("reviewColumn"));
        column->setStyleSheet(QStringLiteral("#reviewColumn{background:transparent;}"));
        auto *v = new QVBoxLayout(column);
        v->setContentsMargins(16, 0, 16, 0);
        v->setSpacing(0);
        const auto &info = _model->reviewInfo();
        // Without a record or a status no card is built and the column holds only its stretch.
        if (info && info->reviewStatus) {
            const CaseReviewStatus status = *info->reviewStatus;
            const StateLook look = lookOf(status);
            // The state card.
            v->addSpacing(10);
            auto *card = new DecoratedBox(getCardBoxDecoration(), column);
            auto *h = new QHBoxLayout(card);
            h->setContentsMargins(16, 12, 16, 12);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(15);
            texts->addWidget(label(look.title, Qss::text(QSS_TEXT_BLACK, Dimens::font_sp16), card));
            QLabel *time;
            if (status == CaseReviewStatus::underReview) {
                // An open review counts on from the creation time, so it needs a widget that
                // updates itself; the closed states below show a fixed text.
                time = new TimerText(look.timePrefix, info->createTime, card);
            } else {
                // A cancelled record takes cancelTime, a passed or rejected one reviewTime. If
                // that value is missing, only the prefix is shown, for example "取消时间：" with
                // nothing behind it.
                const auto &when = status == CaseReviewStatus::cancelled ? info->cancelTime : info->reviewTime;
                time = new QLabel(look.timePrefix + when.value_or(QString()), card);
            }
            time->setObjectName(QStringLiteral("reviewTime"));
            time->setStyleSheet(Qss::text(QSS_TEXT_HINT, Dimens::font_sp13));
            time->setAccessibleName(time->text());
            time->setWordWrap(true);
            time->setMinimumWidth(0);
            texts->addWidget(time);
            h->addLayout(texts, 1);
            auto *picture = new QSvgWidget(look.image, card);
            picture->setObjectName(QStringLiteral("reviewPicture"));
            // QSvgWidget offers no way to ask for the path it loaded, so the path is kept as a
            // property.
            picture->setProperty("image", look.image);
            picture->setFixedSize(92, 92);
            card->setMinimumWidth(0);
            picture->setAccessibleName(look.title);
            h->addWidget(picture);
            v->addWidget(card);
            v->addSpacing(10);
            // The report card.
            const ReviewMaterialRows rows = buildReviewDetailItems(_model->handleType(), *info);
            // A report without rows gets no card, which avoids an empty white box.
            if (!rows.isEmpty()) {
                auto *report = new DecoratedBox(getCardBoxDecoration(), column);
                auto *rl = new QVBoxLayout(report);
                rl->setContentsMargins(0, 4, 0, 4);
                rl->addWidget(new ReviewMaterialView(rows, report));
                v->addWidget(report);
            }
            // The actions.
            if (status == CaseReviewStatus::underReview) {
                v->addSpacing(30);
                // This is the only place that sets _cancel, so cancelButton() is null in the other
                // states and while busy or in error.
                _cancel = new AppBottomButton(QStringLiteral("取消申请"), [this] { cancel(); }, true, column);
                v->addWidget(_cancel);
                v->addSpacing(30);
            } else if (status == CaseReviewStatus::rejected) {
                v->addSpacing(10);
                auto *reason = new DecoratedBox(getCardBoxDecoration(), column);
                reason->setMinimumHeight(90);
                auto *rl = new QVBoxLayout(reason);
                rl->setContentsMargins(16, 12, 16, 12);
                rl->setSpacing(8);
                rl->addWidget(label(QStringLiteral("原因"), Qss::text(QSS_TEXT_HINT, Dimens::font_sp14), reason));
                // A rejection without an explanation still gets its card, with an empty text under
                // the heading.
                auto *explain = label(info->reviewExplain.value_or(QString()),
                                      Qss::text(QSS_TEXT_SECONDARY, Dimens::font_sp14), reason);
                explain->setObjectName(QStringLiteral("reviewExplain"));
                rl->addWidget(explain);
                rl->addStretch();
                v->addWidget(reason);
                v->addSpacing(30);
            }
        }
        v->addStretch();
        // Set after the layout has been filled; the scroll area takes ownership of the column, so
        // deleting the body removes the cards too.
        scroll->setWidget(column);
        scrollsWhatItHolds(scroll, QStringLiteral("审核详情"));
        _body = scroll;
    }
    _layout->addWidget(_body);
}

void CaseReviewDetailPage::cancel() {
    QPointer<CaseReviewDetailPage> self(this);
    // self is a parameter and so lives in the coroutine frame; a capture would be gone after the
    // first suspension, as the lambda is a temporary.
    [](QPointer<CaseReviewDetailPage> self) -> QCoro::Task<void> {
        const bool done = co_await showProgressDialog<bool>([self]() -> QCoro::Task<bool> {
            // If the page has gone before the task starts, the result is false and no success
            // message appears.
            if (!self)
                co_return false;
            co_return co_await self->_model->cancelReview();
        });
        // The window may have been closed while the request ran, so the page is checked again
        // before its members are used.
        if (!self || !done)
            co_return;
        MyToast::showSuccess(QStringLiteral("取消成功"));
        // The cancellation has already succeeded and been announced at this point, so an exception
        // from the reload ends here and does not leave the coroutine.
        try {
            // The old record stays on show until the new one arrives; a failed reload keeps it.
            co_await self->_model->loadReviewInfo(self->_id);
        } catch (...) {
        }
    }(self);
}
