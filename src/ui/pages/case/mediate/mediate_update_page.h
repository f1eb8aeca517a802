#pragma once
// The mediation progress update in the side window "调解状态更新": the case's key facts above the
// outcome form; once a report was accepted, what was reported in its place.
#include "ui/pages/case/mediate/mediate_update_widget.h"
#include "ui/widgets/provider_widget.h"
#include "view_model/case/mediate/mediate_status_update_model.h"

#include <QWidget>

class MediateUpdatePage : public QWidget {
    Q_OBJECT
public:
    explicit MediateUpdatePage(QString mediateId, QWidget *parent = nullptr);
    MediateStatusUpdateModel *model() const { return _body->model(); }
    // The form while it is shown, else null.
    MediateUpdateWidget *updateWidget() const { return _form; }
    bool completed() const { return !_summary.isEmpty(); }

private:
    QWidget *build(MediateStatusUpdateModel *m, QWidget *current);
    ProviderWidget<MediateStatusUpdateModel> *_body;
    QPointer<MediateUpdateWidget> _form;
    MediateSummary _summary;
};
