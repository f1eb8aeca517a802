#pragma once
// One organisation of the user, beside the address book's column: its profile (name, id, head count,
// person in charge, description) and its members with their roles. Administrators also get the
// review of join applications ("新的成员", with the count of pending ones) and the profile's settings.
#include "model/entity/address_info.h"
#include "view_model/address_list/detail/company_info_model.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class AddressListModel;
class QAbstractButton;
class QLabel;
class QVBoxLayout;

class SettledLayout;

class CompanyInfoPage : public QWidget {
    Q_OBJECT
public:
    // book: the address book the organisation belongs to, reloaded after a change.
    CompanyInfoPage(AddressListItem item, AddressListModel *book, QWidget *parent = nullptr);
    ~CompanyInfoPage() override;

    CompanyInfoModel *model() const { return _model; }
    const AddressListItem &item() const { return _item; }
    bool isLawFirm() const { return _isLawFirm; }
    bool isManager() const { return _manager; }

    // Null for staff.
    QAbstractButton *newMemberButton() const { return _newMember; }
    QAbstractButton *settingsButton() const { return _settings; }
    QLabel *badge() const { return _badge; }
    QList<QAbstractButton *> memberRows() const { return _rows; }

    QCoro::Task<void> openMember(int row);
    QCoro::Task<void> openSettings();
    QCoro::Task<void> openApplications();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeTiles(int width);
    SettledLayout *_narrowLayout = nullptr;
    void rebuildProfile();
    void rebuildMembers();
    void setMemberRole(const QString &ecId, const QString &role);

    AddressListItem _item;
    QPointer<AddressListModel> _book;
    CompanyInfoModel *_model;
    bool _isLawFirm;
    bool _manager;
    QWidget *_profile = nullptr;
    QVBoxLayout *_profileLayout = nullptr;
    QWidget *_members = nullptr;
    QVBoxLayout *_membersLayout = nullptr;
    QWidget *_tiles = nullptr;
    QAbstractButton *_newMember = nullptr;
    QAbstractButton *_settings = nullptr;
    QLabel *_badge = nullptr;
    QList<QAbstractButton *> _rows;
};
