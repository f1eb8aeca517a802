#include "ui/pages/case/case_pages_install.h"

namespace casepages {

void installLitigationListPages() {}

} // namespace casepages
