#pragma once
// One submitted progress report with its review, shown in the side window "审核详情": the state card
// with its picture and time, the report's rows and attachments, and "取消申请" while under review.
#include "view_model/case/case_handle_type.h"
#include "view_model/case/case_list_status.h"

#include <QPointer>
#include <QWidget>

class CaseReviewModel;
class QVBoxLayout;
#include "ui/widgets/app_bottom_button.h"

class CaseReviewDetailPage : public QWidget {
    Q_OBJECT
public:
    CaseReviewDetailPage(QString id, CaseHandleType handleType, QWidget *parent = nullptr);
    ~CaseReviewDetailPage() override;

    CaseReviewModel *model() const { return _model; }
    AppBottomButton *cancelButton() const { return _cancel; }

    // The picture of a review state, and the title.
    static QString stateImage(int reviewStatus);

private:
    void rebuild();
    void cancel();

    QString _id;
    CaseReviewModel *_model;
    QVBoxLayout *_layout;
    QWidget *_body = nullptr;
    QPointer<AppBottomButton> _cancel;
};
