#include "ui/pages/case/case_pages_install.h"

namespace casepages {

void installLitigationDocumentPages() {}

} // namespace casepages
