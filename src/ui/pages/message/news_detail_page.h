#pragma once
// One news item or notice: title, date with reads and likes, the HTML body, and the praise bar with
// "了解更多" when the item links somewhere. Shown beside the news list and, alone, in the side
// window "最新公告".
#include <QAbstractButton>
#include <QHash>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <optional>

#include "model/entity/information_info.h"
#include "ui/widgets/news_body/news_body_browser.h"
#include "ui/widgets/provider_widget.h"
#include "view_model/message/information_model.h"

class QLabel;
class QToolButton;
class MyButton;

class NewsDetailPage : public QWidget {
    Q_OBJECT
public:
    explicit NewsDetailPage(std::optional<InformationInfo> info = std::nullopt, QWidget *parent = nullptr);

    // Shows another item: reloaded from the platform, and its read reported.
    void setInfo(const InformationInfo &info);
    InformationModel *model() const { return _provider->model(); }
    NewsBodyBrowser *body() const { return _body; }
    QAbstractButton *praiseButton() const;
    MyButton *seeAllButton() const { return _seeAll; }

    // The tab a "navUrl" points at ("tab/home" ... "tab/mine"), or -1.
    static int tabIndexOf(const QString &navUrl);

private:
    QWidget *build(InformationModel *m, QWidget *current);
    void fill(const InformationInfo &info);
    QCoro::Task<void> runPraise();
    void navSeeAll();
    ProviderWidget<InformationModel> *_provider;
    QWidget *_content = nullptr;
    QLabel *_title = nullptr;
    QLabel *_meta = nullptr;
    NewsBodyBrowser *_body = nullptr;
    QToolButton *_praise = nullptr;
    MyButton *_seeAll = nullptr;
    QWidget *_praiseBusy = nullptr; // stands in for the praise picture while a praise runs
    bool _praising = false;
};
