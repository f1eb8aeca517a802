#pragma once
// The sub-cases of a litigation case as tiles; a tile opens its case read-only.
#include "model/entity/case_info.h"

#include <QList>
#include <QWidget>

class ColumnGrid;

class LitigationInfoChildListPage : public QWidget {
    Q_OBJECT
public:
    explicit LitigationInfoChildListPage(QList<CaseInfo> subCases, QWidget *parent = nullptr);
    ColumnGrid *grid() const { return _grid; }

private:
    QWidget *buildTile(const CaseInfo &info);
    QList<CaseInfo> _subCases;
    ColumnGrid *_grid;
};
