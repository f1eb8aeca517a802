#pragma once
// The settings of an organisation ("信息编辑"), for its administrators: whether members' numbers are
// hidden, the short name, the service areas and the description, each saved on its own at once; the
// registered data beside them is read-only, with identity numbers masked.
#include "view_model/address_list/detail/company_info_model.h"

#include <QCoroTask>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QVBoxLayout;
class ToggleSwitch;

class CompanyInfoEditPage : public QWidget {
    Q_OBJECT
public:
    explicit CompanyInfoEditPage(Company company, QWidget *parent = nullptr);
    ~CompanyInfoEditPage() override;

    CompanyInfoModel *model() const { return _model; }
    bool isLawFirm() const { return _isLawFirm; }
    ToggleSwitch *hideSwitch() const { return _switch; }
    QAbstractButton *nickNameRow() const { return _nickRow; }
    QAbstractButton *areaCard() const { return _areaCard; }
    QAbstractButton *descriptionCard() const { return _descCard; }
    // The value shown for a label ("律所简称：", "服务区域", ...), for tests and accessibility.
    QString valueOf(const QString &label) const;

    QCoro::Task<void> toggleHide();
    QCoro::Task<void> editNickName();
    QCoro::Task<void> editDescription();
    QCoro::Task<void> editAreas();

private:
    void rebuild();
    QCoro::Task<void> save(std::optional<QString> description, std::optional<QString> nickName,
                           std::optional<QList<AddressInfo>> areas);

    CompanyInfoModel *_model;
    bool _isLawFirm;
    ToggleSwitch *_switch = nullptr;
    QAbstractButton *_nickRow = nullptr;
    QAbstractButton *_areaCard = nullptr;
    QAbstractButton *_descCard = nullptr;
    QHash<QString, QLabel *> _values;
    bool _running = false;
};
