#pragma once
// The "处置中" and "已完成" tabs of the litigation and execution sections: for administrators a column
// of the organisation's members, then the stage chips with "筛选" over the packages (left) and the
// cases of the chosen package, or of all packages (right). A case opens its case page and, while
// in progress and the user's own, its progress update.
#include "ui/pages/case/case_list_slot.h"
#include "ui/widgets/provider_widget.h"
#include "view_model/case/litigation/litigation_list_model.h"

#include <QListView>
#include <QPointer>
#include <QWidget>

class CaseFilterToolbar;
class CaseTableView;
class MyButton;
class QComboBox;
class QListWidget;
class TabModel;
class PackageListModel;
class QComboBox;

// The packages of the list, one row each, the chosen one in blue; "组卷" at the right where given.
class SettledLayout;

class PackageColumn : public QListView {
    Q_OBJECT
public:
    PackageColumn(bool groupVolume, QWidget *parent = nullptr);
    void setPackages(const QList<CaseAssetPackageInfo> *packages, std::optional<int> selected, bool appended);
    std::optional<int> selected() const { return _selected; }
    bool hasGroupVolume() const { return _groupVolume; }
    QRect groupVolumeRect(int row) const;

    static constexpr int kRowHeight = 52;

signals:
    void packageChosen(int row);
    void groupVolumeClicked(int row);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    PackageListModel *_model;
    std::optional<int> _selected;
    bool _groupVolume;
};

class LitigationListPage : public QWidget, public CaseListSlot {
    Q_OBJECT
public:
    // status: doing or completed; searchKey and clearSearch reach the case tab's search box.
    LitigationListPage(CaseStatus status, bool execution, std::function<QString()> searchKey,
                       std::function<void()> clearSearch, TabModel *tabModel = nullptr, QWidget *parent = nullptr);

    LitigationListModel *model() const { return _model; }
    QListWidget *memberColumn() const { return _members; }
    CaseFilterToolbar *toolbar() const { return _toolbar; }
    // Null while the list shows its busy, error or empty view.
    PackageColumn *packageColumn() const { return _packages; }
    CaseTableView *caseTable() const { return _table; }
    // Where the case table beside the member and package columns could not show its columns readable (and
    // always in a narrow window), those columns give way to two choosers above the table, and the table
    // keeps the debtor, the status and the actions.
    bool isNarrow() const { return isNarrowAt(width()); }
    // Whether the page takes its narrow form at a width (with the member column as it is now).
    bool isNarrowAt(int width) const;
    // The width the case table's columns share in the wide arrangement.
    int wideTableWidth() const { return wideTableWidthAt(width()); }
    int wideTableWidthAt(int width) const;
    QComboBox *packageChooser() const { return _packageChooser; }
    QComboBox *memberChooser() const { return _memberChooser; }
    // "组卷" of the narrow layout (处置中 only): the chosen package's case-file assembly.
    MyButton *groupVolumeButton() const { return _groupVolumeButton; }
    static constexpr int kNarrowWidth = 760;
    QWidget *content() const { return _body->content(); }
    std::optional<int> selectedPackage() const { return _selectedPackage; }
    // The cases on show, in table order.
    QList<CaseInfo> shownCases() const;

    void caseTabRebuilt(bool caseTabShown) override;

    // Page 1 again: with clearSearchKey the case tab's search is emptied first; afterwards the
    // model's error, if any, as a toast.
    QCoro::Task<void> refresh(bool clearSearchKey = false, std::function<void()> onComplete = {});

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    SettledLayout *_widthLayout = nullptr;
    int packageColumnWidth() const;
    static int packageColumnWidthAt(int width);
    QWidget *build(LitigationListModel *m, QWidget *current);
    QWidget *makePanes(LitigationListModel *m);
    void syncSide();
    void applyWidth();
    void syncChoosers();
    void syncPanes(bool appended);
    void makeToolbar();
    void openCase(const CaseInfo &c);
    QCoro::Task<void> updateCase(CaseInfo c);
    QCoro::Task<void> openGroupVolume(CaseAssetPackageInfo package);
    bool isMine(const CaseInfo &c) const;
    // The package the narrow layout's "组卷" assembles: the chosen one, or the only one.
    std::optional<int> groupVolumeTarget() const;

    CaseStatus _status;
    bool _execution;
    std::function<QString()> _searchKey;
    std::function<void()> _clearSearch;
    QPointer<TabModel> _tabModel;
    LitigationListModel *_model = nullptr;
    ProviderWidget<LitigationListModel> *_body;
    QListWidget *_members;
    QWidget *_toolbarSlot;
    CaseFilterToolbar *_toolbar = nullptr;
    QString _toolbarMember;
    PackageColumn *_packages = nullptr;
    CaseTableView *_table = nullptr;
    QWidget *_panes = nullptr;
    QWidget *_chooserRow = nullptr;
    QComboBox *_packageChooser = nullptr;
    QComboBox *_memberChooser = nullptr;
    MyButton *_groupVolumeButton = nullptr;
    int _highlightedMember = 0;
    std::optional<int> _selectedPackage;
    QList<QPair<int, int>> _rows; // (package, case) of each table row
    bool _appending = false;
};
