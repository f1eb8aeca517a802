#pragma once
// The body of a news item or help article: HTML shown read-only, its pictures fetched through the picture loader.
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QTextBrowser>
#include <QUrl>
#include <functional>

// The HTML body. No script runs (the engine has none); pictures come from the platform through
// the HTTP client (the token only to the platform's origin); links open in the system browser, and
// only http and https addresses; nothing is read from local files.
//
// The pictures a body holds are bounded: each is shown at most as wide as the body and at most
// kMaxPictureHeight tall (a longer one is shown whole, smaller), and all of a body's pictures
// together hold at most kMaxBodyPixels; a picture past that sum shows nothing. A new body, or the
// browser's end, gives their memory back.
class NewsBodyBrowser : public QTextBrowser {
    Q_OBJECT
public:
    // Three screens of 1080 pixels: a long picture a reader still scrolls through.
    static constexpr int kMaxPictureHeight = 3240;
    // 12 megapixels (48 MB of pixels): about thirty photographs at the body's width, or four
    // pictures of the full height.
    static constexpr qint64 kMaxBodyPixels = 12'000'000;

    explicit NewsBodyBrowser(QWidget *parent = nullptr);
    ~NewsBodyBrowser() override;
    void setBody(const QString &html);
    // The addresses asked for by the body's pictures, in the order the body needs them.
    QList<QUrl> requestedPictures() const { return _requested; }
    bool hasPicture(const QUrl &url) const { return _pictures.contains(url); }
    // The size a picture is shown at; an invalid size when it is not held.
    QSize pictureSize(const QUrl &url) const { return _pictures.value(url).size(); }
    // Pictures that arrived past the body's sum and show nothing.
    bool pictureRefused(const QUrl &url) const { return _refused.contains(url); }
    qint64 heldPixels() const { return _heldPixels; }
    // Test hook: where a link would be opened (instead of the system browser); null restores it.
    static void setLinkOpenerForTesting(std::function<void(const QUrl &)> opener);
    // Pictures load only from the platform's own origin (help articles); others show nothing.
    void setPlatformPicturesOnly(bool on) { _platformOnly = on; }

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void pictureArrived(const QUrl &url, QImage image);
    void dropPictures();
    QHash<QUrl, QPixmap> _pictures; // drawn as they are held: a picture is never converted per paint
    QSet<QUrl> _refused;
    qint64 _heldPixels = 0;
    QList<QUrl> _requested;
    QString _html;
    int _generation = 0;
    bool _rebuildQueued = false;
    bool _platformOnly = false;
};
