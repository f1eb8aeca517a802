#pragma once
// The second step of the qualification: the practising certificate's photograph and particulars,
// submitted with the identity-card files of the first step (none for a real-name verified user).
// The photograph stays on this computer until "提交" stores it, again on each press.
#include <QCoroTask>
#include <QWidget>
#include <optional>

class AuthQualificationModel;
class MyButton;
class QualificationPhotoTile;
class TitleTextFieldItem;

class AuthQualificationPage : public QWidget {
    Q_OBJECT
public:
    AuthQualificationPage(std::optional<QString> frontFileId = std::nullopt, std::optional<QString> backFileId = std::nullopt,
                          std::optional<QString> frontFileName = std::nullopt,
                          std::optional<QString> backFileName = std::nullopt, QWidget *parent = nullptr);
    ~AuthQualificationPage() override;

    AuthQualificationModel *model() const { return _model; }
    QualificationPhotoTile *certificateTile() const { return _certificateTile; }
    TitleTextFieldItem *organisationField() const { return _fields[0]; }
    TitleTextFieldItem *categoryField() const { return _fields[1]; }
    TitleTextFieldItem *numberField() const { return _fields[2]; }
    TitleTextFieldItem *authorityField() const { return _fields[3]; }
    TitleTextFieldItem *dateField() const { return _fields[4]; }
    MyButton *submitButton() const { return _submit; }

private:
    QCoro::Task<void> pickDate();
    QCoro::Task<void> submit();

    std::optional<QString> _frontFileId, _backFileId, _frontFileName, _backFileName;
    AuthQualificationModel *_model;
    QualificationPhotoTile *_certificateTile;
    TitleTextFieldItem *_fields[5];
    MyButton *_submit;
    bool _submitting = false;
};
