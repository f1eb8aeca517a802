/*
 * Builds the cards a result window shows for a status, and asks the question that precedes a
 * withdrawal. Title, picture, time line and foot action are each derived from the status alone,
 * and cancelled and revoked look the same throughout. The builders keep no state and return new
 * widgets for the caller to place. confirmCancel() is the one asynchronous part: it resumes when
 * its dialog has been answered.
 */
#include "ui/pages/address_list/review/review_status_card.h"

#include "res/theme.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/elapsed_time_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace reviewcard {
namespace {
// A value outside the enumeration gives an empty path, and statusTitle() likewise gives an empty
// title.
QString pictureOf(CompanyReviewStatus s) {
    switch (s) {
    case CompanyReviewStatus::underReview: return QStringLiteral(":/images/review/review_under.svg");
    case CompanyReviewStatus::passed: return QStringLiteral(":/images/review/review_passed.svg");
    case CompanyReviewStatus::rejected: return QStringLiteral(":/images/review/review_rejected.svg");
    case CompanyReviewStatus::cancelled:
    case CompanyReviewStatus::revoked: return QStringLiteral(":/images/review/review_cancelled.svg");
    }
    return {};
}

QLabel *label(const QString &text, const QString &style, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(style);
    l->setAccessibleName(text);
    l->setWordWrap(true);
    // Together with the word wrap this lets a long text break into more lines in a narrow window
    // instead of forcing the window wider.
    l->setMinimumWidth(0);
    return l;
}
} // namespace

QString statusTitle(CompanyReviewStatus s) {
    switch (s) {
    case CompanyReviewStatus::underReview: return QStringLiteral("审核中");
    case CompanyReviewStatus::passed: return QStringLiteral("审核通过");
    case CompanyReviewStatus::rejected: return QStringLiteral("审核不通过");
    case CompanyReviewStatus::cancelled:
    case CompanyReviewStatus::revoked: return QStringLiteral("已取消");
    }
    return {};
}

// The result page offers a button exactly when this gives a text, and treats any status other than
// under review as a resubmission. A further text here therefore needs its own branch in
// ReviewResultPage::rebuild().
std::optional<QString> actionText(CompanyReviewStatus s) {
    if (s == CompanyReviewStatus::underReview)
        return QStringLiteral("取消申请");
    if (s == CompanyReviewStatus::rejected)
        return QStringLiteral("重新提交");
    return std::nullopt;
}

QWidget *buildStatusCard(CompanyReviewStatus status, const Times &times, QWidget *parent) {
    auto *card = new DecoratedBox(getCardBoxDecoration(), parent);
    card->setObjectName(QStringLiteral("statusCard"));
    auto *h = new QHBoxLayout(card);
    h->setContentsMargins(16, 12, 16, 12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(15);
    auto *title = label(statusTitle(status), QStringLiteral("color:black;font-size:16px;"), card);
    title->setObjectName(QStringLiteral("statusTitle"));
    texts->addWidget(title);
    QLabel *time = nullptr;
    // Each status has to create its label here, because the lines after the switch use it without
    // a test. Only the waiting time is a running one; the other two are fixed texts, and a missing
    // time leaves just the caption.
    switch (status) {
    case CompanyReviewStatus::underReview:
        time = new TimerText(QStringLiteral("等待时间："), times.createTime, card);
        break;
    case CompanyReviewStatus::passed:
    case CompanyReviewStatus::rejected:
        time = new QLabel(QStringLiteral("审核时间：") + times.reviewTime.value_or(QString()), card);
        break;
    case CompanyReviewStatus::cancelled:
    case CompanyReviewStatus::revoked:
        time = new QLabel(QStringLiteral("取消时间：") + times.cancelTime.value_or(QString()), card);
        break;
    }
    time->setObjectName(QStringLiteral("statusTime"));
    time->setStyleSheet(Qss::text(QSS_TEXT_HINT, Dimens::font_sp13));
    time->setAccessibleName(time->text());
    time->setWordWrap(true);
    time->setMinimumWidth(0);
    texts->addWidget(time);
    // Takes up the spare height, so title and time stay together at the top beside the taller
    // picture.
    texts->addStretch();
    h->addLayout(texts, 1);
    auto *picture = new QSvgWidget(pictureOf(status), card);
    picture->setObjectName(QStringLiteral("statusPicture"));
    // Keeps the path readable on the widget, since QSvgWidget has no getter for the file it
    // loaded.
    picture->setProperty("image", pictureOf(status));
    picture->setFixedSize(92, 92);
    picture->setAccessibleName(statusTitle(status));
    h->addWidget(picture);
    card->setMinimumWidth(0);
    return card;
}

// A refusal without a reason still gets its card, with the caption over an empty text.
QWidget *buildReasonCard(const std::optional<QString> &reason, QWidget *parent) {
    auto *inner = new QWidget;
    auto *v = new QVBoxLayout(inner);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    v->addWidget(label(QStringLiteral("原因"), Qss::text(QSS_TEXT_HINT, Dimens::font_sp13), inner));
    auto *text = label(reason.value_or(QString()), QStringLiteral("color:black;font-size:13px;"), inner);
    text->setObjectName(QStringLiteral("reasonText"));
    // Lets the user mark and copy the reason.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(text);
    QWidget *card = buildCardWidget(inner, parent);
    card->setObjectName(QStringLiteral("reasonCard"));
    return card;
}

} // namespace reviewcard

#include "ui/pages/address_list/review/review_confirm.h"
#include "ui/widgets/center_alert.h"

#include <memory>

namespace reviewcard {
QCoro::Task<bool> confirmCancel(QWidget *opener) {
    // Shared with the callback, which is stored in the dialog's options and may outlive this
    // coroutine's frame. Only the confirming button sets it, so cancelling or closing the dialog
    // otherwise yields false.
    auto confirmed = std::make_shared<bool>(false);
    CenterAlertOptions o;
    o.cancel = QStringLiteral("取消");
    o.content = QStringLiteral("确定要取消该申请吗？取消后需重新申请。");
    o.confirmCallback = [confirmed] { *confirmed = true; };
    co_await CenterAlert::show(opener, QStringLiteral("确定"), QStringLiteral("提示"), std::move(o));
    co_return *confirmed;
}
} // namespace reviewcard
