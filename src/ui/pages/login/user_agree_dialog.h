#pragma once
// The sheet that asks, on the first start, for the acceptance of the user agreement, the privacy
// policy and the secrecy agreement. Neither the barrier nor the back key closes it.
#include <optional>

#include "ui/widgets/page_stack.h"

class MyButton;
class QLabel;

class UserAgreeDialog : public ModalOverlay {
    Q_OBJECT
public:
    explicit UserAgreeDialog(QWidget *parent = nullptr);
    QRect contentRect() const override;
    void setProgress(double p) override;
    MyButton *refuseButton() const { return _refuse; }
    MyButton *agreeButton() const { return _agree; }
    QLabel *paragraph() const { return _paragraph; }
    QWidget *card() const { return _card; }
    static constexpr int kMaxWidth = 640;
    // The paragraph's links, text and key, in reading order; openLink opens one by its key.
    static QList<std::pair<QString, QString>> links();
    void openLink(const QString &which);

    // Opens the sheet on the stack of `context`; true for "同意并继续", false for "不同意", no value
    // when it was closed any other way.
    static Route *open(QWidget *context);
    static QCoro::Task<std::optional<bool>> show(QWidget *context);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void layoutCard();
    QWidget *_card;
    QLabel *_paragraph;
    MyButton *_refuse;
    MyButton *_agree;
};
