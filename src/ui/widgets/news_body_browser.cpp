#include "ui/widgets/news_body_browser.h"

#include <QDesktopServices>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>
#include <QCoroTask>

#include "config/build_config.h"
#include "net/api/request_url.h"
#include "net/service/picture_loader.h"
#include "view_model/message/news_picture.h"

namespace {
std::function<void(const QUrl &)> g_linkOpener;
} // namespace

NewsBodyBrowser::NewsBodyBrowser(QWidget *parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(QStringLiteral("正文"));
    document()->setDocumentMargin(0);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        if (!newspicture::isWebAddress(url))
            return; // mail, file and script links go nowhere
        if (g_linkOpener)
            g_linkOpener(url);
        else
            QDesktopServices::openUrl(url);
    });
}

void NewsBodyBrowser::setLinkOpenerForTesting(std::function<void(const QUrl &)> opener) { g_linkOpener = std::move(opener); }

void NewsBodyBrowser::setBody(const QString &html) {
    ++_generation;
    _html = html;
    _requested.clear();
    document()->clear();
    setHtml(html);
}

QVariant NewsBodyBrowser::loadResource(int type, const QUrl &name) {
    if (type != QTextDocument::ImageResource)
        return {}; // no style sheets or other documents are fetched, and nothing local is read
    const QUrl url = newspicture::resolve(buildConfig().baseUrl(), name.toString());
    if (!url.isValid())
        return {};
    if (_platformOnly && !requesturl::sameOrigin(url, QUrl(buildConfig().baseUrl())))
        return {};
    if (const auto it = _pictures.constFind(url); it != _pictures.cend())
        return *it;
    if (!_requested.contains(url)) {
        _requested.append(url);
        QPointer<NewsBodyBrowser> self(this);
        const int generation = _generation;
        // Kept at most as wide as the body (a long picture keeps its length, within the decoder's bound).
        const PictureTarget target{QSize(std::max(100, viewport()->width() - 8), 32767), Qt::KeepAspectRatio};
        [](QPointer<NewsBodyBrowser> self, QUrl url, int generation, PictureTarget target) -> QCoro::Task<void> {
            const QImage image = co_await PictureLoader::loadAddress(url, target);
            if (self && !image.isNull() && self->_generation == generation)
                self->pictureArrived(url, image);
        }(self, url, generation, target);
    }
    return {};
}

void NewsBodyBrowser::pictureArrived(const QUrl &url, const QImage &image) {
    // Wide pictures are drawn at the body's width.
    const int maxW = std::max(100, viewport()->width() - 8);
    _pictures.insert(url, image.width() > maxW ? image.scaledToWidth(maxW, Qt::SmoothTransformation) : image);
    // A cached picture arrives at once, inside loadResource, while the document lays itself out: the document is
    // made anew afterwards, never under its own layout (that left the layout with freed inline objects).
    if (_rebuildQueued)
        return;
    _rebuildQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            _rebuildQueued = false;
            const int v = verticalScrollBar()->value();
            setHtml(_html);
            verticalScrollBar()->setValue(v);
        },
        Qt::QueuedConnection);
}
