#pragma once
// The case's materials ("组卷列表"): every document as a row to tick and drag into print order,
// opened by its name or file link, and the ticked ones printed in one run ("一键打印") as one A4
// document through the system's print dialog.
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

#include <QCoroTask>
#include <optional>

#include "view_model/case/litigation/case_material_model.h"

class NoStateRoundCheckBox;
class MyButton;
class MyReorderableList;
class ReorderableColumn;
class QStackedLayout;

class LitigationInfoMaterialPage : public QWidget {
    Q_OBJECT
public:
    // The model stays the caller's (the case page keeps it while the user moves between views).
    explicit LitigationInfoMaterialPage(CaseMaterialModel *model, QWidget *parent = nullptr);

    // A self-contained view for the case page's menu: its own model, loaded at once.
    static QWidget *create(const QString &caseId, const std::optional<QString> &assetPkgId,
                           const std::optional<QString> &projectEvidenceId, QWidget *parent = nullptr);

    CaseMaterialModel *model() const { return _model; }
    // Who reloads the case's documents after a template page closed: by default the model itself;
    // a case page that holds the list reloads its own (and builds this view again).
    void setReloadAfterTemplate(std::function<void()> reload) { _reloadAfterTemplate = std::move(reload); }
    NoStateRoundCheckBox *selectAllBox() const { return _all; }
    MyButton *printButton() const { return _print; }
    ReorderableColumn *column() const { return _column; }
    MyReorderableList *reorderableList() const { return _list; }
    // The row of a document, and its check box.
    QWidget *row(const QString &id) const;
    NoStateRoundCheckBox *rowCheckBox(const QString &id) const;

    QCoro::Task<void> showDocTemplateDetail(QString id);
    QCoro::Task<void> printDocument();

signals:
    // A print run ended: printed (true) or failed (false); nothing for a cancelled dialog.
    void printFinished(bool ok);

private:
    void sync();
    void rebuildRows();
    QWidget *buildRow(const QString &id, int state);

    QPointer<CaseMaterialModel> _model;
    QStackedLayout *_stack;
    QWidget *_content;
    QWidget *_state = nullptr;
    NoStateRoundCheckBox *_all;
    MyButton *_print;
    ReorderableColumn *_column = nullptr;
    MyReorderableList *_list = nullptr;
    QWidget *_listHolder;
    QWidget *_empty = nullptr;
    QStringList _shownIds;
    QHash<QString, QPointer<NoStateRoundCheckBox>> _boxes;
    bool _printing = false;
    std::function<void()> _reloadAfterTemplate;
};
