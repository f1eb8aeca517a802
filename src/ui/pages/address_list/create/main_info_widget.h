#pragma once
// The form in which a user applies to create a law firm or an external mediation organisation: the
// business licence, the identifiers and names, the service areas and, optionally, the person in
// charge's identity card and contact data. The platform's recognition of an uploaded photo fills
// fields; a recognition that answers after its photo was removed or replaced fills nothing, and
// removing a photo empties the fields its recognition filled (unless the user has changed them since).
#include "model/entity/account_info.h"
#include "model/entity/address_info.h"
#include "model/entity/company_review_info.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

class AppBottomButton;
class CompanyCreateModel;
class CreateCompanyController;
class FileSingleUploadController;
class FileSingleUploadWidget;
class QLabel;
class QLineEdit;
class TitleTextFieldItem;

// The read-only field of the service areas: the chosen names over two to ten lines, a click (or
// Enter and Space) opens the area selector.
class ServiceAreaField : public QWidget {
    Q_OBJECT
public:
    ServiceAreaField(const QString &hint, std::function<void()> onTap, QWidget *parent = nullptr);
    QString text() const { return _text; }
    void setText(const QString &text);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QString _hint;
    QString _text;
    std::function<void()> _onTap;
};

class MainInfoWidget : public QWidget {
    Q_OBJECT
public:
    // createInfo fills the form only when it is of companyType. model: the page's model.
    MainInfoWidget(CompanyType companyType, const std::optional<CompanyCreateInfo> &createInfo,
                   CreateCompanyController *controller, CompanyCreateModel *model, QWidget *parent = nullptr);
    ~MainInfoWidget() override;

    // Whether any of the text fields holds text (photos do not count).
    bool isEditing() const;
    QCoro::Task<void> submit();
    QCoro::Task<void> selectAddress();
    QCoro::Task<void> selectValidity();

    TitleTextFieldItem *licenseNumberField() const { return _licenseNumber; }
    TitleTextFieldItem *companyNameField() const { return _companyName; }
    TitleTextFieldItem *companyNickNameField() const { return _companyNickName; }
    TitleTextFieldItem *corporateNameField() const { return _corporateName; }
    TitleTextFieldItem *corporatePhoneField() const { return _corporatePhone; }
    TitleTextFieldItem *corporateIdCardNumberField() const { return _corporateIdCard; }
    TitleTextFieldItem *corporateIdCardValidityField() const { return _corporateValidity; }
    ServiceAreaField *addressField() const { return _address; }
    FileSingleUploadWidget *licenseSlot() const { return _licenseSlot; }
    FileSingleUploadWidget *idCardFrontSlot() const { return _frontSlot; }
    FileSingleUploadWidget *idCardBackSlot() const { return _backSlot; }
    FileSingleUploadController *licenseFileController() const { return _licenseFile; }
    FileSingleUploadController *idCardFrontFileController() const { return _frontFile; }
    FileSingleUploadController *idCardBackFileController() const { return _backFile; }
    AppBottomButton *createButton() const { return _create; }
    const std::optional<IDCardInfo> &idCardInfo() const { return _idCardInfo; }
    const QList<AddressInfo> &selectedAreaList() const { return _selectedAreaList; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    enum class Slot { license, front, back };
    // What one photo's recognition did: which upload it belongs to and what it wrote where.
    struct Recognition {
        std::uint64_t generation = 0;
        std::optional<QString> fileId;
        QList<QPair<QPointer<QLineEdit>, QString>> filled;
    };

    void prefill();
    void registerEditingQuestion();
    void onUploaded(Slot slot, const FileUploadInfo &info);
    void onSlotChanged(Slot slot);
    QCoro::Task<void> recognise(Slot slot, QString fileId, std::uint64_t generation);
    void fill(Recognition &r, TitleTextFieldItem *field, const std::optional<QString> &value);
    FileSingleUploadController *controllerOf(Slot slot) const;

    CompanyType _companyType;
    bool _isLawFirm;
    std::optional<CompanyCreateInfo> _initialInfo;
    QPointer<CompanyCreateModel> _model;
    CreateCompanyController *_controller;

    TitleTextFieldItem *_licenseNumber = nullptr;
    TitleTextFieldItem *_companyName = nullptr;
    TitleTextFieldItem *_companyNickName = nullptr;
    TitleTextFieldItem *_corporateName = nullptr;
    TitleTextFieldItem *_corporatePhone = nullptr;
    TitleTextFieldItem *_corporateIdCard = nullptr;
    TitleTextFieldItem *_corporateValidity = nullptr;
    ServiceAreaField *_address = nullptr;
    FileSingleUploadController *_licenseFile;
    FileSingleUploadController *_frontFile;
    FileSingleUploadController *_backFile;
    FileSingleUploadWidget *_licenseSlot = nullptr;
    FileSingleUploadWidget *_frontSlot = nullptr;
    FileSingleUploadWidget *_backSlot = nullptr;
    AppBottomButton *_create = nullptr;

    std::optional<IDCardInfo> _idCardInfo;
    QList<AddressInfo> _selectedAreaList;
    QHash<int, Recognition> _recognitions;
    bool _submitting = false;
    bool _picking = false;
};
