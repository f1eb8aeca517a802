#include "ui/widgets/news_body_browser.h"

#include <QAbstractTextDocumentLayout>
#include <QCoroTask>
#include <QDesktopServices>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "config/build_config.h"
#include "net/api/request_url.h"
#include "res/theme.h"
#include "view_model/message/news_picture.h"

namespace {
std::function<void(const QUrl &)> g_linkOpener;
std::function<void(const QUrl &, std::weak_ptr<const void>)> g_interestObserver;

// A decode at the body's width is never cut in height: the picture is drawn whole.
constexpr int kWholeHeight = 1 << 24;
// A picture refused at the body's width is asked for again at half the width, down to this.
constexpr int kNarrowestRetry = 128;
// Loads a body has under way at once, in the order of its text: what the network serves side by
// side. A body of thousands of pictures asks for them as these arrive, never all in one go.
constexpr int kMaxLoads = 12;
// A few event-loop turns at most between a scroll (or an arriving picture that moved the text) and
// the pictures near the view being asked for and those gone far being let go.
constexpr int kNearPassMs = 16;
// Places that changed size are laid out again at most this often: a paragraph of thousands of
// pictures is laid out once for all that arrived meanwhile.
constexpr int kRelayoutMs = 16;
// A place whose picture's size is not known yet: a pixel, so that a body of small pictures does not
// move as they arrive.
const QSizeF kUnknownPlace(1, 1);
} // namespace

NewsBodyBrowser::NewsBodyBrowser(QWidget *parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(QStringLiteral("正文"));
    document()->setDocumentMargin(0);
    document()->documentLayout()->registerHandler(QTextFormat::ImageObject, this);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        if (!newspicture::isWebAddress(url))
            return; // mail, file and script links go nowhere
        if (g_linkOpener)
            g_linkOpener(url);
        else
            QDesktopServices::openUrl(url);
    });
    _nearTimer.setSingleShot(true);
    _nearTimer.setInterval(kNearPassMs);
    connect(&_nearTimer, &QTimer::timeout, this, &NewsBodyBrowser::nearPass);
    _resizeTimer.setSingleShot(true);
    _resizeTimer.setInterval(kResizeSettleMs);
    connect(&_resizeTimer, &QTimer::timeout, this, &NewsBodyBrowser::nearPass);
    _relayoutTimer.setSingleShot(true);
    _relayoutTimer.setInterval(kRelayoutMs);
    connect(&_relayoutTimer, &QTimer::timeout, this, &NewsBodyBrowser::relayoutMoved);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &NewsBodyBrowser::scheduleNearPass);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &NewsBodyBrowser::scheduleNearPass);
}

void NewsBodyBrowser::setLinkOpenerForTesting(std::function<void(const QUrl &)> opener) { g_linkOpener = std::move(opener); }

void NewsBodyBrowser::setInterestObserverForTesting(
    std::function<void(const QUrl &, std::weak_ptr<const void>)> observer) {
    g_interestObserver = std::move(observer);
}

NewsBodyBrowser::~NewsBodyBrowser() {
    // The document outlives this part of the browser: it draws no picture from here on, and every
    // load still waiting loses its interest (what it would have decoded is never decoded).
    document()->documentLayout()->unregisterHandler(QTextFormat::ImageObject, this);
    _pictures.clear();
}

void NewsBodyBrowser::dropPictures() {
    _pictures.clear(); // their interests with them: loads not yet decoded are dropped
    _places.clear();
    _nearKeys.clear();
    _keyOfUrl.clear();
    _moved.clear();
    _relayoutTimer.stop();
    _heldPixels = 0;
}

void NewsBodyBrowser::setBody(const QString &html) {
    if (html == _html && _generation > 0)
        return; // the same body again (a refresh) keeps what it shows, and where
    ++_generation;
    _html = html;
    dropPictures();
    _requested.clear();
    _askedOnce.clear();
    document()->documentLayout()->registerHandler(QTextFormat::ImageObject, this);
    setHtml(html);
    collectPictures();
    scheduleNearPass();
}

