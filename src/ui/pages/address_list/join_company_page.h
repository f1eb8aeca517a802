#pragma once
// The address book's view "加入机构": search the platform's organisations by name or ID and apply to
// join one with the "申请加入" of its row. The administrators of that organisation review the
// application; the applicant follows it in "申请历史".
#include <QPointer>
#include <QWidget>

class CommonSearchView;
class OrganizationSearchBody;
class SearchOrganizationModel;

class JoinCompanyPage : public QWidget {
    Q_OBJECT
public:
    explicit JoinCompanyPage(QWidget *parent = nullptr);

    CommonSearchView *searchView() const { return _search; }
    OrganizationSearchBody *body() const { return _body; }
    SearchOrganizationModel *model() const;
    // What "申请加入" on a row does.
    void applyToJoin(int row);

private:
    CommonSearchView *_search;
    OrganizationSearchBody *_body;
    bool _applying = false;
};
