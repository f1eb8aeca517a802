#pragma once
// Whether the user may report the next step of a litigation case: not while an earlier report waits
// for the platform's review, and not once the case has reached a stage that ends the litigation
// (rejected, withdrawn, settled, execution ended or closed).
#include "model/entity/case_info.h"

bool canUpdateLitigationCase(const CaseInfoDetail &info);
