#pragma once
// The page "机构查询" behind the route "organization": a form (the registration) picks an
// organisation here and receives its ID. Tapping a hit closes the page with the hit's id; going back
// hands nothing back. It works signed out: then it asks the platform's open search.
#include <QWidget>

class CommonSearchView;
class MyAppBar;
class OrganizationSearchBody;
class SearchOrganizationModel;

class OrganSearchPage : public QWidget {
    Q_OBJECT
public:
    // withJoin: every caller passes false, and the rows carry no join button.
    explicit OrganSearchPage(bool withJoin = false, QWidget *parent = nullptr);

    MyAppBar *appBar() const { return _bar; }
    CommonSearchView *searchView() const { return _search; }
    OrganizationSearchBody *body() const { return _body; }
    SearchOrganizationModel *model() const;
    // What a tap on a hit does: the page closes with the hit's id.
    void pick(int row);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    MyAppBar *_bar;
    CommonSearchView *_search;
    OrganizationSearchBody *_body;
    bool _focused = false;
};
