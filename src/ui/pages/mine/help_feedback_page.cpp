/*
 * Lists the help articles as expandable rows under a fixed row that opens the feedback form. The
 * provider starts the first load; build() then makes the page once and refills its list from the
 * model. Article bodies do not scroll by themselves: each one measures its document, takes that
 * height and tells the list its row has changed. Pulling the list and pressing F5 both lead to
 * pullRefresh(), which loads the articles again and ends the pull.
 */
#include "ui/pages/mine/help_feedback_page.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/mine/bill/finance_row_list.h"
#include "ui/pages/mine/feedback_page.h"
#include "ui/pages/mine/mine_widgets.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/fit_text_label.h"
#include "ui/widgets/news_body/news_body_browser.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/settled_layout.h"
#include "ui/widgets/view_state_widget.h"

namespace {
// An article's HTML at its full height inside the page's own scrolling.
class ArticleBody : public NewsBodyBrowser {
public:
    ArticleBody() {
        setPlatformPicturesOnly(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The height is set by fit() alone; the layout may stretch only the width.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setStyleSheet(QStringLiteral("QTextBrowser{background:transparent;color:" QSS_TEXT ";font-size:13px;}"));
        // A new size of the document (laid out again inside the browser's own resize, or a picture that
        // came) is fitted once the event loop is free; each body set comes in a document of its own.
        const auto follow = [this] {
            connect(
                document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this](const QSizeF &) { fit(); }, Qt::QueuedConnection);
            _fit->schedule();
        };
        // Run once for the document the browser starts with, then after every body shown, since a
        // connection to the former document's layout says nothing about the new one.
        follow();
        connect(this, &NewsBodyBrowser::bodyShown, this, follow);
    }

protected:
    void resizeEvent(QResizeEvent *e) override {
        NewsBodyBrowser::resizeEvent(e);
        // Its height follows its width once the width has settled, not inside its own resize.
        _fit->schedule();
    }

private:
    // Lays the text out at the visible width and takes the resulting height, rounded up with 4 px
    // spare: 120.3 becomes 121 + 4 = 125. The comparison ends the cycle: setting a height causes a
    // resize, which schedules another fit, and that one finds the same height and stops. The 8 px
    // floor keeps an empty body from collapsing.
    void fit() {
        document()->setTextWidth(viewport()->width());
        const int h = int(std::ceil(document()->size().height())) + 4;
        if (h != height()) {
            setFixedHeight(std::max(h, 8));
            // The article's row in the list takes the new height.
            FinanceRowList::heightChangedInside(this);
        }
    }

    // Set by a member initialiser, so it exists before the constructor body schedules the first
    // fit. Resizes and document changes both go through it.
    SettledLayout *_fit = new SettledLayout(this, {.layout = [this](int) { fit(); }});
};
} // namespace

HelpFeedbackPage::HelpFeedbackPage(QWidget *parent) : QWidget(parent) {
    // Comes before the provider is made, whose build() asks for an icon under :/images/mine.
    minewidgets::initResources();
    setObjectName(QStringLiteral("HelpFeedbackPage"));
    // The page takes the keyboard for its reload key (F5); a screen reader names it there.
    setAccessibleName(QStringLiteral("帮助与反馈"));
    setFocusPolicy(Qt::StrongFocus);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _provider = new ProviderWidget<HelpFeedbackModel>(
        new HelpFeedbackModel,
        [this](ProviderWidget<HelpFeedbackModel> *, HelpFeedbackModel *m, QWidget *current) { return build(m, current); },
        [](HelpFeedbackModel *m) { (void)m->loadHelpList(true); });
    l->addWidget(_provider);
}

// Collects the tiles in row order, skipping a row without one. The result is empty while there is
// no list.
QList<MyExpansionTile *> HelpFeedbackPage::articles() const {
    QList<MyExpansionTile *> out;
    if (_list)
        for (int i = 0; i < _list->rowCount(); ++i)
            if (auto *tile = _list->rowWidget(i)->findChild<MyExpansionTile *>())
                out << tile;
    return out;
}

// The index counts tiles from articles(). A negative or too large index gives null rather than an
// error.
NewsBodyBrowser *HelpFeedbackPage::articleBody(int index) const {
    const auto tiles = articles();
    return index >= 0 && index < tiles.size() ? tiles.at(index)->findChild<NewsBodyBrowser *>() : nullptr;
}

// Looked up by object name in whatever the provider shows now, so it is null while the busy view
// is on screen.
QWidget *HelpFeedbackPage::addFeedbackRow() const {
    return _provider->content() ? _provider->content()->findChild<QWidget *>(QStringLiteral("addFeedbackRow")) : nullptr;
}

