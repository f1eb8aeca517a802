#pragma once
// Where the home page's links lead: web addresses (http and https only, in the system browser) and
// the news detail page in a side window.
#include <QString>

#include "model/entity/information_info.h"

class QWidget;

namespace homelinks {
void openWeb(const QString &address);
void openNewsDetail(QWidget *opener, const InformationInfo &info, const QString &title);
} // namespace homelinks
