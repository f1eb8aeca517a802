/*
 * Registers how five finance pages are made, each under its Kind, so that code asking for a kind
 * needs no page header. A page is built when its maker runs and has no parent yet, so the caller
 * must take it over.
 */
#include "ui/pages/mine/mine_pages.h"

#include "ui/pages/mine/bank_card_page.h"
#include "ui/pages/mine/bill/bill_detail_list_page.h"
#include "ui/pages/mine/bill/pay_able_list_page.h"
#include "ui/pages/mine/cash_out_log_page.h"
#include "ui/pages/mine/organ_bill_page.h"

namespace minepages {
void installFinancePages() {
    setMaker(Kind::organBill, [] { return static_cast<QWidget *>(new OrganBillPage); });
    setMaker(Kind::bankCard, [] { return static_cast<QWidget *>(new BankCardPage); });
    setMaker(Kind::payAbleList, [] { return static_cast<QWidget *>(new PayAbleListPage); });
    setMaker(Kind::billDetailList, [] { return static_cast<QWidget *>(new BillDetailListPage); });
    setMaker(Kind::cashOutLog, [] { return static_cast<QWidget *>(new CashOutLogPage); });
}
} // namespace minepages