QVariant NewsBodyBrowser::loadResource(int, const QUrl &) {
    // Pictures are drawn by the body itself (drawObject); no style sheet or other document is
    // fetched, and nothing local is read.
    return {};
}

void NewsBodyBrowser::collectPictures() {
    // Once per body: every `<img>` place, by its source. A picture that arrives later finds its
    // places here, without a look at the document.
    const QString base = buildConfig().baseUrl();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            const QString key = image.name();
            auto found = _pictures.find(key);
            if (found == _pictures.end()) {
                Picture p;
                p.url = newspicture::resolve(base, key);
                if (_platformOnly && !requesturl::sameOrigin(p.url, QUrl(base)))
                    p.url = QUrl();
                if (p.url.isValid() && !_keyOfUrl.contains(p.url))
                    _keyOfUrl.insert(p.url, key);
                found = _pictures.insert(key, std::move(p));
            }
            // Equal pictures side by side share one fragment: one place per character.
            for (int i = 0; i < fragment.length(); ++i) {
                found->places.append(fragment.position() + i);
                _places.emplace_back(fragment.position() + i, key);
            }
        }
    }
    std::sort(_places.begin(), _places.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
}

NewsBodyBrowser::Picture *NewsBodyBrowser::pictureAt(const QTextFormat &format) {
    const auto it = _pictures.find(format.stringProperty(QTextFormat::ImageName));
    return it == _pictures.end() ? nullptr : &*it;
}

const NewsBodyBrowser::Picture *NewsBodyBrowser::pictureFor(const QUrl &url) const {
    const auto key = _keyOfUrl.constFind(url);
    if (key == _keyOfUrl.cend())
        return nullptr;
    const auto it = _pictures.constFind(*key);
    return it == _pictures.cend() ? nullptr : &*it;
}

int NewsBodyBrowser::pictureWidth() const {
    // The width the document is laid out at (the viewport's), less a margin that keeps a picture
    // on the line it begins.
    const qreal text = document()->textWidth();
    const int width = text > 0 ? int(text) : viewport()->width();
    return std::max(1, width - 8);
}

int NewsBodyBrowser::deviceWidth() const {
    return std::max(1, int(std::ceil(pictureWidth() * devicePixelRatioF())));
}

QSizeF NewsBodyBrowser::placeSize(const Picture *p, const QTextFormat &format) const {
    const qreal width = pictureWidth();
    const qreal dpr = devicePixelRatioF();
    const qreal attrW = format.doubleProperty(QTextFormat::ImageWidth);
    const qreal attrH = format.doubleProperty(QTextFormat::ImageHeight);
    const bool shape = p && p->decoded.isValid() && !p->decoded.isEmpty();
    const qreal aspect = shape ? qreal(p->decoded.width()) / p->decoded.height() : 1;
    QSizeF size;
    if (attrW > 0 && attrH > 0) {
        size = QSizeF(attrW, attrH); // as the body asks, within its width
    } else if (attrW > 0) {
        if (!shape)
            return kUnknownPlace;
        size = QSizeF(attrW, attrW / aspect);
    } else if (attrH > 0) {
        if (!shape)
            return kUnknownPlace;
        size = QSizeF(attrH * aspect, attrH);
    } else {
        if (!shape)
            return kUnknownPlace;
        // A picture narrower than the body keeps its own size; any other is drawn at the body's width.
        const qreal own = p->wholeWidth ? p->decoded.width() / dpr : width;
        const qreal w = std::min(own, width);
        size = QSizeF(w, w / aspect);
    }
    if (size.width() > width)
        size = QSizeF(width, size.height() * width / size.width());
    return QSizeF(std::max<qreal>(1, std::floor(size.width())), std::max<qreal>(1, std::round(size.height())));
}

