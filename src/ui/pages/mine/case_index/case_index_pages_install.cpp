#include "ui/pages/mine/mine_pages.h"

namespace minepages {
void installCaseIndexPages() {}
} // namespace minepages
