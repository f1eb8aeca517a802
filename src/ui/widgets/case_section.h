#pragma once
// Moved to ui/pages/case/view_data; kept so code that still includes the old path builds.
#include "ui/pages/case/view_data/case_handle_type.h"
#include "ui/pages/case/view_data/case_status.h"
