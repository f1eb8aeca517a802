#include "ui/pages/case/case_routes.h"

#include <QDate>

#include "ui/pages/case/external_mediation/external_mediation_detail_page.h"
#include "ui/pages/case/litigation/apply_receive_case_detail_page.h"
#include "ui/pages/case/litigation/apply_receive_case_history_page.h"
#include "ui/pages/case/litigation/doc_template_page.h"
#include "ui/pages/case/litigation/litigation_info_root_page.h"
#include "ui/pages/case/litigation/litigation_todo_list_page.h"
#include "ui/pages/case/mediate/mediate_info_page.h"
#include "ui/pages/case/repayment/repayment_note_page.h"
#include "ui/pages/case/repayment/repayment_todo_list_page.h"
#include "ui/pages/case/review/case_review_detail_page.h"
#include "ui/widgets/route_registry.h"

void caseroutes::registerRoutes() {
    routes::add(litigationCaseDetail, RouteTransition::slide,
                [](const QVariant &a) -> QWidget * { return new LitigationCaseInfoRootPage(a.toString(), true); });
    routes::add(litigationCaseDetailReadOnly, RouteTransition::slide,
                [](const QVariant &a) -> QWidget * { return new LitigationCaseInfoRootPage(a.toString(), false); });
    routes::add(mediateCaseDetail, RouteTransition::slide,
                [](const QVariant &a) -> QWidget * { return new MediateCaseInfoPage(a.value<MediateInfo>()); });
    routes::add(caseDocumentTemplate, RouteTransition::slide, [](const QVariant &a) -> QWidget * {
        return new DocumentTemplatePage(a.value<CaseDocTemplateDetail>(), false);
    });
    routes::add(externalMediationDetail, RouteTransition::slide, [](const QVariant &a) -> QWidget * {
        return new ExternalMediationDetailPage(a.value<ExternalMediationInfo>());
    });
    // Opened from review messages.
    routes::add(caseReviewDetail, RouteTransition::slide, [](const QVariant &a) -> QWidget * {
        const QVariantMap args = a.toMap();
        const auto section = args.value(QStringLiteral("caseHandleType")).toString() == u"externalMediate"
                                 ? CaseHandleType::externalMediate
                                 : CaseHandleType::litigation;
        return new CaseReviewDetailPage(args.value(QStringLiteral("id")).toString(), section);
    });
    // The repayment bill of a case.
    routes::add(repaymentNote, RouteTransition::slide, [](const QVariant &a) -> QWidget * {
        return new RepaymentNotePage(a.toMap().value(QStringLiteral("id")).toString());
    });
    // The repayments due on one day.
    routes::add(repaymentTodoList, RouteTransition::slide, [](const QVariant &a) -> QWidget * {
        return new RepaymentTodoListPage(
            QDate::fromString(a.toMap().value(QStringLiteral("date")).toString(), Qt::ISODate));
    });
    // Opened from an application message, which knows only the application.
    routes::add(applyReceiveCaseDetail, RouteTransition::slide, [](const QVariant &a) -> QWidget * {
        return new ApplyReceiveCaseDetailPage(std::nullopt, a.toMap().value(QStringLiteral("id")).toString());
    });
    // The litigation to-dos of one kind on one day.
    routes::add(litigationTodoList, RouteTransition::slide, [](const QVariant &a) -> QWidget * {
        const QVariantMap args = a.toMap();
        const auto type = getTodoType(args.value(QStringLiteral("type")).toString());
        const QDate day = QDate::fromString(args.value(QStringLiteral("date")).toString(), Qt::ISODate);
        return new LitigationTodoListPage(type.value_or(TodoType::update), day);
    });
    routes::add(applyReceiveCaseHistory, RouteTransition::slide,
                [](const QVariant &) -> QWidget * { return new ApplyReceiveCaseHistoryPage; });
}
