#include "ui/pages/address_list/address_book_views.h"

#include "ui/pages/address_list/address_book_page.h"

#include "ui/pages/address_list/create/create_company_page.h"
#include "ui/pages/address_list/join_company_page.h"
#include "ui/pages/address_list/review/join_or_create_company_review_list_page.h"
#include "ui/pages/root/tab_page.h"

namespace addressbook {
void installViews() {
    Views v;
    v.join = [] { return static_cast<QWidget *>(new JoinCompanyPage); };
    v.create = [](CompanyType type, CreateCompanyController *controller, const std::optional<CompanyCreateInfo> &resubmit) {
        return static_cast<QWidget *>(new CreateCompanyPage(type, controller, resubmit));
    };
    v.history = [] { return static_cast<QWidget *>(new JoinCompanyReviewListPage); };
    setViews(std::move(v));
    // A refused creation sent again, from the history or from its notice: the address book's tab
    // comes forward with its creation form filled in.
    JoinCompanyReviewListPage::setResubmitHandler([](const CompanyCreateInfo &info) {
        if (TabPage *tabs = TabPage::tabPageKey())
            tabs->changeSelectPage(2);
        if (AddressBookPage *book = AddressBookPage::addressBookPageKey())
            book->showCreateCompany(info);
    });
}
} // namespace addressbook
