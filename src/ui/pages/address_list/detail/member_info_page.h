#pragma once
// One member of an organisation, in a side window: avatar and name, contact number (masked when the
// organisation hides its members' numbers), order-taking state and self-description, and a bar with
// what the signed-in user may do to him: leave (his own entry), remove, appoint or revoke an
// administrator. Closes its window with true after a leave or a removal.
#include "model/entity/address_info.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class AddressListModel;
class MyButton;
class QVBoxLayout;

class MemberInfoPage : public QWidget {
    Q_OBJECT
public:
    explicit MemberInfoPage(Emp member, QWidget *parent = nullptr);
    ~MemberInfoPage() override;

    const Emp &member() const { return _member; }
    AddressListModel *model() const { return _model; }
    // The bar's buttons, null when not offered.
    MyButton *leaveButton() const { return _leave; }
    MyButton *adminButton() const { return _admin; }

    // The contact number as shown.
    static QString shownMobile(const Emp &member);

    // What the bar offers: the leave-or-remove text ("退出", "移除" or empty) and the administrator
    // text ("设置为管理员", "取消管理员" or empty), for a member seen by the signed-in user (by id).
    struct Actions {
        QString leave;
        QString admin;
    };
    static Actions actionsFor(const Emp &member, const QString &userId);

    QCoro::Task<void> leaveOrRemove();
    QCoro::Task<void> toggleAdmin();

signals:
    // The member's role after an appointment ("0") or a revocation ("1").
    void roleChanged(const QString &ecId, const QString &role);

private:
    void rebuildBar();

    Emp _member;
    AddressListModel *_model;
    QVBoxLayout *_root;
    QPointer<QWidget> _bar;
    MyButton *_leave = nullptr;
    MyButton *_admin = nullptr;
    bool _running = false;
};
