#pragma once
// What the case tab hands the list page of a status tab: the three things it gives every list. The case
// tab tells a page that implements CaseListSlot each time it rebuilds while that page is shown.
#include "view_model/case/case_handle_type.h"

#include <QString>
#include <functional>

class QWidget;

struct CaseListContext {
    CaseHandleType section = CaseHandleType::litigation;
    int tabIndex = 0;                       // 0..3; 0 in the repayment section
    std::function<QString()> searchText;    // the case tab's current search text
    std::function<void()> clearSearch;      // empties the box without a rebuild
    std::function<void()> nextTab;          // after a successful claim; empty where there is none
};

class CaseListSlot {
public:
    virtual ~CaseListSlot() = default;
    // The case tab rebuilt; caseTabShown tells whether the main window shows the case tab.
    virtual void caseTabRebuilt(bool caseTabShown) = 0;
};
