#pragma once
// The particulars of a case: the creditor, each debtor, the guarantor and the debt's own items, each
// a titled grid of label/value cells.
#include "model/entity/case_info.h"

#include <QWidget>

class LitigationInfoDetailPage : public QWidget {
    Q_OBJECT
public:
    explicit LitigationInfoDetailPage(CaseInfoDetail infoDetail, QWidget *parent = nullptr);
    // The section titles in their order, for the page's readers and tests.
    QStringList sectionTitles() const { return _titles; }

private:
    CaseInfoDetail _infoDetail;
    QStringList _titles;
};
