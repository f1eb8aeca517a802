#pragma once
// Where the home page's links lead: web addresses (http and https only, in the system browser), the
// news detail page in a side window and the case-index editor (registered by the finance work).
#include <QString>
#include <functional>

#include "model/entity/case_index_info.h"
#include "model/entity/information_info.h"

class QWidget;

namespace homelinks {
using CaseIndexEditOpener = std::function<void(QWidget *opener, const CaseIndexInfo &info)>;

void setCaseIndexEditOpener(CaseIndexEditOpener opener);

void openWeb(const QString &address);
void openNewsDetail(QWidget *opener, const InformationInfo &info, const QString &title);
void openCaseIndexEdit(QWidget *opener, const CaseIndexInfo &info);
} // namespace homelinks
