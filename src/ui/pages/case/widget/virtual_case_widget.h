#pragma once
// The platform's cooperation cases, shown in the case tab to a user without an organisation. Taking
// one on is done in the mobile client.
#include "view_model/case/widget/virtual_case_model.h"
#include "ui/widgets/provider_widget.h"

class VirtualCasePage : public ProviderWidget<VirtualCaseModel> {
    Q_OBJECT
public:
    explicit VirtualCasePage(QWidget *parent = nullptr);
};

// The card of one cooperation case.
struct CaseCard;
CaseCard cooperationCaseCard(const CooperationCase &c);
