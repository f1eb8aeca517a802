#pragma once
// The form that binds a new settlement account: the holder (typed for a personal account, one of the
// user's organisations for an organisation account), the card number grouped by four as it is typed,
// the bank from the bank chooser, the branch and the branch's province and city from the area selector.
// Closes its window with true once the card was added; a failure keeps everything entered.
#include "model/entity/address_info.h"
#include "model/entity/bank_card_info.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class AppBottomButton;
class BankCardModel;
class TitleTextFieldItem;

class BankCardAddPage : public QWidget {
    Q_OBJECT
public:
    explicit BankCardAddPage(BankCardType type, QWidget *parent = nullptr);
    ~BankCardAddPage() override;

    BankCardType type() const { return _type; }
    TitleTextFieldItem *nameField() const { return _name; }
    TitleTextFieldItem *cardNoField() const { return _cardNo; }
    TitleTextFieldItem *bankField() const { return _bank; }
    TitleTextFieldItem *openBankField() const { return _openBank; }
    TitleTextFieldItem *areaField() const { return _area; }
    AppBottomButton *confirmButton() const { return _confirm; }
    const QString &companyId() const { return _companyId; }

    QCoro::Task<void> chooseCompany();
    QCoro::Task<void> chooseBank();
    QCoro::Task<void> chooseArea();
    QCoro::Task<void> submit();
    // The area as the selector handed it back: a province holding the chosen city as its first node.
    void setArea(const AddressInfo &province);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isPersonType() const { return _type == BankCardType::person; }

    BankCardType _type;
    BankCardModel *_model;
    TitleTextFieldItem *_name;
    TitleTextFieldItem *_cardNo;
    TitleTextFieldItem *_bank;
    TitleTextFieldItem *_openBank;
    TitleTextFieldItem *_area;
    AppBottomButton *_confirm;
    std::optional<BankOrgan> _bankOrgan;
    std::optional<AddressInfo> _province;
    QString _companyId;
    bool _submitting = false;
};
