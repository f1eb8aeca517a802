#pragma once
// The dialog that offers a newer build of the client: the platform's release notes and "立即更新",
// which opens the offered build's download address in the system browser and leaves the dialog up. An
// update that is not forced may be declined with "取消" or a back action (Escape); a forced one cannot
// be closed at all. A click beside the dialog never closes it.
#include <QCoroTask>
#include <QPointer>

#include "model/entity/account_info.h"
#include "ui/widgets/page_stack.h"

class QLabel;
class QPushButton;

class UpdateDialog : public ModalOverlay {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 500;
    static constexpr int kSideGap = 32;

    explicit UpdateDialog(AppRemoteVersionInfo info, QWidget *parent = nullptr);
    const AppRemoteVersionInfo &info() const { return _info; }
    QRect contentRect() const override;
    void setProgress(double p) override;
    QWidget *card() const { return _card; }
    QLabel *contentLabel() const { return _content; }
    QPushButton *cancelButton() const { return _cancel; } // null when forced
    QPushButton *updateButton() const { return _update; }

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void layoutCard();
    AppRemoteVersionInfo _info;
    QWidget *_card;
    QLabel *_content;
    QPushButton *_cancel = nullptr;
    QPushButton *_update;
};

// Shows the dialog over the whole window (the root stack) and returns its route.
Route *openUpdateDialog(QWidget *opener, const AppRemoteVersionInfo &info);
// The same, completing when the dialog has closed.
QCoro::Task<void> showUpdateDialog(QWidget *opener, AppRemoteVersionInfo info);

// The home page's check at start: waits (2 s) and asks the platform with a model of its own. The newer
// build offered, or nothing when there is none, the opener has gone or the check failed; the home
// page shows the dialog in its turn among the dialogs of the start.
QCoro::Task<std::optional<AppRemoteVersionInfo>> checkUpdateAtStart(QPointer<QWidget> opener);
// Test hook: the wait before the check (2000 ms).
void setStartUpdateCheckDelayForTesting(int ms);
