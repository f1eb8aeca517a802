#pragma once
// The address book's view in which the user creates a law firm or an external mediation
// organisation: while an application of this type is under review it shows that application with
// "等待审核" (CreationInfoReviewWidget); otherwise the creation form (MainInfoWidget), filled from an
// earlier application of the same type when one is being resubmitted.
#include "model/entity/company_review_info.h"

#include <QWidget>
#include <optional>

class CompanyCreateModel;
class CreateCompanyController;
class MainInfoWidget;
template <class M>
class ProviderWidget;

class CreationInfoReviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit CreationInfoReviewWidget(const CompanyCreateInfo &companyInfo, QWidget *parent = nullptr);

    // The rows of the grid as label and value.
    static QList<QPair<QString, QString>> rows(const CompanyCreateInfo &info);
};

class CreateCompanyPage : public QWidget {
    Q_OBJECT
public:
    CreateCompanyPage(CompanyType companyType, CreateCompanyController *controller,
                      std::optional<CompanyCreateInfo> createInfo, QWidget *parent = nullptr);

    CompanyCreateModel *model() const;
    CompanyType companyType() const { return _companyType; }
    // The earlier application being sent again, if any.
    const std::optional<CompanyCreateInfo> &createInfo() const { return _createInfo; }
    // The form while it is shown, else null.
    MainInfoWidget *form() const;
    // The waiting view while it is shown, else null.
    CreationInfoReviewWidget *waitingView() const;

private:
    QWidget *build(CompanyCreateModel *m, QWidget *current);

    CompanyType _companyType;
    CreateCompanyController *_controller;
    std::optional<CompanyCreateInfo> _createInfo;
    ProviderWidget<CompanyCreateModel> *_provider;
};