QSizeF NewsBodyBrowser::intrinsicSize(QTextDocument *, int, const QTextFormat &format) {
    return placeSize(pictureAt(format), format);
}

void NewsBodyBrowser::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int,
                                 const QTextFormat &format) {
    const Picture *p = pictureAt(format);
    if (!p || p->failed || !p->url.isValid())
        return;
    if (p->image.isNull()) {
        // Its place, until it arrives; a picture drawn before the pass that finds it near asks for one.
        if (rect.width() > 1 && rect.height() > 1)
            painter->fillRect(rect, QColor::fromRgba(Colours::kDivider));
        if (!p->near)
            scheduleNearPass();
        return;
    }
    // Drawn into its place: only between a window resize and the picture's new decode is it scaled here.
    const bool scaled = std::abs(p->image.width() - rect.width() * painter->device()->devicePixelRatioF()) > 1;
    if (scaled)
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(rect, p->image);
}

void NewsBodyBrowser::resizeEvent(QResizeEvent *e) {
    QTextBrowser::resizeEvent(e);
    if (!_pictures.isEmpty() && deviceWidth() != _laidOutWidth)
        _resizeTimer.start(); // the pictures are decoded anew once the width settles
    scheduleNearPass();
}

void NewsBodyBrowser::showEvent(QShowEvent *e) {
    QTextBrowser::showEvent(e);
    watchScrollingAncestors();
    scheduleNearPass();
}

void NewsBodyBrowser::hideEvent(QHideEvent *e) {
    QTextBrowser::hideEvent(e);
    scheduleNearPass(); // a hidden body holds no picture
}

void NewsBodyBrowser::watchScrollingAncestors() {
    // A body shown at its full height inside a page's own scrolling (a help article) learns of that
    // scrolling here: its pictures come near the view as the page scrolls.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &NewsBodyBrowser::scheduleNearPass,
                    Qt::UniqueConnection);
}

void NewsBodyBrowser::scheduleNearPass() {
    if (!_nearTimer.isActive())
        _nearTimer.start();
}

void NewsBodyBrowser::release(Picture &p) {
    if (!p.image.isNull())
        _heldPixels -= qint64(p.image.width()) * p.image.height();
    p.image = QImage();
    p.interest.reset(); // a load not yet decoded is dropped
    p.request = 0;      // and an answer already on its way is not kept
    p.near = false;
}

void NewsBodyBrowser::nearPass() {
    _nearTimer.stop();
    const bool settling = _resizeTimer.isActive();
    // What the reader sees of the body (a body inside a page's scrolling sees only part of itself),
    // and a screen above and below it.
    const QRect visible = isVisible() ? viewport()->visibleRegion().boundingRect() : QRect();
    int from = 0, to = -1;
    if (!visible.isEmpty() && !_places.empty()) {
        const int screen = window()->height();
        const int scroll = verticalScrollBar()->value();
        QAbstractTextDocumentLayout *layout = document()->documentLayout();
        const qreal top = std::max(0, visible.top() + scroll - screen);
        const qreal bottom = visible.bottom() + scroll + screen;
        from = layout->hitTest(QPointF(0, top), Qt::FuzzyHit);
        to = layout->hitTest(QPointF(std::max<qreal>(document()->textWidth(), viewport()->width()), bottom),
                             Qt::FuzzyHit);
        from = from < 0 ? 0 : from - 1;
        to = to < 0 ? document()->characterCount() : to + 1;
    }
    QList<QString> nearKeys;
    auto it = std::lower_bound(_places.cbegin(), _places.cend(), from,
                               [](const auto &place, int pos) { return place.first < pos; });
    const int pass = ++_passes;
    for (; it != _places.cend() && it->first <= to; ++it) {
        Picture &p = _pictures[it->second];
        if (p.stamp == pass)
            continue;
        p.stamp = pass;
        p.near = true;
        nearKeys.append(it->second);
    }
    for (const QString &key : std::as_const(_nearKeys)) {
        const auto found = _pictures.find(key);
        if (found != _pictures.end() && found->stamp != pass)
            release(*found); // gone far from the view: its place keeps its size
    }
    _nearKeys = nearKeys;
    if (!settling)
        _laidOutWidth = deviceWidth();
    int loading = 0;
    for (const QString &key : std::as_const(_nearKeys))
        loading += _pictures[key].request != 0 ? 1 : 0;
    for (const QString &key : std::as_const(_nearKeys)) {
        if (loading >= kMaxLoads)
            break; // the rest once these arrive
        Picture &p = _pictures[key];
        if (p.failed || !p.url.isValid())
            continue;
        if (p.request != 0)
            continue; // asked for already
        // While the window is being resized, a held picture is drawn scaled into its new place.
        if (!p.image.isNull() && (settling || fits(p)))
            continue;
        request(key, p);
        ++loading;
    }
}

