#include "view_model/message/notice_action.h"

#include "util/date_util.h"

#include <QStringList>

namespace {

QString extrasText(const MessageInfo &m, const char *key) {
    const json::value *v = m.extras.if_contains(key);
    if (!v || v->is_null())
        return {};
    if (const auto *s = v->if_string())
        return jsonutil::toQString(*s);
    return {};
}

// An integer of the extras, given as a JSON integer or an integer text.
std::optional<int> extrasInt(const MessageInfo &m, const char *key) {
    const json::value *v = m.extras.if_contains(key);
    if (!v)
        return std::nullopt;
    if (const auto *n = v->if_int64(); n && *n >= INT_MIN && *n <= INT_MAX)
        return int(*n);
    if (const auto *n = v->if_uint64(); n && *n <= std::uint64_t(INT_MAX))
        return int(*n);
    if (const auto *s = v->if_string()) {
        bool ok = false;
        const int n = jsonutil::toQString(*s).trimmed().toInt(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

// Reads an extras text the way the record's getters do; a non-text there counts as absent here, so
// one odd message never breaks the list.
std::optional<QString> guarded(std::optional<QString> (MessageInfo::*getter)() const, const MessageInfo &m) {
    try {
        return (m.*getter)();
    } catch (...) {
        return std::nullopt;
    }
}

QString infoIdOf(const MessageInfo &m) {
    try {
        return m.infoId();
    } catch (...) {
        return {};
    }
}

NoticeAction window(NoticeTarget target, bool actionable, const char16_t *title, const char *route,
                    QVariantMap args = {}, double flex = 2.6) {
    NoticeAction a;
    a.target = target;
    a.actionable = actionable;
    a.opens = actionable;
    a.windowTitle = QString::fromUtf16(title);
    a.routeName = QString::fromLatin1(route);
    a.arguments = std::move(args);
    a.widthFlex = flex;
    return a;
}

std::optional<TodoType> todoTypeOf(MessageCommand c) {
    switch (c) {
    case MessageCommand::courtPayment: return TodoType::pay;
    case MessageCommand::trialSessions: return TodoType::openCourt;
    case MessageCommand::judgmentEffective: return TodoType::judgment;
    case MessageCommand::debtorRepayment: return TodoType::repayment;
    case MessageCommand::timeoutUnhandled: return TodoType::update;
    default: return std::nullopt;
    }
}

} // namespace

QString NoticeAction::describe() const {
    QStringList args;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        args << it.key() + QLatin1Char('=') + it.value().toString();
    QString out = routeName.isEmpty() ? QStringLiteral("-") : routeName;
    if (!windowTitle.isEmpty())
        out += QLatin1Char(' ') + windowTitle + QLatin1Char(' ') + QString::number(widthFlex);
    if (!args.isEmpty())
        out += QLatin1Char(' ') + args.join(QLatin1Char(','));
    out += actionable ? QStringLiteral(" [查看详情]") : QString();
    if (actionable && !opens)
        out += QStringLiteral(" [no-op]");
    return out;
}

NoticeAction todoListAction(TodoType type, QDate day) {
    const bool repayment = type == TodoType::repayment;
    QVariantMap args{{QStringLiteral("date"), day.toString(Qt::ISODate)}};
    if (!repayment)
        args.insert(QStringLiteral("type"), getTodoTypeCode(type));
    NoticeAction a = window(NoticeTarget::todoList, true, u"", repayment ? "repaymentTodoList" : "litigationTodoList",
                            std::move(args), 1.8);
    a.windowTitle = getTodoTypeDesc(type);
    a.todoType = type;
    return a;
}

NoticeAction noticeActionFor(const MessageInfo &m) {
    using C = MessageCommand;
    const QString infoId = infoIdOf(m);
    const bool hasInfo = !infoId.isEmpty();
    const QVariantMap byInfo{{QStringLiteral("id"), infoId}};

    if (const auto kind = todoTypeOf(m.command)) {
        // "查看详情" always shows; the tap opens the day's list only when the record id is a date.
        const auto when = DateUtil::getDateTime(m.businessRecordId.value_or(QString()));
        if (when && when->date().isValid())
            return todoListAction(*kind, when->date());
        NoticeAction a;
        a.target = NoticeTarget::todoList;
        a.actionable = true;
        a.opens = false;
        a.todoType = kind;
        return a;
    }

    switch (m.command) {
    case C::userJoinApply: {
        QVariantMap args;
        const QString company = extrasText(m, "companyId");
        args.insert(QStringLiteral("companyId"), company.isEmpty() ? QVariant() : QVariant(company));
        return window(NoticeTarget::applyManager, true, u"新的成员", "applyManager", args);
    }
    case C::userJoinReviewed:
        return window(NoticeTarget::companyJoinReview, hasInfo, u"申请结果", "companyJoinReview", byInfo);
    case C::agencyReviewed:
        return window(NoticeTarget::companyReviewDetail, hasInfo, u"申请结果", "companyReviewDetail", byInfo);
    case C::caseMsg:
    case C::caseReviewed:
    case C::caseUpdate:
    case C::compromise:
    case C::mediated:
        return window(NoticeTarget::caseReviewDetail, hasInfo, u"审核详情", "caseReviewDetail",
                      {{QStringLiteral("id"), infoId}, {QStringLiteral("caseHandleType"), QStringLiteral("litigation")}});
    case C::repayment:
    case C::prepayment:
    case C::repaymentReview: {
        if (guarded(&MessageInfo::disposalMode, m) == QStringLiteral("3.1")) {
            const QString review = guarded(&MessageInfo::reviewRecordId, m).value_or(QString());
            return window(NoticeTarget::caseReviewDetail, !review.isEmpty(), u"审核详情", "caseReviewDetail",
                          {{QStringLiteral("id"), review},
                           {QStringLiteral("caseHandleType"), QStringLiteral("externalMediate")}});
        }
        return window(NoticeTarget::repaymentNote, hasInfo, u"被告还款单", "repaymentNote", byInfo);
    }
    case C::caseIndex: {
        const bool shown = m.extras.contains("reportYear");
        const auto year = extrasInt(m, "reportYear");
        const auto month = extrasInt(m, "reportMonth");
        NoticeAction a = window(NoticeTarget::caseIndexEdit, shown, u"立案指标登记", "caseIndexEdit");
        if (year && month)
            a.arguments = {{QStringLiteral("reportYear"), *year},
                           {QStringLiteral("reportMonth"), *month},
                           {QStringLiteral("reportNum"), 0},
                           {QStringLiteral("assignedNum"), 0},
                           {QStringLiteral("editable"), true}};
        else
            a.opens = false; // a year or month that is no integer opens nothing
        return a;
    }
    case C::informationPush:
        return window(NoticeTarget::newsDetail, hasInfo, u"最新公告", "newsDetail", byInfo);
    case C::assetPkgDistribution:
    case C::assetPkgConfirmed:
    case C::assetPkgReject:
    case C::assetPkgCancel:
    case C::assetPkgToBeSigned:
        return window(NoticeTarget::applyReceiveCaseDetail, hasInfo, u"案件申领详情", "applyReceiveCaseDetail", byInfo,
                      2.2);
    case C::suggestionReply:
        return window(NoticeTarget::feedback, true, u"问题反馈", "feedback");
    default:
        return {};
    }
}

QString noticeContentLine(const MessageInfo &m) {
    QString line;
    for (const auto &entry : m.content) {
        if (entry.key() == "extras")
            continue;
        const json::value &v = entry.value();
        QString text;
        if (const auto *s = v.if_string())
            text = jsonutil::toQString(*s);
        else if (v.is_null())
            text = QStringLiteral("null");
        else
            text = QString::fromUtf8(jsonutil::serialize(v));
        line += jsonutil::toQString(entry.key()) + QStringLiteral("：") + text + QStringLiteral("      ");
    }
    return line;
}
