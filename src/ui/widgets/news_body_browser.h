#pragma once
// The body of a news item or help article: HTML shown read-only, its pictures fetched through the picture loader.
#include <QHash>
#include <QImage>
#include <QList>
#include <QTextBrowser>
#include <QUrl>
#include <functional>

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
