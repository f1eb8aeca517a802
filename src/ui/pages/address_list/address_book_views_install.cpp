#include "ui/pages/address_list/address_book_views.h"

namespace addressbook {
void installViews() {}
} // namespace addressbook
