#pragma once
// The first step of the qualification: both sides of the identity card. Each photograph is stored
// by its upload tile as soon as it is picked; "下一步" hands the stored files to the certificate step.
#include <QWidget>

class FileSingleUploadController;
class FileSingleUploadWidget;
class MyButton;

class AuthQualificationIdCardPage : public QWidget {
    Q_OBJECT
public:
    explicit AuthQualificationIdCardPage(QWidget *parent = nullptr);
    FileSingleUploadController *front() const { return _front; }
    FileSingleUploadController *back() const { return _back; }
    FileSingleUploadWidget *frontTile() const { return _frontTile; }
    FileSingleUploadWidget *backTile() const { return _backTile; }
    MyButton *nextButton() const { return _next; }

private:
    void next();
    FileSingleUploadController *_front;
    FileSingleUploadController *_back;
    FileSingleUploadWidget *_frontTile;
    FileSingleUploadWidget *_backTile;
    MyButton *_next;
};

namespace qualificationphotos {
// The information toast for a photo slot that cannot be sent yet (none when it can): the missing
// text, a failed upload, or one still running.
QString problem(const FileSingleUploadController *slot, const QString &missingText);
} // namespace qualificationphotos
