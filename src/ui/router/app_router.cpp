#include "ui/router/app_router.h"

#include <QLoggingCategory>
#include "ui/widgets/fill_background.h"

#include <QDebug>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/pages/address_list/add_organ_page.h"
#include "ui/pages/address_list/address_book_page.h"
#include "ui/pages/address_list/detail/address_list_search_page.h"
#include "ui/pages/address_list/review/apply_manager_page.h"
#include "ui/pages/big_image_page.h"
#include "ui/pages/case/repayment/repayment_note_page.h"
#include "ui/pages/case/repayment/repayment_todo_list_page.h"
#include "ui/pages/case/litigation/doc_template_page.h"
#include "ui/pages/case/litigation/apply_receive_case_detail_page.h"
#include "ui/pages/case/litigation/litigation_info_root_page.h"
#include "ui/pages/case/external_mediation/external_mediation_detail_page.h"
#include "ui/pages/case/mediate/mediate_info_page.h"
#include "ui/pages/case/litigation/litigation_todo_list_page.h"
#include "ui/pages/case/review/case_review_detail_page.h"
#include "ui/pages/home/case_status_page.h"
#include "ui/pages/login/login_page.h"
#include "ui/pages/login/register_page.h"
#include "ui/pages/login/splash_page.h"
#include "ui/pages/message/news_list_page.h"
#include "ui/pages/mine/bank_add_verify_phone_page.h"
#include "ui/pages/mine/bank_card_detail_page.h"
#include "ui/pages/mine/case_index/case_index_edit_page.h"
#include "ui/pages/message/service_notice_list_page.h"
#include "ui/pages/message/todo_calendar_page.h"
#include "ui/pages/mine/mine_pages.h"
#include "ui/pages/mine/account_cancellation_page.h"
#include "ui/pages/root/tab_page.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/ripple_widget.h"

UnknownRoutePage::UnknownRoutePage(const QString &name, QWidget *parent) : QWidget(parent) {
    fillBackground(this, Qt::white);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // A page pushed on a stack is never a trap: the title bar's back button, Escape and the mouse's back
    // button return to the page that opened it, which kept its state.
    _bar = new MyAppBar(QString(), Qt::white, this);
    l->addWidget(_bar);
    auto *text = new QLabel(QStringLiteral("No route defined for ") + name, this);
    text->setAlignment(Qt::AlignCenter);
    text->setObjectName(QStringLiteral("unknownRouteText"));
    l->addWidget(text, 1);
}

QWidget *UnknownRoutePage::backButton() const { return _bar->backButton(); }

