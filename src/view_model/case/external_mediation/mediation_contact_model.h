#pragma once
// The contacts of a debtor (his own entry first) and the saving and deleting of one contact.
#include "model/entity/external_mediation_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <cstdint>
#include <optional>

namespace contactlabels {
// "1" → "是", "2" → "否", "0" → "未验证"; nothing for another code.
std::optional<QString> formLabel(const std::optional<QString> &isConnect);
// The inverse; "0" for any other label.
QString codeOf(const QString &formLabel);
// "可联", "不可联", "未验证" (also for an unknown code).
QString badge(const std::optional<QString> &isConnect);
// The relation shown beside the name: "本人" for the debtor's own entry.
QString relation(const MediationContactInfo &contact);
// The fixed relations of the picker, "自定义" last.
QStringList relationChoices();
} // namespace contactlabels

class MediationContactModel : public BaseModel {
    Q_OBJECT
public:
    explicit MediationContactModel(QObject *parent = nullptr);

    const QList<MediationContactInfo> &contacts() const { return _contacts; }

    // init: busy first. True when the list loaded; a failure sets the error state (no toast).
    QCoro::Task<bool> initData(QString relatedIdCard, bool init = false);
    // Saves a contact (id null adds one). A failure sets the error state and toasts its text.
    QCoro::Task<bool> modify(std::optional<QString> createCoId, std::optional<QString> createCoName,
                             std::optional<QString> id, std::optional<QString> isConnect, std::optional<QString> name,
                             std::optional<QString> phone, std::optional<QString> relatedIdCard,
                             std::optional<QString> relationship, std::optional<QString> sex);
    // Saves the debtor's own phone and reachability; nothing else of him is sent.
    QCoro::Task<bool> modifySelf(std::optional<QString> idCard, std::optional<QString> isConnect,
                                 std::optional<QString> phone);
    // Deletes a contact; a failure toasts its text and leaves the model's state alone.
    QCoro::Task<bool> delete_(QString id);

private:
    QList<MediationContactInfo> _contacts;
    std::uint64_t _generation = 0;
};
