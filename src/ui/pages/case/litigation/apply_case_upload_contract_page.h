#pragma once
// The upload of the signed contract ("签约合同"): pictures and PDFs, each stored the moment it is
// picked, then "上传合同" hands them to the application. Closes with true once the platform took them.
#include <QString>
#include <QWidget>

class AppBottomButton;
class ApplyReceiveCaseHistoryModel;
class FileBulkUploadWidget;
class FileBulkUploadWidgetController;

class ApplyCaseUploadContractPage : public QWidget {
    Q_OBJECT
public:
    explicit ApplyCaseUploadContractPage(QString applyId, QWidget *parent = nullptr);
    ~ApplyCaseUploadContractPage() override;
    FileBulkUploadWidgetController *controller() const { return _controller; }
    FileBulkUploadWidget *uploadWidget() const { return _upload; }
    AppBottomButton *submitButton() const { return _submit; }
    void submit();

private:
    QString _applyId;
    ApplyReceiveCaseHistoryModel *_model;
    FileBulkUploadWidgetController *_controller;
    FileBulkUploadWidget *_upload;
    AppBottomButton *_submit;
    bool _sending = false;
};
