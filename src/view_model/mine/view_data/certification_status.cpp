/*
 * Turns the review code of a qualification into a status, and the status into the icons, texts and
 * first step that pages show. fromCode comes first; the other functions take its result and keep
 * no state. Their switches have no default, so a compiler can warn when a new enum value is left
 * out, and the return after each switch covers whatever did not return inside it.
 */
#include "view_model/mine/view_data/certification_status.h"

namespace certification {

CertificationStatus fromCode(const std::optional<QString> &code) {
    // An absent code becomes an empty string, matches none of the comparisons and ends as unKnown,
    // just as an unexpected code such as "9" does.
    const QString c = code.value_or(QString());
    if (c == u"1")
        return CertificationStatus::pending;
    if (c == u"2")
        return CertificationStatus::succeed;
    if (c == u"3")
        return CertificationStatus::fail;
    return CertificationStatus::unKnown;
}

QString toString(CertificationStatus status) {
    switch (status) {
    case CertificationStatus::unKnown: return QStringLiteral("CertificationStatus.unKnown");
    case CertificationStatus::pending: return QStringLiteral("CertificationStatus.pending");
    case CertificationStatus::succeed: return QStringLiteral("CertificationStatus.succeed");
    case CertificationStatus::fail: return QStringLiteral("CertificationStatus.fail");
    }
    // Reached only by a value outside the enum, since the four cases all return.
    return {};
}

QString statusIcon(CertificationStatus status) {
    switch (status) {
    case CertificationStatus::pending: return QStringLiteral(":/images/mine/icon_auth_status_pending.svg");
    case CertificationStatus::succeed: return QStringLiteral(":/images/mine/icon_auth_status_success.svg");
    case CertificationStatus::fail: return QStringLiteral(":/images/mine/icon_auth_status_fail.svg");
    // Leaves the switch for the shared return below, so unKnown and a value outside the enum get
    // the same picture.
    case CertificationStatus::unKnown: break;
    }
    return QStringLiteral(":/images/mine/icon_auth_status_unknown.svg");
}

QString statusText(CertificationStatus status) {
    switch (status) {
    case CertificationStatus::pending: return QStringLiteral("等待审核");
    case CertificationStatus::succeed: return QStringLiteral("认证成功");
    case CertificationStatus::fail: return QStringLiteral("认证失败");
    case CertificationStatus::unKnown: break;
    }
    return QStringLiteral("未认证");
}

QString buttonText(CertificationStatus status) {
    switch (status) {
    // The empty text is a signal to the caller, not a missing label: there is nothing to press
    // while the review runs.
    case CertificationStatus::pending: return {};
    case CertificationStatus::succeed: return QStringLiteral("变更认证");
    // A failed review and one never made share the label below.
    case CertificationStatus::fail:
    case CertificationStatus::unKnown: break;
    }
    return QStringLiteral("重新认证");
}

// Differs from statusIcon only for succeed, which has a picture of its own here; a change to one
// of the other pictures belongs in both functions.
QString rowIcon(CertificationStatus status) {
    switch (status) {
    case CertificationStatus::pending: return QStringLiteral(":/images/mine/icon_auth_status_pending.svg");
    case CertificationStatus::succeed: return QStringLiteral(":/images/mine/icon_auth_status_success_btn.svg");
    case CertificationStatus::fail: return QStringLiteral(":/images/mine/icon_auth_status_fail.svg");
    case CertificationStatus::unKnown: break;
    }
    return QStringLiteral(":/images/mine/icon_auth_status_unknown.svg");
}

QString rowTitle(CertificationStatus status) {
    switch (status) {
    case CertificationStatus::pending: return QStringLiteral("资质认证审核中");
    case CertificationStatus::succeed: return QStringLiteral("已完成资质认证");
    case CertificationStatus::fail: return QStringLiteral("资质认证失败");
    case CertificationStatus::unKnown: break;
    }
    return QStringLiteral("未资质认证");
}

// Any known review state goes to the status step, whatever the real-name flag says. Only unKnown
// looks at the flag: "1" skips the identity card and starts at licence, any other value starts at
// idCard. So pending with "1" gives status, and unKnown with "1" gives licence.
Step firstStep(CertificationStatus status, const QString &isRealNameAuthentication) {
    if (status != CertificationStatus::unKnown)
        return Step::status;
    return isRealNameAuthentication == u"1" ? Step::licence : Step::idCard;
}

} // namespace certification
