#pragma once
// The news page (route "newsList"): "推荐" and "公告" in two tabs beside the detail of the selected
// item. Each list loads when its tab is first shown and keeps its place while the other is shown.
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/widgets/item_list_adapter.h"
#include "ui/widgets/provider_widget.h"
#include "view_model/message/information_model.h"

class RefreshListView;
class QStackedWidget;
class QAbstractButton;
class NewsDetailPage;

// One tab: the items of one kind in the recycling list; tells which item is selected.
class InformationList : public QWidget {
    Q_OBJECT
public:
    InformationList(InformationType type, std::function<void(const InformationInfo &)> onSelect,
                    QWidget *parent = nullptr);
    InformationModel *model() const { return _provider->model(); }
    RefreshListView *listView() const;
    std::optional<int> selectedIndex() const { return _selected; }
    void select(int row);
    // The thumbnail of an item once fetched (null image until then).
    QImage thumbnail(const QString &imgUrl);
    // Whether fetching the item's thumbnail failed (it then shows the default picture).
    bool thumbnailFailed(const QString &imgUrl) const;
    // What a row without a picture shows: the image box's default picture.
    static QImage defaultThumbnail();
    // Where a row's parts lie: the title (two lines), the line of date, reads and likes under it and
    // the thumbnail at the right. The line is the longest form of it that fits beside the thumbnail
    // (closer spacing, then a shorter date, then no date), so the counts are never cut by the picture.
    struct RowLayout {
        QRect title;
        QRect meta;
        QString metaText;
        QRect thumbnail;
    };
    static RowLayout rowLayout(const QRect &row, const InformationInfo &info, const QFont &metaFont);

private:
    QWidget *build(InformationModel *m, QWidget *current);
    void modelChanged();
    ProviderWidget<InformationModel> *_provider;
    QPointer<ItemListAdapter<InformationInfo>> _adapter;
    std::function<void(const InformationInfo &)> _onSelect;
    std::optional<int> _selected;
    QHash<QString, QImage> _thumbs;
    QSet<QString> _asked;
    QSet<QString> _failed;
};

class NewsListPage : public QWidget {
    Q_OBJECT
public:
    explicit NewsListPage(QWidget *parent = nullptr);
    NewsDetailPage *detail() const { return _detail; }
    InformationList *list(int index) const; // null until its tab was first shown
    QAbstractButton *tabButton(int index) const;
    void showTab(int index);
    int currentTab() const { return _current; }

private:
    QStackedWidget *_stack;
    InformationList *_lists[2] = {nullptr, nullptr};
    QAbstractButton *_tabs[2] = {nullptr, nullptr};
    NewsDetailPage *_detail;
    int _current = -1;
};
