#pragma once
// The cooperation agreement a supplier accepts before taking cases: the notice naming the rule
// documents (each opens in a preview), the contract itself, "取消" and "同意". Gives true after
// "同意", nothing otherwise.
#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

class AppBottomButtons;
class QLabel;

class CaseSignWidget : public QWidget {
    Q_OBJECT
public:
    CaseSignWidget(const std::optional<QString> &contractFileId, bool supplier, QWidget *parent = nullptr);
    QLabel *notice() const { return _notice; }
    QWidget *contract() const { return _contract; }
    AppBottomButtons *buttons() const { return _buttons; }
    // The links of the notice: (shown text, file id, window title).
    struct Link {
        QString text;
        QString fileId;
        QString title;
    };
    static QList<Link> links(bool supplier);

private:
    QLabel *_notice;
    QWidget *_contract;
    AppBottomButtons *_buttons;
};

QCoro::Task<std::optional<bool>> showSignCaseDialog(QWidget *opener, std::optional<QString> contractFileId,
                                                     bool supplier);
