#pragma once
// The data of an application to create an organisation, in two cards: the identifiers, names and
// person in charge, then the service areas; a gap of 10 follows them.
#include "model/entity/company_review_info.h"

#include <QList>
#include <QPair>
#include <QString>

class QWidget;

QList<QWidget *> buildCompanyReviewInfoCardWidgets(const CompanyCreateInfo &info);

namespace companyreviewinfo {
// The rows of the first card as label and value, in their order (a law firm's names take the law
// firm's labels; a missing short name shows the full name; the expiry as "yyyy-MM-dd").
QList<QPair<QString, QString>> rows(const CompanyCreateInfo &info);
} // namespace companyreviewinfo
