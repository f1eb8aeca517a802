#pragma once
// The signed-in user's profile as rows: avatar, name, order-receiving state, service areas, years
// of practice, organisations, profile text and, for a law firm, the qualification. Each change goes
// through the model and, when the platform accepted it, refreshes the application's user.
#include <QCoroTask>
#include <QWidget>
#include <functional>

#include "ui/widgets/provider_widget.h"
#include "view_model/mine/info_model.h"

class PersonInfoPage : public QWidget {
    Q_OBJECT
public:
    explicit PersonInfoPage(QWidget *parent = nullptr);
    ~PersonInfoPage() override;
    InfoModel *model() const { return _provider->model(); }
    // The row of a label ("姓名", "接单状态", ...; "修改头像" for the avatar, "资质认证" for the
    // qualification); null when not shown.
    QWidget *row(const QString &label) const;
    // The value a row shows.
    QString rowValue(const QString &label) const;

private:
    QWidget *build(InfoModel *m);
    QCoro::Task<void> updateUser(std::function<QCoro::Task<bool>()> update);
    QCoro::Task<void> pickAvatar();
    QCoro::Task<void> editName();
    QCoro::Task<void> chooseReceiveStatus();
    QCoro::Task<void> chooseServiceAreas();
    QCoro::Task<void> choosePracticeYear();
    QCoro::Task<void> editDescription();
    QCoro::Task<void> openQualification();

    ProviderWidget<InfoModel> *_provider;
    QWidget *_content = nullptr;
};