namespace {
// The table in its order of comparison; every row makes its page.
struct RouteEntry {
    const char16_t *name;
    RouteTransition transition;
    QWidget *(*make)(const QVariant &arguments);
};

const RouteEntry kRoutes[] = {
    {u"litigationCaseDetail", RouteTransition::slide,
     [](const QVariant &a) -> QWidget * { return new LitigationCaseInfoRootPage(a.toString(), true); }},
    {u"litigationCaseDetailReadOnly", RouteTransition::slide,
     [](const QVariant &a) -> QWidget * { return new LitigationCaseInfoRootPage(a.toString(), false); }},
    {u"mediateCaseDetail", RouteTransition::slide,
     [](const QVariant &a) -> QWidget * { return new MediateCaseInfoPage(a.value<MediateInfo>()); }},
    // The argument is the document (a CaseDocTemplateDetail); the route always opens the case level.
    {u"caseDocumentTemplate", RouteTransition::slide,
     [](const QVariant &a) -> QWidget * { return new DocumentTemplatePage(a.value<CaseDocTemplateDetail>(), false); }},
    // The argument is the list row's ExternalMediationInfo.
    {u"externalMediationDetail", RouteTransition::slide,
     [](const QVariant &a) -> QWidget * { return new ExternalMediationDetailPage(a.value<ExternalMediationInfo>()); }},
    {u"addressList", RouteTransition::slide,
     [](const QVariant &) -> QWidget * { return new AddressBookPage(nullptr, true); }},
    {u"splash", RouteTransition::none, [](const QVariant &) -> QWidget * { return new SplashPage; }},
    {u"/", RouteTransition::none, [](const QVariant &) -> QWidget * { return new TabPage; }},
    {u"login", RouteTransition::fullScreenDialog, [](const QVariant &) -> QWidget * { return new LoginPage; }},
    {u"register", RouteTransition::slide, [](const QVariant &) -> QWidget * { return new RegisterPage; }},
    {u"organization", RouteTransition::slide,
     [](const QVariant &) -> QWidget * { return new OrganSearchPage(false); }},
    {u"addressListSelect", RouteTransition::slide,
     [](const QVariant &) -> QWidget * { return new AddressListSearchPage; }},
    // The join applications of one organisation, opened from the notice "申请加入机构通知": {"companyId": id}.
    {u"applyManager", RouteTransition::slide,
     [](const QVariant &a) -> QWidget * {
         const QVariant id = a.toMap().value(QStringLiteral("companyId"));
         return new ApplyManagerPage(id.isValid() && !id.toString().isEmpty() ? std::optional<QString>(id.toString())
                                                                               : std::nullopt);
     }},
    {u"personInfo", RouteTransition::slide,
     [](const QVariant &) -> QWidget * {
         QWidget *info = minepages::make(minepages::Kind::personInfo);
         auto *page = new QWidget;
         fillBackground(page, Qt::white);
         auto *l = new QVBoxLayout(page);
         l->setContentsMargins(0, 0, 0, 0);
         l->setSpacing(0);
         l->addWidget(new MyAppBar(QStringLiteral("个人信息"), Qt::white, page));
         l->addWidget(info, 1);
         return page;
     }},
    // The argument is the card (a BankCardInfo).
    {u"bankCardDetail", RouteTransition::slide,
     [](const QVariant &a) -> QWidget * { return BankCardDetailPage::routePage(a); }},
    // The argument is the mobile number; the route completes with {"smsCodeId", "smsCode"}.
    {u"bankCardAddVerifyPhone", RouteTransition::slide,
     [](const QVariant &a) -> QWidget * { return new BankCardAddVerifyPhonePage(a.toString()); }},
    {u"accountCancellation", RouteTransition::slide,
     [](const QVariant &) -> QWidget * { return new AccountCancellationPage(true); }},
    {u"serviceNotice", RouteTransition::slide,
     [](const QVariant &) -> QWidget * { return new ServiceNoticeListPage(true); }},
    {u"myCase", RouteTransition::slide, [](const QVariant &) -> QWidget * { return new MyCasePage; }},
    {u"caseStatus", RouteTransition::none, [](const QVariant &) -> QWidget * { return new CaseStatusPage; }},
    {u"upcomingCalendar", RouteTransition::slide, [](const QVariant &) -> QWidget * { return new TodoCalendarPage; }},
    {u"newsList", RouteTransition::slide, [](const QVariant &) -> QWidget * { return new NewsListPage; }},
    // Opened from review messages: {"id": the review record, "caseHandleType": "externalMediate" or the
    // litigation default}.
    {u"caseReviewDetail", RouteTransition::slide,
     [](const QVariant &a) -> QWidget * {
         const QVariantMap args = a.toMap();
         const auto section = args.value(QStringLiteral("caseHandleType")).toString() == u"externalMediate"
                                  ? CaseHandleType::externalMediate
                                  : CaseHandleType::litigation;
         return new CaseReviewDetailPage(args.value(QStringLiteral("id")).toString(), section);
     }},
    {u"bigImagePreview", RouteTransition::slide,
     [](const QVariant &a) -> QWidget * { return BigImagePage::fromArguments(a); }},
    // The repayment bill of a case: {"id": the case}.
    {u"repaymentNote", RouteTransition::slide,
     [](const QVariant &a) -> QWidget * {
         return new RepaymentNotePage(a.toMap().value(QStringLiteral("id")).toString());
     }},
    // The repayments due on one day: {"date": "yyyy-MM-dd"}.
    {u"repaymentTodoList", RouteTransition::slide,
     [](const QVariant &a) -> QWidget * {
         return new RepaymentTodoListPage(QDate::fromString(a.toMap().value(QStringLiteral("date")).toString(), Qt::ISODate));
     }},
    // Opened from an application message, which knows only the application: {"id": the application}.
    {u"applyReceiveCaseDetail", RouteTransition::slide,
     [](const QVariant &a) -> QWidget * {
         return new ApplyReceiveCaseDetailPage(std::nullopt, a.toMap().value(QStringLiteral("id")).toString());
     }},
    // The case-index form for a new registration of a month: {"reportYear", "reportMonth"} (the
    // case-index notice). It opens in the side window titled "立案指标登记".
    {u"caseIndexEdit", RouteTransition::slide,
     [](const QVariant &a) -> QWidget * {
         const QVariantMap args = a.toMap();
         return new CaseIndexEditPage(CaseIndexInfo::fresh(args.value(QStringLiteral("reportYear")).toLongLong(),
                                                           args.value(QStringLiteral("reportMonth")).toLongLong()));
     }},
    // The litigation to-dos of one kind on one day: {"type": the kind's code, "date": "yyyy-MM-dd"}.
    {u"litigationTodoList", RouteTransition::slide,
     [](const QVariant &a) -> QWidget * {
         const QVariantMap args = a.toMap();
         const auto type = getTodoType(args.value(QStringLiteral("type")).toString());
         const QDate day = QDate::fromString(args.value(QStringLiteral("date")).toString(), Qt::ISODate);
         return new LitigationTodoListPage(type.value_or(TodoType::update), day);
     }},
};

const RouteEntry *find(const QString &name) {
    for (const auto &e : kRoutes)
        if (name == QString::fromUtf16(e.name)) // exact text: "Login" is not "login"
            return &e;
    return nullptr;
}
} // namespace

RouteTransition AppRouter::transitionFor(const QString &name) {
    const RouteEntry *e = find(name);
    return e ? e->transition : RouteTransition::slide;
}

// The named routes' arguments, for a developer who turns the category on
// (QT_LOGGING_RULES="orvalin.router.debug=true"); silent otherwise.
Q_LOGGING_CATEGORY(lcRouter, "orvalin.router", QtInfoMsg)

MadeRoute AppRouter::generateRoute(const RouteSettings &settings) {
    qCDebug(lcRouter).noquote() << QStringLiteral("arguments：") +
                              (settings.arguments.isValid() ? settings.arguments.toString() : QStringLiteral("null"));
    const RouteEntry *e = find(settings.name);
    if (e)
        return {e->make(settings.arguments), e->transition};
    return {new UnknownRoutePage(settings.name), RouteTransition::slide};
}

Route *AppRouter::pushNamed(PageStack *stack, const QString &name, const QVariant &arguments) {
    const MadeRoute r = generateRoute({name, arguments});
    return stack->push(r.page, r.transition);
}
