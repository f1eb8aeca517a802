#pragma once
// The particulars of a litigation case as titled sections of label/value cells: the creditor, each
// debtor, the guarantor and the debt's own items. A section without cells is left out.
#include "model/entity/case_info.h"

#include <QList>
#include <QPair>
#include <QString>

struct LitigationInfoSection {
    QString title;
    QList<QPair<QString, QString>> cells; // label (with its "：") and value
};

QList<LitigationInfoSection> buildLitigationInfoSections(const CaseInfoDetail &info);
// "男" for "1", "女" for "2", anything else unchanged.
QString litigationSexText(const QString &code);
