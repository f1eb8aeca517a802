#pragma once
// The first step of the qualification: both sides of the identity card. The photographs stay on
// this computer until "下一步", which stores both in one request and hands the stored files to the
// certificate step; picking, replacing or removing a photo sends nothing.
#include <QCoroTask>
#include <QWidget>

class AuthQualificationModel;
class MyButton;
class QualificationPhotoTile;

class AuthQualificationIdCardPage : public QWidget {
    Q_OBJECT
public:
    explicit AuthQualificationIdCardPage(QWidget *parent = nullptr);
    ~AuthQualificationIdCardPage() override;

    AuthQualificationModel *model() const { return _model; }
    QualificationPhotoTile *frontTile() const { return _frontTile; }
    QualificationPhotoTile *backTile() const { return _backTile; }
    MyButton *nextButton() const { return _next; }

private:
    QCoro::Task<void> next();

    AuthQualificationModel *_model;
    QualificationPhotoTile *_frontTile;
    QualificationPhotoTile *_backTile;
    MyButton *_next;
    bool _uploading = false;
};
