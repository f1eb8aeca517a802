#pragma once
// Before a law firm applies for a package's cases: the user confirms and picks the areas in which he
// wants cases. Gives the picked areas in the order picked, ["全部"] when every area is picked, or
// nothing after "取消" or a click beside the dialog.
#include <QCoroTask>
#include <QStringList>
#include <QWidget>
#include <optional>

class NoStateRoundCheckBox;

class ApplyCaseDialogWidget : public QWidget {
    Q_OBJECT
public:
    explicit ApplyCaseDialogWidget(QStringList areas, QWidget *parent = nullptr);
    const QStringList &choice() const { return _choice; }
    bool allChosen() const { return _choice.size() == _areas.size(); }
    NoStateRoundCheckBox *allBox() const { return _all; }
    QList<NoStateRoundCheckBox *> areaBoxes() const { return _boxes; }
    // "确认": the toast for an empty choice (the dialog stays), else closes with the choice.
    void confirm();

private:
    void refresh();
    QStringList _areas;
    QStringList _choice; // insertion-ordered, without repeats
    NoStateRoundCheckBox *_all;
    QList<NoStateRoundCheckBox *> _boxes;
};

QCoro::Task<std::optional<QStringList>> showApplyCaseDialog(QWidget *opener, QStringList areas);
