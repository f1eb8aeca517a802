#include "ui/pages/case/dialog/external_mediation_contact_relation_dialog.h"

#include "res/theme.h"
#include "ui/widgets/center_alert.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

ReminderTimeUpdatePage::ReminderTimeUpdatePage(QWidget *parent) : QWidget(parent), _field(new QLineEdit(this)) {
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 8, 0, 8);
    _field->setPlaceholderText(QStringLiteral("请输入自定义关系名称"));
    _field->setAccessibleName(QStringLiteral("请输入自定义关系名称"));
    _field->setMaxLength(5);
    _field->setMinimumHeight(36);
    _field->setStyleSheet(
        QStringLiteral("QLineEdit{border:1px solid " QSS_BORDER ";border-radius:4px;padding:0 8px;font-size:14px;}"));
    v->addWidget(_field);
}

QString ReminderTimeUpdatePage::value() const { return _field->text(); }

void showExternalMediationContactRelationDialog(QWidget *opener, std::function<void(const QString &)> onConfirm) {
    auto *content = new ReminderTimeUpdatePage;
    QPointer<ReminderTimeUpdatePage> guard(content);
    CenterAlertOptions o;
    o.cancel = QStringLiteral("取消");
    o.contentWidget = content;
    o.confirmCallback = [guard, onConfirm] {
        if (onConfirm)
            onConfirm(guard ? guard->value() : QString());
    };
    CenterAlert::open(opener, QStringLiteral("确定"), QStringLiteral("与联系人关系"), o);
    content->field()->setFocus();
}
