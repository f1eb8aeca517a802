/*
 * Registers how the case index page is made for its route kind.
 */
#include "ui/pages/mine/case_index/case_index_register_page.h"
#include "ui/pages/mine/mine_pages.h"

namespace minepages {
void installCaseIndexPages() {
    setMaker(Kind::caseIndexRegister, [] { return new CaseIndexRegisterPage; });
}
} // namespace minepages
