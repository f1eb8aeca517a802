#pragma once
// The views the address book shows beside its column that are built by the joining and creating side of the
// organisations: the join search, the two creation forms and the application history. That side installs
// their makers at start; the address book asks for them.
#include "model/entity/company.h"
#include "model/entity/company_review_info.h"

#include <functional>
#include <optional>

class QWidget;

// Says whether a creation form on screen holds data the user has not submitted. A creation view registers its
// question while it is on screen and removes it when it leaves; without one, nothing is being edited.
class CreateCompanyController {
public:
    void setJudgeIsEditing(std::function<bool()> judge) { _judge = std::move(judge); }
    void clearJudgeIsEditing() { _judge = nullptr; }
    bool isEditing() const { return _judge && _judge(); }

private:
    std::function<bool()> _judge;
};

namespace addressbook {

using JoinViewMaker = std::function<QWidget *()>;
// type: law firm or external mediation; resubmit: the rejected application to show again, if any.
using CreateViewMaker = std::function<QWidget *(CompanyType type, CreateCompanyController *controller,
                                                const std::optional<CompanyCreateInfo> &resubmit)>;
using HistoryViewMaker = std::function<QWidget *()>;

struct Views {
    JoinViewMaker join;
    CreateViewMaker create;
    HistoryViewMaker history;
};

void setViews(Views views);
const Views &views();

// Installs the makers of the joining and creating side; main() calls it once before the first window.
void installViews(); // address_list/address_book_views_install.cpp

} // namespace addressbook
