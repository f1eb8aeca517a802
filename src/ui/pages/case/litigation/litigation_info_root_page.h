#pragma once
// One litigation case: a menu of views on the left (sub-cases, overview, particulars, case-file
// materials, status history), the chosen view in a card on the right and, when the page is
// editable, the one action that moves the case on in a bar below.
#include "model/entity/company.h"
#include "view_model/case/litigation/litigation_info_model.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/widgets/app_bottom_button.h" // a guarded pointer needs the whole type
class QAbstractButton;
class QHBoxLayout;
class QVBoxLayout;
template <typename M>
class ProviderWidget;

class LitigationCaseInfoRootPage : public QWidget {
    Q_OBJECT
public:
    enum MenuIndex { subCases = 0, overview = 1, particulars = 2, materials = 3, process = 4 };

    LitigationCaseInfoRootPage(QString caseId, bool editable, QWidget *parent = nullptr);

    LitigationInfoModel *model() const;
    bool editable() const { return _editable; }
    std::optional<int> selectedIndex() const { return _selected; }
    void select(int index);
    // The menu entries on show, top to bottom.
    QList<QAbstractButton *> menuButtons() const { return _menuButtons; }
    // The action bar's button, or null when none is offered.
    AppBottomButton *actionButton() const { return _action; }
    QWidget *contentView() const { return _contentView; }
    QWidget *backButton() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *build(QWidget *current);
    void fillBody();
    QWidget *buildCaseInfo(const CaseInfoDetail &info);
    QWidget *buildContentWidget(const CaseInfoDetail &info);
    QWidget *bottomActionButton(const CaseInfoDetail &info);
    void runAction(LitigationCaseAction::Kind kind);
    void showStartExecutionDialog();
    void showCaseClosedPromptDialog(const CaseInfoDetail &info);
    void reload();

    QString _caseId;
    bool _editable;
    std::optional<Company> _company;
    bool _promptShown = false;
    std::optional<int> _selected;
    class MyAppBar *_bar = nullptr;
    LitigationInfoModel *_model = nullptr; // owned by the binding
    ProviderWidget<LitigationInfoModel> *_provider = nullptr;
    QPointer<QWidget> _body;
    QVBoxLayout *_menuLayout = nullptr;
    QVBoxLayout *_contentLayout = nullptr;
    QVBoxLayout *_actionLayout = nullptr;
    QList<QAbstractButton *> _menuButtons;
    QPointer<QWidget> _contentView;
    QPointer<AppBottomButton> _action;
};
