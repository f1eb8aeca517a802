#pragma once
// Moved to ui/pages/case/widget/widgets.h; kept so code that still includes the old path builds.
#include "ui/pages/case/widget/widgets.h"
