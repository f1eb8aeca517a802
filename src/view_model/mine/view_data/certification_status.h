#pragma once
// The review state of the lawyer's qualification, read from its status code. Every page that
// chooses between the qualification steps and the status page reads the code through here.
#include <QString>
#include <optional>

enum class CertificationStatus { unKnown, pending, succeed, fail };

namespace certification {
// "1" pending, "2" succeed, "3" fail, anything else (empty and absent included) unKnown.
CertificationStatus fromCode(const std::optional<QString> &code);
// "CertificationStatus.pending" and so on.
QString toString(CertificationStatus status);
// The status page's picture and text.
QString statusIcon(CertificationStatus status);
QString statusText(CertificationStatus status);
// The status page's button; empty for pending (no button).
QString buttonText(CertificationStatus status);
// The personal information page's row.
QString rowIcon(CertificationStatus status);
QString rowTitle(CertificationStatus status);

// The first window of the qualification flow for a state.
enum class Step { idCard, licence, status };
Step firstStep(CertificationStatus status, const QString &isRealNameAuthentication);
} // namespace certification
