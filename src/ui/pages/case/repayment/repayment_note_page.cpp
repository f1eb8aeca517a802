/*
 * Shows the repayment bill of one case: a card of totals, a card for each repayment record and,
 * when the bill allows it, a button to repay. The provider starts the load, and build() makes the
 * whole page anew from the loaded bill. Repaying opens a dialog and then loads the bill again, so
 * new figures reach the page by the same path as the first ones. The badge builders turn a status
 * into a coloured tag and are also usable outside this page.
 */
#include "ui/pages/case/repayment/repayment_note_page.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/un_line_repayment_page.h"
#include "ui/pages/big_image_page.h"
#include "ui/pages/case/repayment/widget/repayment_list_item.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/text_cell.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/view_state_widget.h"
#include "util/json.h"
#include "util/string_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QColor reviewColor(CaseRepaymentReviewStatus s) {
    switch (s) {
    case CaseRepaymentReviewStatus::pending: return Colours::argb(Colours::kWarning);
    case CaseRepaymentReviewStatus::reviewed: return Colours::argb(Colours::kAccentBlue);
    case CaseRepaymentReviewStatus::fail: return Colours::argb(Colours::kDanger);
    case CaseRepaymentReviewStatus::cancelled: return Colours::argb(Colours::kStepBackground);
    }
    // A value outside the four cases gives an invalid colour.
    return {};
}

// A tag with rounded ends: the text in the colour, the background the colour at alpha 64.
QWidget *badge(const QString &text, const QColor &color, int width, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(width, 24);
    QColor bg = color;
    bg.setAlpha(64);
    // The radius is half the fixed height of 24, which makes the ends round. Pure red gives the
    // text colour #ff0000 and the background rgba(255,0,0,64).
    l->setStyleSheet(QStringLiteral("color:%1;background:rgba(%2,%3,%4,64);border-radius:12px;font-size:12px;")
                         .arg(color.name())
                         .arg(bg.red())
                         .arg(bg.green())
                         .arg(bg.blue()));
    l->setAccessibleName(text);
    return l;
}

QString yuan(double amount) { return QStringLiteral("¥") + jsonutil::decimalQString(amount); }

// A label/value row with the value at the right.
TextCell *row(const QString &title, const QString &value, QWidget *parent, QColor color = Qt::black) {
    TextCellOptions o;
    o.content = value;
    o.expand = true;
    o.minHeight = 36;
    o.contentColor = color;
    // A colour other than black applies to the title as well as the value; with black the title
    // keeps the cell's default style.
    if (color != Qt::black)
        o.titleTextStyle = QStringLiteral("color:%1;font-size:13px;").arg(color.name());
    return new TextCell(title, o, parent);
}

// A title row with a widget at its right.
QWidget *titleRow(const QString &title, QWidget *right, QWidget *parent) {
    auto *w = new QWidget(parent);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 4, 0, 4);
    auto *t = new QLabel(title, w);
    t->setStyleSheet(QStringLiteral("color:black;font-size:15px;font-weight:600;"));
    h->addWidget(t);
    h->addStretch();
    // Callers create this widget without a parent; from here on the row owns it.
    right->setParent(w);
    h->addWidget(right);
    return w;
}

// Makes a card around an empty body with a vertical layout. Rows are added afterwards through
// cardLayout(), which relies on the nesting set up here.
QWidget *card(QWidget *parent) {
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    return buildCardWidget(body, parent);
}
QVBoxLayout *cardLayout(QWidget *cardWidget) {
    // buildCardWidget: outer -> decorated box -> body
    auto *box = cardWidget->findChild<DecoratedBox *>();
    // Steps from the box to its first layout item, the body made in card(), and on to the body's
    // layout. None of the steps is checked for null, so the argument must come from card(), and a
    // change in how buildCardWidget nests its widgets has to be followed here.
    return qobject_cast<QVBoxLayout *>(box->layout()->itemAt(0)->widget()->layout());
}
} // namespace

