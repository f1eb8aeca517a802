#pragma once
// The centre dialog (a fixed-size card with "取消" and "确认" at its foot) and the text input dialog.
#include <QValidator>
#include <functional>
#include <optional>

#include "ui/widgets/loading_overlay.h" // showProgressDialog
#include "ui/widgets/page_stack.h"

class AppBottomButtons;
class DecoratedBox;

class CenterDialog : public ModalOverlay {
    Q_OBJECT
public:
    CenterDialog(QWidget *content, std::function<void()> onConfirm, int height, int width,
                 std::function<void()> onLeftPressed, QWidget *parent = nullptr);
    QRect contentRect() const override;
    void setProgress(double p) override;
    QWidget *card() const;
    AppBottomButtons *buttons() const { return _buttons; }

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void layoutCard();
    QWidget *_card;
    AppBottomButtons *_buttons;
    int _w, _h;
};

struct CenterDialogOptions {
    int height = 350;
    int width = 400;
    std::function<void()> onLeftPressed; // default: close without a value
    QString title;                       // the title the content shows, the dialog's name for a screen reader
};

// Opens the dialog on the nearest page stack of `opener`. The confirm action closes the dialog itself
// with DialogHelper::close(content, value); a confirm action that does not close it leaves it open.
Route *openCenterDialog(QWidget *content, QWidget *opener, std::function<void()> onConfirm,
                        const CenterDialogOptions &options = {});

template <typename T = QVariant>
QCoro::Task<std::optional<T>> showCenterDialog(QWidget *content, QWidget *opener, std::function<void()> onConfirm,
                                               const CenterDialogOptions &options = {}) {
    return awaitRoute<T>(openCenterDialog(content, opener, std::move(onConfirm), options), opener);
}

// A 400 by 300 dialog with a title and a multi-line field. "确认" on an empty field shows
// "请输入内容" and keeps the dialog; any other text (spaces included) is handed back as typed.
// `validator` stands for the input rules of the field (optional; called on every change).
Route *openTextInputDialog(QWidget *opener, const QString &hint, const QString &title,
                           const std::optional<QString> &content = std::nullopt,
                           std::function<QString(const QString &)> inputFormatter = {});
QCoro::Task<std::optional<QString>> showTextInputDialog(QWidget *opener, const QString &hint, const QString &title,
                                                        const std::optional<QString> &content = std::nullopt,
                                                        std::function<QString(const QString &)> inputFormatter = {});
