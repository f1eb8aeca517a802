#pragma once
// The outcome chooser of the mediation progress update: "达成调解" or "调解未果" on the left, the form of
// the chosen outcome in a card on the right, and "取消" / "提交" under both. A submission keeps the
// loading overlay up at least a second, and "提交" is disabled while it runs.
#include "view_model/case/mediate/mediate_status_update_model.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class AppBottomButtons;
class QAbstractButton;
class QScrollArea;
class QVBoxLayout;
class TitleTextFieldItem;
class FileBulkUploadWidget;

class MediateUpdateWidget : public QWidget {
    Q_OBJECT
public:
    MediateUpdateWidget(MediateStatusUpdateModel *model, std::function<void(const MediateSummary &)> onComplete,
                        QWidget *parent = nullptr);

    MediateUpdateForm *form() const { return _form; }
    QList<QAbstractButton *> choiceButtons() const { return _choices; }
    AppBottomButtons *buttons() const { return _buttons; }
    // The items of the form on show, by title.
    TitleTextFieldItem *field(const QString &title) const;
    QList<FileBulkUploadWidget *> attachmentLists() const { return _files; }

    // The submission of "提交"; completes when the overlay went.
    QCoro::Task<void> submit();

private:
    void buildUpdateWidget();
    void buildUpdateItems();
    QCoro::Task<void> pickMediationDate(TitleTextFieldItem *item);
    QCoro::Task<void> pickMethod(TitleTextFieldItem *item);
    QCoro::Task<void> pickAgreedDate(TitleTextFieldItem *item);

    MediateStatusUpdateModel *_model;
    MediateUpdateForm *_form;
    std::function<void(const MediateSummary &)> _onComplete;
    QList<QAbstractButton *> _choices;
    QVBoxLayout *_choiceColumn;
    QWidget *_items = nullptr;
    QScrollArea *_scroll;
    QList<TitleTextFieldItem *> _fields;
    QList<FileBulkUploadWidget *> _files;
    AppBottomButtons *_buttons;
    bool _submitting = false;
};

// What was reported, after a successful submission: the blue card with the status and today's
// date, then one line per entry of the summary.
class MediateUpdateCompleteWidget : public QWidget {
    Q_OBJECT
public:
    MediateUpdateCompleteWidget(MediateStatus status, const MediateSummary &summary, QWidget *parent = nullptr);
};