// Without a status it returns a widget of size zero instead of null, so a caller can put the
// result into a title row without a check.
QWidget *buildRepaymentStatusBadge(std::optional<CaseRepaymentStatus> status, QWidget *parent) {
    if (!status) {
        auto *none = new QWidget(parent);
        none->setFixedSize(0, 0);
        return none;
    }
    return badge(getCaseRepaymentStatusDesc(status), repaymentStatusColor(status), 56, parent);
}

QWidget *buildRepaymentRecordStatusBadge(std::optional<CaseRepaymentReviewStatus> status, QWidget *parent) {
    if (!status) {
        auto *none = new QWidget(parent);
        none->setFixedSize(0, 0);
        return none;
    }
    // The status is known to be set here, so it can be dereferenced for the colour. These tags are
    // 72 wide, against 56 for the status of the bill.
    return badge(getCaseRepaymentReviewStatusDesc(status), reviewColor(*status), 72, parent);
}

RepaymentNotePage::RepaymentNotePage(QString caseId, RepaymentNoteModel::CompanyGetter company, QWidget *parent)
    : QWidget(parent), _caseId(std::move(caseId)) {
    setObjectName(QStringLiteral("RepaymentNotePage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(Qss::background(u"#RepaymentNotePage", QSS_BACKGROUND));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The load callback has its own copy of the case id. The task it starts is dropped, as the
    // outcome shows in the model's state, which build() reads.
    _provider = new ProviderWidget<RepaymentNoteModel>(
        new RepaymentNoteModel(std::move(company)),
        [this](ProviderWidget<RepaymentNoteModel> *, RepaymentNoteModel *m, QWidget *current) { return build(m, current); },
        [id = _caseId](RepaymentNoteModel *m) { (void)m->getRepaymentBill(id); }, this);
    l->addWidget(_provider);
}

QWidget *RepaymentNotePage::build(RepaymentNoteModel *m, QWidget *current) {
    // Cleared first because the button belongs to the page being replaced, and several ways out of
    // this method make no new one.
    _repay = nullptr;
    // A model with neither a bill nor an error counts as loading. The busy widget is kept if it is
    // already on show.
    if (m->isBusy() || (!m->isError() && !m->bill()))
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    if (m->isError())
        return new ViewStateErrorWidget(m->viewStateError(), [this] { (void)model()->getRepaymentBill(_caseId); });
    // The reference points into the model and serves only while the page is built; handlers that
    // run later have to copy what they need.
    const CaseRepaymentInfoDetail &bill = *m->bill();
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto *inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("billInner"));
    inner->setStyleSheet(Qss::background(u"#billInner", QSS_BACKGROUND));
    auto *list = new QVBoxLayout(inner);
    list->setContentsMargins(0, 0, 0, 32);
    list->setSpacing(0);

    QWidget *billCard = card(inner);
    billCard->setObjectName(QStringLiteral("billCard"));
    // The rows go into the card's inner body through this layout, which also makes that body their
    // parent.
    QVBoxLayout *b = cardLayout(billCard);
    b->addWidget(titleRow(QStringLiteral("还款单"), buildRepaymentStatusBadge(bill.repaymentStatus), billCard));
    b->addWidget(row(QStringLiteral("起诉金额"), yuan(bill.disposalAmount), billCard));
    b->addWidget(row(QStringLiteral("还款方式"), RepaymentNoteModel::repaymentModeText(bill), billCard));
    b->addWidget(row(QStringLiteral("约定还款总金额"), yuan(bill.agreedRepaymentAmount), billCard));
    b->addWidget(row(QStringLiteral("约定还款时间"), StringUtils::getYMDDay(bill.agreedRepaymentDate), billCard));
    b->addWidget(row(QStringLiteral("已还金额"), yuan(bill.repaymentAmount), billCard));
    b->addWidget(
        row(QStringLiteral("剩余未还金额"), yuan(bill.remainingAmount), billCard, Colours::argb(Colours::kAccentBlue)));
    list->addWidget(billCard);

    auto *heading = new QWidget(inner);
    auto *hh = new QHBoxLayout(heading);
    hh->setContentsMargins(40, 16, 40, 4);
    hh->addWidget(new HDivider(Colours::argb(Colours::kBorder)), 1, Qt::AlignVCenter);
    auto *ht = new QLabel(QStringLiteral("还款记录"), heading);
    ht->setStyleSheet(QStringLiteral("color:" QSS_TEXT_HINT ";font-size:13px;padding:0 12px;"));
    hh->addWidget(ht);
    hh->addWidget(new HDivider(Colours::argb(Colours::kBorder)), 1, Qt::AlignVCenter);
    list->addWidget(heading);

    // One card per record, in the order of the bill. With no records the heading stands alone.
    for (const CaseRepaymentRecord &record : bill.repaymentRecordList) {
        QWidget *rc = card(inner);
        rc->setObjectName(QStringLiteral("recordCard"));
        QVBoxLayout *r = cardLayout(rc);
        r->addWidget(titleRow(QStringLiteral("还款记录"), buildRepaymentRecordStatusBadge(record.reviewStatus), rc));
        r->addWidget(row(QStringLiteral("还款金额"), yuan(record.repaymentAmount) + QStringLiteral("元"), rc));
        r->addWidget(row(QStringLiteral("还款时间"), record.repaymentDate.value_or(QString()), rc));
        const RepaymentCertificateFiles files = RepaymentNoteModel::certificateFiles(record);
        // A record without certificate files says so in words; otherwise the row gets a link that
        // opens the images.
        if (files.urls.isEmpty()) {
            r->addWidget(row(QStringLiteral("收款（结清）证明"), QStringLiteral("无"), rc));
        } else {
            auto *holder = new QWidget;
            auto *lh = new QHBoxLayout(holder);
            lh->setContentsMargins(0, 0, 0, 0);
            lh->addStretch();
            QPointer<QWidget> self(this);
            // The files are copied into the handler, because the record lives in the model's bill
            // and a reload can replace it before the link is clicked.
            lh->addWidget(new LinkText(QStringLiteral("结清证明"), [self, files] {
                if (self)
                    startBigImagePage(self, files.urls, 0, files.suffixes);
            }));
            TextCellOptions o;
            o.contentWidget = holder;
            o.minHeight = 36;
            r->addWidget(new TextCell(QStringLiteral("收款（结清）证明"), o, rc));
        }
        list->addWidget(rc);
    }
    // Takes up the spare height, so a short bill stays at the top.
    list->addStretch();
    scroll->setWidget(inner);
    scrollsWhatItHolds(scroll, QStringLiteral("被告还款单"));
    v->addWidget(scroll, 1);
    if (RepaymentNoteModel::canRepay(bill)) {
        // Placed below the scroll area and not inside it, so the button stays in view however long
        // the list of records is. If canRepay() refuses the bill, _repay stays null.
        _repay = new AppBottomButton(QStringLiteral("还款"), [this] { repay(); }, true, false, {}, page);
        v->addWidget(_repay);
    }
    return page;
}

// Opens the repayment dialog for the loaded bill and reloads afterwards. Without a bill, or if its
// case id or case number is missing, nothing opens.
void RepaymentNotePage::repay() {
    if (!model()->bill())
        return;
    const auto &bill = *model()->bill();
    if (!bill.caseId || !bill.caseNo)
        return;
    QPointer<RepaymentNotePage> self(this);
    // The id and the number are copied into the coroutine's parameters, since the bill they come
    // from can be replaced while the dialog is open.
    [](QPointer<RepaymentNotePage> self, QString caseId, QString caseNo) -> QCoro::Task<void> {
        co_await showUnLineRepayment(caseId, caseNo, self);
        // The reload follows whatever way the dialog ended, as its result isn't looked at. The
        // page is checked first because it may have been closed meanwhile.
        if (self)
            co_await self->model()->getRepaymentBill(self->_caseId);
    }(self, *bill.caseId, *bill.caseNo);
}

QCoro::Task<void> showRepaymentNote(QWidget *opener, QString caseId) {
    // The page is created without a parent and handed to the window helper. It gets the default,
    // empty company getter, and the case id is moved into it.
    co_await DialogHelper::showRightWindow(new RepaymentNotePage(std::move(caseId)), opener,
                                           QStringLiteral("被告还款单"));
}