// With a list, the reload comes back through its refreshRequested signal to pullRefresh(). Without
// one there is no header to show, so the load is started directly.
void HelpFeedbackPage::refresh() {
    if (_list)
        _list->requestRefresh(); // the list's header shows the reload, as a pull does
    else
        (void)pullRefresh();
}

QCoro::Task<void> HelpFeedbackPage::pullRefresh() {
    // The list that began the pull is held weakly: it may be destroyed during the load, and then
    // there is nothing to complete. Nothing of the page itself is used after the await.
    QPointer<FinanceRowList> list(_list);
    // Whatever the outcome, the pull ends: a failure keeps the articles and shows no message.
    co_await model()->loadHelpList();
    if (list)
        list->refreshCompleted();
}

// F5 is consumed here; other keys go on to the base class so that normal handling still works.
void HelpFeedbackPage::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_F5) {
        refresh();
        return;
    }
    QWidget::keyPressEvent(e);
}

QWidget *HelpFeedbackPage::build(HelpFeedbackModel *m, QWidget *current) {
    // Busy is the only state with a view of its own. After a failed or empty load the page still
    // appears, with whatever articles the model holds, and the feedback row stays usable.
    if (m->isBusy())
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    QWidget *page = current;
    // The page is kept as long as the one on screen contains the list, so a reload does not
    // rebuild the feedback row or connect the signals twice. Once the busy view has replaced it, a
    // new page and list are made.
    if (!_list || !page || !page->isAncestorOf(_list)) {
        page = new QWidget;
        auto *outer = new QVBoxLayout(page);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        auto *rowBody = new QWidget;
        auto *row = new QHBoxLayout(rowBody);
        row->setContentsMargins(16, 0, 16, 0);
        row->addWidget(minewidgets::svgIcon(QStringLiteral(":/images/mine/icon_add_btn.svg"), 20, 20));
        row->addSpacing(8);
        auto *label = new QLabel(QStringLiteral("添加反馈信息"));
        label->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp14));
        row->addWidget(label, 1);
        auto *add = new RippleWidget(rowBody, [this] {
            DialogHelper::openRightWindow(new FeedbackPage, this, QStringLiteral("问题反馈"));
        }, Qt::white);
        add->setObjectName(QStringLiteral("addFeedbackRow"));
        add->setAccessibleName(QStringLiteral("添加反馈信息"));
        add->setMinimumHeight(50);
        outer->addWidget(add);
        outer->addWidget(new HDivider);

        // The articles on the recycling list: pulled down (or F5) they load again.
        _list = new FinanceRowList;
        _list->setObjectName(QStringLiteral("helpList"));
        _list->setAccessibleName(QStringLiteral("帮助与反馈"));
        // No load-more handler is connected, so pulling up would have nothing to start.
        _list->setEnablePullUp(false);
        _list->setRowsAreWidgets(true);
        _list->setStyleSheet(QStringLiteral("#helpList{background:white;} #helpList::item{border:none;}"));
        connect(_list, &RefreshListView::refreshRequested, this, [this] { (void)pullRefresh(); });
        outer->addWidget(_list, 1);
    }
    const auto &list = m->helpList();
    // A weak pointer for the tiles' callbacks, which check it before they call the list.
    QPointer<FinanceRowList> rows(_list);
    _list->showItems(int(list.size()), [&list, rows](int i) {
        const HelpItemInfo &item = list.at(i);
        auto *title = new FitTextLabel(item.title, 13, 12, Qt::black);
        title->setAccessibleName(item.title);
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("articleBox"));
        box->setStyleSheet(QStringLiteral("#articleBox{background:" QSS_BACKGROUND ";border-radius:6px;}"));
        auto *bl = new QVBoxLayout(box);
        bl->setContentsMargins(12, 10, 12, 10);
        auto *body = new ArticleBody;
        body->setBody(item.content);
        body->setAccessibleName(item.title);
        bl->addWidget(body);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("helpRow"));
        auto *rl = new QVBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(0);
        // Opening or closing a tile changes the row's height, which the list must be told. The
        // callback names the row by its widget, not by its position.
        auto *tile = new MyExpansionTile(title, {box}, i == 0, QMargins(16, 8, 16, 8), QMargins(16, 0, 16, 10),
                                         [rows, row](bool) {
                                             if (rows)
                                                 rows->rowHeightChanged(row);
                                         });
        tile->setObjectName(QStringLiteral("helpArticle"));
        rl->addWidget(tile);
        rl->addWidget(new HDivider);
        // The title goes along as the row's plain text, as the row's content is a widget.
        return FinanceRowList::Row{row, item.title};
    });
    return page;
}
