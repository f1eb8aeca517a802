#pragma once
// One bound bank card: bank, type and holder above the masked number, and "解绑", which unbinds the
// card after a confirmation and closes the window with true.
#include "model/entity/bank_card_info.h"

#include <QCoroTask>
#include <QWidget>

class BankCardModel;
class RippleWidget;

Q_DECLARE_METATYPE(BankCardInfo)

class BankCardDetailPage : public QWidget {
    Q_OBJECT
public:
    explicit BankCardDetailPage(BankCardInfo card, QWidget *parent = nullptr);
    ~BankCardDetailPage() override;
    const BankCardInfo &card() const { return _card; }
    RippleWidget *unbindButton() const { return _unbind; }
    QString shownNumber() const;
    QCoro::Task<void> unbind();

private:
    BankCardInfo _card;
    BankCardModel *_model;
    RippleWidget *_unbind;
    bool _running = false;
};
