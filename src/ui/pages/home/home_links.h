#pragma once
// Where the home page's links lead: web addresses (http and https only, in the system browser) and
// the news detail in a side window. The news page belongs to the news work; until it is registered
// here, a simple stand-in opens.
#include <QString>
#include <functional>

#include "model/entity/information_info.h"

class QWidget;

namespace homelinks {
using NewsDetailOpener = std::function<void(QWidget *opener, const InformationInfo &info, const QString &title)>;

void setNewsDetailOpener(NewsDetailOpener opener);

void openWeb(const QString &address);
void openNewsDetail(QWidget *opener, const InformationInfo &info, const QString &title);
} // namespace homelinks
