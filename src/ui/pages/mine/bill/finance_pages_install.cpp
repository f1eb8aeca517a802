#include "ui/pages/mine/mine_pages.h"

namespace minepages {
void installFinancePages() {}
} // namespace minepages
