#pragma once
// The first three status tabs of the litigation, execution and court-mediation case lists. Compared
// by value only; the case search condition and the mediation list requests code them as "0", "1", "2".
enum class CaseStatus { pending, doing, completed };
