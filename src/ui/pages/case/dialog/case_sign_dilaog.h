#pragma once
// The cooperation agreement a supplier accepts before taking cases: the notice naming the rule
// documents (each opens in a preview), the contract itself, "取消" and "同意". Gives true after
// "同意", nothing otherwise.
#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AppBottomButtons;
class QLabel;

// The preview of a stored PDF; a stand-in until the file preview exists.
using FilePreviewMaker = std::function<QWidget *(const QString &fileId, const QString &suffix)>;
void setFilePreviewMaker(FilePreviewMaker maker);
QWidget *makeFilePreview(const QString &fileId, const QString &suffix);
// A rule document in a second side window (width share 2.6).
QCoro::Task<void> showFileReviewDialog(QWidget *opener, QString fileId, QString title);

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
