#pragma once
// The contacts of a debtor: the list (read-only in the case page, editable in "联系人管理") and the
// form that adds, changes or deletes one contact.
#include "model/entity/company.h"
#include "model/entity/external_mediation_info.h"
#include "view_model/case/external_mediation/mediation_contact_model.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLineEdit;
class QVBoxLayout;
class AppBottomButton;
class AppBottomButtons;
class QRadioButton;
class TitleTextFieldItem;
class ControlRowList;
class RefreshListView;

class MediationContactListPage : public QWidget {
    Q_OBJECT
public:
    // `company` is for tests; the page otherwise reads the organisation choice when it starts.
    MediationContactListPage(QString relatedIdCard, bool readOnly, std::optional<Company> company = std::nullopt,
                             QWidget *parent = nullptr);
    ~MediationContactListPage() override;
    MediationContactModel *model() const { return _model; }
    QList<QAbstractButton *> cards() const { return _cards; }
    QAbstractButton *addButton() const;
    // The pull-to-refresh list while contacts are shown; null otherwise.
    RefreshListView *list() const;
    void reload();
    void navAddPage();
    void navModifyPage(int index);

    // Below this width a card puts the number and badge under the name.
    static constexpr int kTwoLineWidth = 420;
    bool twoLineCards() const { return _twoLines; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void rebuild();
    void openForm(const MediationContactInfo &contact, const QString &title);
    QString _relatedIdCard;
    bool _noDebtorId = false;
    bool _readOnly;
    std::optional<Company> _company;
    MediationContactModel *_model;
    QVBoxLayout *_layout;
    QWidget *_current = nullptr;
    QPointer<ControlRowList> _list;
    bool _twoLines = false;
    class SettledLayout *_widthLayout = nullptr;
    int cardsWidth() const;
    QPointer<AppBottomButton> _add;
    QList<QAbstractButton *> _cards;
};

class MediationContactModifyPage : public QWidget {
    Q_OBJECT
public:
    explicit MediationContactModifyPage(MediationContactInfo contact, QWidget *parent = nullptr);
    ~MediationContactModifyPage() override;

    bool isAdd() const { return !_contact.id && !_contact.isSelf; }
    bool isSelf() const { return _contact.isSelf; }
    QLineEdit *nameField() const;
    QLineEdit *phoneField() const;
    QLineEdit *relationField() const;
    QList<QRadioButton *> sexBoxes() const { return _sex; }
    QList<QRadioButton *> connectBoxes() const { return _connect; }
    AppBottomButtons *buttons() const { return _buttons; }
    AppBottomButton *addButton() const { return _addButton; }
    QString connectLabel() const { return _connectLabel; }

    void chooseSex(const QString &sex);
    void chooseConnect(const QString &label);
    void chooseRelation(const QString &relation); // one of the picker's entries
    void customRelation(const QString &text);     // what the custom relation dialog handed over
    void save();
    void remove();

private:
    void fillIn();
    void syncChoices();
    MediationContactInfo _contact;
    MediationContactModel *_model;
    TitleTextFieldItem *_name;
    TitleTextFieldItem *_phone;
    TitleTextFieldItem *_relation;
    QList<QRadioButton *> _sex;
    QList<QRadioButton *> _connect;
    std::optional<QString> _chosenSex;
    QString _connectLabel = QStringLiteral("未验证");
    AppBottomButtons *_buttons = nullptr;
    AppBottomButton *_addButton = nullptr;
    bool _running = false;
};
