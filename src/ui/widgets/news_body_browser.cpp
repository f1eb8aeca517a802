#include "ui/widgets/news_body_browser.h"

#include <QApplication>
#include <QCoroTask>
#include <QDesktopServices>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>

#include "config/build_config.h"
#include "net/api/request_url.h"
#include "net/service/picture_loader.h"
#include "util/heap_memory.h"
#include "view_model/message/news_picture.h"

namespace {
std::function<void(const QUrl &)> g_linkOpener;

// Once a body's pictures are let go, the heap's free pages go back to the system: the client's heap
// is otherwise never trimmed (decodeworker::keepMemoryWarm), so the pictures and what decoding them
// took (a long picture's decode costs far more than the small picture kept) would stay resident for
// the rest of the run. A trim costs a few milliseconds; an article is closed far less often.
int bodyWidth(const QWidget *viewport) {
    return std::max(100, viewport->width() - 8);
}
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

NewsBodyBrowser::~NewsBodyBrowser() {
    // The pictures die with the browser and its document, after this body: the heap is trimmed once
    // they are gone. (The document is not cleared here: a subclass's handlers of its signals are
    // already destroyed.)
    if (_heldPixels > 0)
        QMetaObject::invokeMethod(
            qApp, [] { heapmemory::giveBack(); }, Qt::QueuedConnection);
}

void NewsBodyBrowser::dropPictures() {
    const bool held = _heldPixels > 0;
    // The document keeps what loadResource gave it: it lets go of the pictures too.
    document()->clear();
    _pictures.clear();
    _refused.clear();
    _heldPixels = 0;
    if (held)
        heapmemory::giveBack();
}

void NewsBodyBrowser::setBody(const QString &html) {
    ++_generation;
    if (html != _html)
        dropPictures(); // the same body again (a refresh) keeps what it shows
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
    if (_refused.contains(url))
        return {};
    if (!_requested.contains(url)) {
        _requested.append(url);
        QPointer<NewsBodyBrowser> self(this);
        const int generation = _generation;
        // Decoded at most as wide as the body and as tall as a few screens.
        const PictureTarget target{QSize(bodyWidth(viewport()), kMaxPictureHeight), Qt::KeepAspectRatio};
        [](QPointer<NewsBodyBrowser> self, QUrl url, int generation, PictureTarget target) -> QCoro::Task<void> {
            const QImage image = co_await PictureLoader::loadAddress(url, target);
            if (self && !image.isNull() && self->_generation == generation)
                self->pictureArrived(url, image);
        }(self, url, generation, target);
    }
    return {};
}

void NewsBodyBrowser::pictureArrived(const QUrl &url, QImage image) {
    // Wide pictures are drawn at the body's width (the body may have narrowed since it was asked for).
    const QSize bound(bodyWidth(viewport()), kMaxPictureHeight);
    if (image.width() > bound.width() || image.height() > bound.height())
        image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const qint64 pixels = qint64(image.width()) * image.height();
    if (_pictures.contains(url) || _heldPixels + pixels > kMaxBodyPixels) {
        if (!_pictures.contains(url))
            _refused.insert(url);
        return;
    }
    _heldPixels += pixels;
    _pictures.insert(url, QPixmap::fromImage(std::move(image)));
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