QSize NewsBodyBrowser::targetFor(const Picture &p) const {
    // A first decode learns the picture's shape, at most a few screens tall; once its shape is known
    // it is decoded at the body's width, whole.
    const int width = p.widthCap > 0 ? std::min(deviceWidth(), p.widthCap) : deviceWidth();
    return QSize(width, p.decoded.isValid() ? kWholeHeight : kFirstDecodeHeight);
}

bool NewsBodyBrowser::fits(const Picture &p) const {
    // The held picture is what a decode for the body's width now would give.
    const QSize target = targetFor(p);
    if (p.imageFor.isEmpty())
        return false;
    if (p.imageWhole) // its own size: any width at least as wide gives it again
        return target.width() >= p.image.width();
    return p.imageFor.width() == target.width() && p.image.height() < p.imageFor.height();
}

void NewsBodyBrowser::request(const QString &key, Picture &p) {
    if (!_askedOnce.contains(p.url)) {
        _askedOnce.insert(p.url);
        _requested.append(p.url);
    }
    p.interest = PictureLoader::newInterest();
    if (g_interestObserver)
        g_interestObserver(p.url, p.interest);
    p.request = ++_requests;
    p.asked = targetFor(p);
    QPointer<NewsBodyBrowser> self(this);
    [](QPointer<NewsBodyBrowser> self, QString key, int request, QString source, PictureTarget target,
       std::weak_ptr<const void> interest) -> QCoro::Task<void> {
        QImage image = co_await PictureLoader::load(std::move(source), target, std::move(interest));
        if (self)
            self->arrived(key, request, std::move(image));
    }(self, key, p.request, p.url.toString(), PictureTarget{p.asked, Qt::KeepAspectRatio}, p.interest);
}

