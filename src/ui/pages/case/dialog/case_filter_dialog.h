#pragma once
// The filter panel of the litigation and court-mediation lists: projects, creditors, amount bounds,
// areas and stages as the platform offers them. It works on its own copy of the condition: only
// "确认" hands a new condition (the chosen options and the bounds) to the opener.
#include "model/entity/case_search_condition.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>

class QLineEdit;
class QAbstractButton;
class QVBoxLayout;
class AppBottomButtons;

class CaseFilterWidget : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(const CaseSearchCondition &)>;
    CaseFilterWidget(Callback callback, CaseSearchCondition condition, QWidget *parent = nullptr);

    // The panel's working copy.
    const CaseSearchCondition &condition() const { return _c; }
    // Section titles top to bottom.
    QStringList sectionTitles() const;
    // The cells of a section, by title, as shown ("展开全部"/"收起" included).
    QList<QAbstractButton *> cells(const QString &section) const;
    QLineEdit *lowerInput(const QString &section) const;
    QLineEdit *upperInput(const QString &section) const;
    AppBottomButtons *buttons() const { return _buttons; }

    // "确认": checks the bounds, hands the new condition over and closes the window.
    void onFilter();
    // "重置": empties the bounds and every tick; the panel stays.
    void reset();

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    enum class Options { projects, creditors, areas, stages };
    void addTitle(const QString &title);
    void addOptions(const QString &title, Options kind);
    void fillGrid(const QString &title, Options kind, QWidget *grid);
    void addBounds(const QString &title, std::optional<QString> CaseSearchCondition::*lower,
                   std::optional<QString> CaseSearchCondition::*upper);
    int optionCount(Options kind) const;
    QString optionText(Options kind, int i) const;
    bool *optionSelected(Options kind, int i);
    bool &expanded(Options kind);

    Callback _callback;
    CaseSearchCondition _c;
    QList<int> _stageAt; // shown stage cell -> option index (stages the client does not know are not offered)
    QVBoxLayout *_sections = nullptr;
    AppBottomButtons *_buttons = nullptr;
    QMap<QString, QWidget *> _grids;
    QMap<QString, QPair<QLineEdit *, QLineEdit *>> _inputs;
    QStringList _titles;
    bool _expandedProjects = false, _expandedCreditors = false, _expandedAreas = false, _expandedStages = false;
};

// Opens the panel in a side window titled "筛选条件" over the opener's page stack. The condition is
// copied; the callback gets the new one after "确认". Completes when the window has closed.
QCoro::Task<void> showCaseFilterDialog(QWidget *opener, CaseSearchCondition condition,
                                       CaseFilterWidget::Callback callback);
