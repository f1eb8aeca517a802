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
#include "ui/widgets/provider_widget.h"
#include "view_model/message/information_model.h"

class QLabel;
class QToolButton;
class MyButton;

// The HTML body. No script runs (the engine has none); pictures come from the platform through
// the HTTP client (the token only to the platform's origin); links open in the system browser, and
// only http and https addresses; nothing is read from local files.
class NewsBodyBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit NewsBodyBrowser(QWidget *parent = nullptr);
    void setBody(const QString &html);
    // The addresses asked for by the body's pictures, in the order the body needs them.
    QList<QUrl> requestedPictures() const { return _requested; }
    bool hasPicture(const QUrl &url) const { return _pictures.contains(url); }
    // Test hook: where a link would be opened (instead of the system browser); null restores it.
    static void setLinkOpenerForTesting(std::function<void(const QUrl &)> opener);
    // Pictures load only from the platform's own origin (help articles); others show nothing.
    void setPlatformPicturesOnly(bool on) { _platformOnly = on; }

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void pictureArrived(const QUrl &url, const QImage &image);
    QHash<QUrl, QImage> _pictures;
    QList<QUrl> _requested;
    QString _html;
    int _generation = 0;
    bool _rebuildQueued = false;
    bool _platformOnly = false;
};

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