void NewsBodyBrowser::arrived(const QString &key, int request, QImage image) {
    const auto found = _pictures.find(key);
    if (found == _pictures.end() || found->request != request || request == 0)
        return; // a picture of an earlier body, or one let go since it was asked for
    Picture &p = *found;
    p.request = 0;
    if (image.isNull()) {
        if (p.asked.height() == kWholeHeight && p.asked.width() >= 2 * kNarrowestRetry) {
            // Its shape is known, but the decoder refused it at the body's width (a long picture past
            // what one decoded picture may take): a narrower decode is drawn widened into its place.
            p.widthCap = p.asked.width() / 2;
            scheduleNearPass();
            return;
        }
        p.failed = true; // shows nothing; its interest was held, so the loader had no picture
        p.interest.reset();
        scheduleNearPass(); // the next picture near the view
        viewport()->update();
        return;
    }
    // What the decode tells of the picture: its shape, and whether it was shrunk to the width asked.
    const QSize asked = p.asked;
    const bool cutByHeight = image.height() >= asked.height() && image.width() < asked.width();
    QList<QSizeF> before;
    QList<QTextFormat> formats;
    for (const int pos : std::as_const(p.places)) {
        QTextCursor c(document());
        c.setPosition(pos + 1);
        formats.append(c.charFormat());
        before.append(placeSize(&p, formats.last()));
    }
    p.decoded = image.size();
    p.wholeWidth = image.width() < asked.width() && !cutByHeight;
    if (!p.image.isNull())
        _heldPixels -= qint64(p.image.width()) * p.image.height();
    p.image = std::move(image);
    p.imageFor = asked;
    p.imageWhole = p.wholeWidth;
    _heldPixels += qint64(p.image.width()) * p.image.height();
    bool moved = false;
    for (int i = 0; i < p.places.size(); ++i) {
        if (placeSize(&p, formats.at(i)) == before.at(i))
            continue;
        // Its place changes size: the paragraph that holds it is laid out again, with the other
        // places that changed meanwhile.
        _moved.append(p.places.at(i));
        ++_relayouts;
        moved = true;
    }
    if (moved && !_relayoutTimer.isActive())
        _relayoutTimer.start();
    scheduleNearPass(); // the next picture near the view; a first small decode is followed by the whole one
    if (moved)
        return;
    // Painted into its places alone: a body of many small pictures is not drawn again for each.
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    for (const int pos : std::as_const(p.places)) {
        const QRectF place = placeRect(p, pos);
        if (!place.isNull())
            viewport()->update(place.translated(-scroll).toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

void NewsBodyBrowser::relayoutMoved() {
    // One layout of each paragraph whose places changed size, from its first changed place to its
    // last: a paragraph of many pictures is laid out once for all that arrived meanwhile.
    std::sort(_moved.begin(), _moved.end());
    _moved.erase(std::unique(_moved.begin(), _moved.end()), _moved.end());
    for (qsizetype i = 0; i < _moved.size();) {
        const QTextBlock block = document()->findBlock(_moved.at(i));
        const int end = block.position() + block.length();
        qsizetype last = i;
        while (last + 1 < _moved.size() && _moved.at(last + 1) < end)
            ++last;
        document()->markContentsDirty(_moved.at(i), _moved.at(last) - _moved.at(i) + 1);
        i = last + 1;
    }
    _moved.clear();
    viewport()->update();
    scheduleNearPass();
}

bool NewsBodyBrowser::hasPicture(const QUrl &url) const {
    const Picture *p = pictureFor(url);
    return p && !p->image.isNull();
}

QSize NewsBodyBrowser::pictureSize(const QUrl &url) const {
    const Picture *p = pictureFor(url);
    return p && !p->image.isNull() ? p->image.size() : QSize();
}

bool NewsBodyBrowser::pictureRefused(const QUrl &url) const {
    const Picture *p = pictureFor(url);
    return p && p->failed;
}

QRectF NewsBodyBrowser::picturePlace(const QUrl &url) const {
    const Picture *p = pictureFor(url);
    if (!p || p->places.isEmpty() || _moved.contains(p->places.first()))
        return {}; // its paragraph is about to be laid out again
    return placeRect(*p, p->places.first());
}

QRectF NewsBodyBrowser::placeRect(const Picture &p, int pos) const {
    const QTextBlock block = document()->findBlock(pos);
    const QTextLayout *layout = block.layout();
    if (!layout)
        return {};
    const QTextLine line = layout->lineForTextPosition(pos - block.position());
    if (!line.isValid())
        return {};
    const QRectF blockRect = document()->documentLayout()->blockBoundingRect(block);
    const qreal x = line.cursorToX(pos - block.position());
    QTextCursor cursor(document());
    cursor.setPosition(pos + 1); // the format of the character before the cursor: the picture's
    const QSizeF size = placeSize(&p, cursor.charFormat());
    // An inline picture stands on the line's baseline.
    return QRectF(QPointF(blockRect.left() + x, blockRect.top() + line.y() + line.ascent() - size.height()), size);
}
