#pragma once
// The hits of the organisation search on the recycling pull-to-refresh list: the organisation's
// picture, its name over its ID line, and, where the list offers joining, an outlined "申请加入"
// button at the right. Only the rows on screen are painted.
#include "model/entity/address_info.h"
#include "ui/widgets/refresh_list_view.h"

#include <QPointer>

template <class T>
class ItemListAdapter;

class OrganizationListView : public RefreshListView {
    Q_OBJECT
public:
    // idPrefix: the text before the id ("机构ID：" in the address book, "机构ID:" on the search
    // page); withJoinButton: whether each row carries "申请加入".
    OrganizationListView(ItemListAdapter<OrganizationItem> *adapter, const QString &idPrefix, bool withJoinButton,
                         QWidget *parent = nullptr);

    // Where a row's button lies, in viewport coordinates (empty without buttons).
    QRect buttonRect(int row) const;
    bool hasJoinButton() const { return _withButton; }
    // The text a screen reader reads for a hit: its name, its ID line and the button.
    static QString spokenText(const OrganizationItem &item, const QString &idPrefix, bool withJoinButton);

    static constexpr int kRowHeight = 64;

signals:
    void joinClicked(int row);
    void rowActivated(int row);

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool _withButton;
};
