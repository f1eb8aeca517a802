#pragma once
// "查询": the members of the user's organisations found by a keyword, grouped by organisation; a member
// opens his member page. The keyword in the field stays in force for every reload.
#include "view_model/address_list/detail/address_list_search_model.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class CommonSearchView;
class QAbstractButton;
class QStackedLayout;
class WidgetRowList;

class SettledLayout;

class AddressListSearchPage : public QWidget {
    Q_OBJECT
public:
    explicit AddressListSearchPage(QWidget *parent = nullptr);
    ~AddressListSearchPage() override;

    AddressListSearchModel *model() const { return _model; }
    CommonSearchView *searchView() const { return _search; }
    WidgetRowList *list() const { return _list; }
    QWidget *stateView() const { return _stateView; }
    // The member cells, section by section.
    QList<QAbstractButton *> cells() const { return _cells; }
    QStringList sectionTitles() const { return _sections; }

    // Reloads with the keyword in the field (pull-down, F5, "重试").
    void reload();
    void openMember(int section, int member);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void rebuild();
    void refresh(const QString &keyword);

    AddressListSearchModel *_model;
    CommonSearchView *_search;
    QStackedLayout *_stack;
    WidgetRowList *_list;
    QPointer<QWidget> _stateView;
    QList<QAbstractButton *> _cells;
    QStringList _sections;
    int _columns = 1;
    SettledLayout *_widthLayout = nullptr;
};
