#pragma once
// Numbers shown masked: a member's hidden mobile number, identity and certificate numbers. The
// full number never reaches the screen; only the request carries it.
#include <QString>

namespace maskutil {
// Keeps at most the first three and the last four characters in the clear, and never more than the
// length less four, so at least four characters are hidden whatever the length: "13800138000" gives
// "138****8000", "1234567" gives "1****67", a text of four characters or fewer gives "****". The
// empty text stays empty.
QString mask(const QString &number);
} // namespace maskutil
