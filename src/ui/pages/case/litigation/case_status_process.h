#pragma once
// The litigation-status time line of a case, in the side window "诉讼状态": one vertical step per
// step the platform approved, its review date on the left and its label on the right.
#include "ui/widgets/provider_widget.h"
#include "view_model/case/mediate/mediate_info_model.h"

#include <QWidget>

class CaseStatusProcessPage : public QWidget {
    Q_OBJECT
public:
    explicit CaseStatusProcessPage(QString caseId, QWidget *parent = nullptr);
    MediateCaseStatusModel *model() const { return _body->model(); }

private:
    QWidget *build(MediateCaseStatusModel *m, QWidget *current);
    QString _caseId;
    ProviderWidget<MediateCaseStatusModel> *_body;
};
