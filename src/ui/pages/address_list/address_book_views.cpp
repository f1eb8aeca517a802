/*
 * Keeps one process-wide set of view makers that installation replaces and readers borrow.
 */
#include "ui/pages/address_list/address_book_views.h"

namespace addressbook {
namespace {
Views &stored() {
    static Views v;
    return v;
}
} // namespace

void setViews(Views views) { stored() = std::move(views); }
const Views &views() { return stored(); }

} // namespace addressbook
