#pragma once
// A field of the login and registration forms: a line edit with, at its right end, the SMS-code
// button, the picture-code box and the link "查询机构ID", each only when asked for.
#include <QAbstractButton>
#include <QByteArray>
#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class SmsCodeBtn;

// The box that shows the picture code (or "获取图形验证码" before the first one) and asks for a new one.
class ImgCodeBox : public QAbstractButton {
    Q_OBJECT
public:
    explicit ImgCodeBox(QWidget *parent = nullptr);
    // Shows the code's picture once decoded (off this thread); none: the text instead.
    QCoro::Task<void> setImage(std::optional<QByteArray> bytes);
    bool hasImage() const { return !_pixmap.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QPixmap _pixmap;
    quint64 _loads = 0;
};

struct MyTextFieldOptions {
    int maxLength = 0;
    QString hintText;
    bool digitsOnly = false;
    std::function<QCoro::Task<bool>()> onGetVCode; // the SMS-code button
    std::function<void()> onGetImgCode;            // the picture box
    std::function<void()> onQueryOrgan;           // the link "查询机构ID"
};

class MyTextField : public QWidget {
    Q_OBJECT
public:
    explicit MyTextField(MyTextFieldOptions options, QWidget *parent = nullptr);
    QLineEdit *edit() const { return _edit; }
    QString text() const;
    void setText(const QString &t);
    SmsCodeBtn *smsButton() const { return _sms; }
    ImgCodeBox *imgBox() const { return _img; }
    QAbstractButton *queryLink() const { return _query; }
    void setImage(const std::optional<QByteArray> &bytes);

    // Test hook: the countdown's tick (one second).
    static void setTickIntervalForTesting(int ms);

private:
    QLineEdit *_edit;
    SmsCodeBtn *_sms = nullptr;
    ImgCodeBox *_img = nullptr;
    QAbstractButton *_query = nullptr;
    bool _requesting = false;
};
