#include "ui/pages/mine/mine_pages.h"

namespace minepages {
void installPersonalPages() {}
} // namespace minepages
