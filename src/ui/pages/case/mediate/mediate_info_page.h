#pragma once
// The mediation case page "案件详情": the menu of three views on the left (overview, particulars,
// mediation history), the chosen view in a card on the right, and one action under both: the outcome
// report, or the hand-over to litigation or execution.
#include "model/entity/mediate_info.h"
#include "ui/widgets/provider_widget.h"
#include "view_model/case/mediate/mediate_info_model.h"

#include <QWidget>
#include <functional>

class AppBottomButton;
class QAbstractButton;

class MediateCaseInfoPage : public QWidget {
    Q_OBJECT
public:
    explicit MediateCaseInfoPage(MediateInfo row, QWidget *parent = nullptr);
    MediateInfoModel *model() const { return _body->model(); }
    int menuIndex() const { return _menu; }
    QList<QAbstractButton *> menuButtons() const { return _menuButtons; }
    AppBottomButton *actionButton() const { return _action; }
    QWidget *contentView() const { return _content; }

    // The case-status link of the overview: opens the approved-steps time line.
    QCoro::Task<void> openStatusTimeline();

private:
    QWidget *build(MediateInfoModel *m, QWidget *current);
    QWidget *_caseInfoCard(const MediateInfoDetail &d);
    QWidget *_buildContentWidget(MediateInfoModel *m);
    AppBottomButton *_bottomActionButton(const MediateInfoDetail &d);
    QCoro::Task<void> act();

    MediateInfo _row;
    int _menu = 0;
    ProviderWidget<MediateInfoModel> *_body;
    QList<QAbstractButton *> _menuButtons;
    AppBottomButton *_action = nullptr;
    QWidget *_content = nullptr;
};
