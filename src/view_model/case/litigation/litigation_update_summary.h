#pragma once
// What a litigation report hands to its completion view: the step it moved the case to and every
// value the user reported, keyed by the label it was entered under, in the order the form lists
// them. Attachments stay records so that the view can show their thumbnails.
#include "model/entity/case_annex.h"
#include "model/entity/case_litigation_status.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <variant>

using UpdateSummaryValue = std::variant<QString, LitigationStatus, QList<CaseAnnex>>;

class UpdateSummary {
public:
    // The key under which a form records the status the report moves the case to.
    static QString nextStatusKey() { return QStringLiteral("nextStatus"); }

    // Appends an entry; a key given again keeps its place and takes the new value.
    void add(const QString &key, UpdateSummaryValue value);
    void setNextStatus(LitigationStatus status) { add(nextStatusKey(), status); }
    // Removes the next status and hands it over (none when absent or not a status).
    std::optional<LitigationStatus> takeNextStatus();

    const UpdateSummaryValue *value(const QString &key) const;
    const QList<QPair<QString, UpdateSummaryValue>> &entries() const { return _entries; }
    bool isEmpty() const { return _entries.isEmpty(); }
    void clear() { _entries.clear(); }

private:
    QList<QPair<QString, UpdateSummaryValue>> _entries;
};
