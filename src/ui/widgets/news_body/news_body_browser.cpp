#include "ui/widgets/news_body/news_body_browser.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QTextObject>
#include <QThread>
#include <QThreadPool>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <ctime>

#include "config/build_config.h"
#include "net/api/request_url.h"
#include "res/theme.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/icon_store.h"
#include "ui/widgets/news_body/news_body_links.h"
#include "ui/widgets/news_body/news_body_reader.h"
#include "ui/widgets/news_body/news_body_structure.h"
#include "util/decode_budget.h"
#include "view_model/base/utils.h"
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
// The threads that make bodies' documents, apart from the pictures' decoders: each view's body has one of its
// own, so that a body is never queued behind a long import of another view's (the newest notice behind an
// article). A view wants one body at a time, and an import no view wants is abandoned between its steps and
// its measured slices: the threads in use are about the views open.
constexpr int kImportThreads = 8;
QThreadPool *importPool() {
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(kImportThreads);
        return p;
    }();
    return pool;
}
qint64 g_maxHeldPixels = NewsBodyBrowser::kMaxHeldPixels;

} // namespace


NewsBodyBrowser::NewsBodyBrowser(QWidget *parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(QStringLiteral("正文"));
    document()->setDocumentMargin(0);
    document()->documentLayout()->registerHandler(QTextFormat::ImageObject, this);
    connect(this, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &url) { newsbodylinks::open(this, url, g_linkOpener); });
    _nearTimer.setSingleShot(true);
    _nearTimer.setInterval(kNearPassMs);
    connect(&_nearTimer, &QTimer::timeout, this, &NewsBodyBrowser::nearPass);
    _layoutTimer.setSingleShot(true);
    _layoutTimer.setInterval(0);
    connect(&_layoutTimer, &QTimer::timeout, this, &NewsBodyBrowser::layOutSlice);
    _resizeTimer.setSingleShot(true);
    _resizeTimer.setInterval(kResizeSettleMs);
    connect(&_resizeTimer, &QTimer::timeout, this, &NewsBodyBrowser::nearPass);
    _meetTimer.setSingleShot(true);
    _meetTimer.setInterval(0);
    connect(&_meetTimer, &QTimer::timeout, this, &NewsBodyBrowser::meetSome);
    _relayoutTimer.setSingleShot(true);
    _relayoutTimer.setInterval(kRelayoutMs);
    connect(&_relayoutTimer, &QTimer::timeout, this, &NewsBodyBrowser::relayoutMoved);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &NewsBodyBrowser::scheduleNearPass);
    // A scroll of the reader's (or of the program's) makes where the view stands the reader's place.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!_keepingPlace)
            _placePos = -1;
    });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &NewsBodyBrowser::restorePlace);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &NewsBodyBrowser::scheduleNearPass);
}

void NewsBodyBrowser::setMaxHeldPixelsForTesting(qint64 pixels) {
    g_maxHeldPixels = pixels > 0 ? pixels : kMaxHeldPixels;
}

void NewsBodyBrowser::setLinkOpenerForTesting(std::function<void(const QUrl &)> opener) { g_linkOpener = std::move(opener); }

void NewsBodyBrowser::setInterestObserverForTesting(
    std::function<void(const QUrl &, std::weak_ptr<const void>)> observer) {
    g_interestObserver = std::move(observer);
}

NewsBodyBrowser::~NewsBodyBrowser() {
    _wanted->store(-1); // an import not started yet is not made
    delete _meeting;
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
    _html = html;
    _placePos = -1;
    dropPictures();
    _requested.clear();
    _askedOnce.clear();
    _layoutTimer.stop();
    startMaking(true);
}

void NewsBodyBrowser::startMaking(bool blank) {
    delete std::exchange(_meeting, nullptr); // a body made before, no longer wanted
    _meetTimer.stop();
    const int generation = ++_generation;
    _wanted->store(generation);
    // The body's document is made of its HTML apart from the view (read on the allowlist, imported, its
    // pictures set in place, its blocks and height bounded, its layout measured) in the view's font, and shown
    // whole once made: neither its import nor a layout whose cost is not known yet ever holds the UI thread.
    // A new body's view shows nothing of the body before meanwhile.
    const QFont font = this->font();
    if (blank) {
        auto *empty = new QTextDocument;
        empty->setDocumentMargin(0);
        empty->setDefaultFont(font);
        adopt(empty, false);
    }
    _loading = true;
    QPointer<NewsBodyBrowser> self(this);
    QThread *home = thread();
    const int width = std::max(minimumWidth(), int(kMeasureWidth));
    importPool()->start([html = _html, font, width, shape = _shape, wanted = _wanted, self, home, generation] {
        QTextDocument *doc = newsbodydocument::make(html, font, width, shape, wanted, generation);
        if (!doc)
            return; // no view wants it any longer
        doc->moveToThread(home);
        // Handed to the UI thread, where the body (if it still stands, and still wants this one) takes it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [doc, self, generation] {
                if (self && self->_generation == generation)
                    self->meetFonts(doc);
                else
                    delete doc;
            },
            Qt::QueuedConnection);
    });
}

void NewsBodyBrowser::meetFonts(QTextDocument *doc) {
    // Qt loads a font's engines and finds a script's fallback fonts once per thread, the first time it lays that
    // out: a body of 40 scripts laid out within its budget apart from the UI thread held the UI thread for most of
    // a second the first time. The UI thread meets each font and script of the body before it is shown, in turns
    // of a few milliseconds.
    delete std::exchange(_meeting, doc);
    _met = 0;
    meetSome();
}

void NewsBodyBrowser::meetSome() {
    if (!_meeting)
        return;
    const QVariantList samples = _meeting->property(newsbodydocument::kFontsProperty).toList();
    QElapsedTimer clock;
    clock.start();
    for (bool first = true; _met < samples.size() && (first || clock.elapsed() < kMeetTurnMs); first = false) {
        const QVariantList sample = samples.at(_met++).toList();
        QTextLayout layout(sample.at(1).toString(), sample.at(0).value<QFont>());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
    }
    if (_met < samples.size()) {
        _meetTimer.start();
        return;
    }
    _fontsMet = _met;
    adopt(std::exchange(_meeting, nullptr));
}

void NewsBodyBrowser::changeEvent(QEvent *e) {
    if (e->type() == QEvent::FontChange && _generation > 0) {
        // A new font (the desktop's, a theme's, a style sheet's on an ancestor) changes every line and the height
        // the body was counted at. QTextEdit would set it on the document shown, and Qt would lay all of that out
        // again on its own timer, unsliced. The body is made again in the new font, counted and measured apart
        // from the UI thread, and laid out in slices once made, at the reader's place; the document shown keeps
        // its font until then.
        QAbstractScrollArea::changeEvent(e);
        startMaking(false);
        return;
    }
    QTextBrowser::changeEvent(e);
}

void NewsBodyBrowser::adopt(QTextDocument *doc, bool made) {
    if (made) {
        // A body made again (in a new font) takes the reader's place in the one shown with it, and its own
        // pictures.
        if (_placePos < 0)
            rememberPlace();
        dropPictures();
    }
    QTextDocument *old = document();
    old->documentLayout()->unregisterHandler(QTextFormat::ImageObject, this);
    // A body's document made here goes with the next; the view's own first one its view deletes.
    const bool ours = old->parent() == this;
    doc->setParent(this);
    _placeCount = doc->property(newsbodydocument::kPlacesProperty).toInt(); // before any place is laid out
    doc->setDefaultFont(font()); // the view's font as it is now (a style sheet may have set it since)
    doc->setPageSize(QSizeF(0, 0)); // laid out first at the view's width, not at none
    // The pictures' places are the body's own from the first layout on: Qt's own picture handler
    // would look each one up as a resource at every layout and paint.
    doc->documentLayout()->registerHandler(QTextFormat::ImageObject, this);
    connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &NewsBodyBrowser::scheduleNearPass);
    doc->documentLayout()->installEventFilter(this);
    {
        // The view goes to the top first (not the reader's scroll): QTextEdit lays a new document out at once as far
        // as the view stands, and a body made again in a new font, its reader far down, was laid out that far in
        // one turn. From the top, the adopting turn lays out the first screen alone, and the slices go on.
        // Nothing of the new document is laid out: the reader's place waits for the slices to reach it.
        const QScopedValueRollback keeping(_keepingPlace, true);
        _laidTo = 0;
        _layoutTimer.stop();
        verticalScrollBar()->setValue(0);
        setDocument(doc);
    }
    if (ours)
        old->deleteLater();
    keepNarrowest();
    _setInPlace = doc->property(newsbodydocument::kSetInPlaceProperty).toInt();
    _simplified = doc->property(newsbodydocument::kSimplifiedProperty).toInt();
    _loading = false;
    startLayout();
    collectPictures();
    scheduleNearPass();
    if (made)
        emit bodyShown();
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
            const qreal w = image.doubleProperty(QTextFormat::ImageWidth);
            const qreal h = image.doubleProperty(QTextFormat::ImageHeight);
            // The document was laid out as the HTML arrived, before the picture was known here.
            const QSizeF laid = placeSize(nullptr, w, h);
            for (int i = 0; i < fragment.length(); ++i) {
                found->places.append(Place{fragment.position() + i, w, h, laid});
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

QSizeF NewsBodyBrowser::placeSize(const Picture *p, qreal attrW, qreal attrH) const {
    const qreal width = pictureWidth();
    const bool shape = p && p->decoded.isValid() && !p->decoded.isEmpty();
    const qreal aspect = shape ? qreal(p->decoded.width()) / p->decoded.height() : 1;
    QSizeF size;
    if (attrW > 0 && attrH > 0) {
        size = QSizeF(attrW, attrH); // as the body asks, within its width
    } else if (p && p->failed && !shape) {
        // Room for the error picture, as much as the HTML leaves it.
        size = QSizeF(attrW > 0 ? attrW : kErrorPlace, attrH > 0 ? attrH : kErrorPlace);
    } else if (attrW > 0) {
        if (!shape)
            return newsbodydocument::kUnknownPlace;
        size = QSizeF(attrW, attrW / aspect);
    } else if (attrH > 0) {
        if (!shape)
            return newsbodydocument::kUnknownPlace;
        size = QSizeF(attrH * aspect, attrH);
    } else {
        if (!shape)
            return newsbodydocument::kUnknownPlace;
        // A picture narrower than the body keeps its own size (its pixels are the body's pixels, at
        // any screen scale); any other is drawn at the body's width.
        const qreal own = p->wholeWidth ? p->decoded.width() : width;
        const qreal w = std::min(own, width);
        size = QSizeF(w, w / aspect);
    }
    return newsbodydocument::fitted(size, width, newsbodydocument::placeCap(_placeCount));
}

QSizeF NewsBodyBrowser::intrinsicSize(QTextDocument *, int posInDocument, const QTextFormat &format) {
    Picture *p = pictureAt(format);
    Place *place = p ? placeOf(*p, posInDocument) : nullptr;
    // Qt asks again when it draws a line whose shaping it has let go: until the paragraph is laid
    // out anew, a place that is to change keeps the size its line was laid out for (drawn at the
    // new one, it would cover its neighbours).
    if (place && place->pending)
        return place->laid;
    const QSizeF size = placeSize(p, format.doubleProperty(QTextFormat::ImageWidth),
                                  format.doubleProperty(QTextFormat::ImageHeight));
    if (place)
        place->laid = size;
    return size;
}

NewsBodyBrowser::Place *NewsBodyBrowser::placeOf(Picture &p, int pos) {
    const auto it = std::lower_bound(p.places.begin(), p.places.end(), pos,
                                     [](const Place &place, int at) { return place.pos < at; });
    return it != p.places.end() && it->pos == pos ? &*it : nullptr;
}

void NewsBodyBrowser::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int,
                                 const QTextFormat &format) {
    const Picture *p = pictureAt(format);
    if (!p || !p->url.isValid())
        return;
    if (p->failed) {
        // The image views' error picture, centred in the place, at most its own size.
        const qreal side = std::min<qreal>({qreal(kErrorPlace), rect.width(), rect.height()});
        if (side < 4)
            return;
        const QRectF mark(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        const QPixmap picture = IconStore::pixmap(FileImages::imageError, QSize(kErrorPlace, kErrorPlace),
                                                  painter->device()->devicePixelRatioF());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(mark, picture, QRectF(picture.rect()));
        return;
    }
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
    // The reader's place is the text at the top of the view: kept across the new width's layout (the
    // same pixel offset would show other text), and across every resize until the reader scrolls.
    if (_placePos < 0)
        rememberPlace();
    keepNarrowest();
    // The new width is laid out from the top, a slice per turn: the place is found once they reach it.
    _laidTo = 0;
    _layoutTimer.stop();
    {
        const QScopedValueRollback resizing(_keepingPlace, true);
        // Qt's resize lays the body out at once as far as the view stands: from the top, the slices
        // take the view back to the reader's place.
        if (_placePos >= 0)
            verticalScrollBar()->setValue(0);
        QTextBrowser::resizeEvent(e);
    }
    startLayout();
    restorePlace();
    if (!_pictures.isEmpty() && deviceWidth() != _laidOutWidth)
        _resizeTimer.start(); // the pictures are decoded anew once the width settles
    scheduleNearPass();
}

void NewsBodyBrowser::rememberPlace() {
    _placePos = -1;
    const int scroll = verticalScrollBar()->value();
    if (scroll <= 0)
        return; // the top stays the top
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const int pos = layout->hitTest(QPointF(0, scroll), Qt::FuzzyHit);
    const QTextBlock block = document()->findBlock(std::max(0, pos));
    if (pos < 0 || !block.isValid() || !block.layout())
        return;
    const QTextLine line = block.layout()->lineForTextPosition(pos - block.position());
    const qreal top = layout->blockBoundingRect(block).top() + (line.isValid() ? line.y() : 0);
    _placePos = line.isValid() ? block.position() + line.textStart() : block.position();
    // How far into its line, as a share of the line's height: a tall picture's line scales with the body's
    // width, and the same share of it is the same place in the picture.
    const qreal height = line.isValid() ? line.height() : layout->blockBoundingRect(block).height();
    _placeShare = height > 0 ? std::clamp((scroll - top) / height, 0.0, 1.0) : 0;
}

void NewsBodyBrowser::keepNarrowest() {
    // The body's height is bounded at its narrowest width (newsbodydocument::kNarrowestWidth): a view narrower
    // than that lays it out at that width and scrolls across.
    const int narrowest = document()->property(newsbodydocument::kNarrowestProperty).toInt();
    if (narrowest > 0 && viewport()->width() < narrowest) {
        if (lineWrapMode() != FixedPixelWidth || lineWrapColumnOrWidth() != narrowest) {
            setLineWrapColumnOrWidth(narrowest);
            setLineWrapMode(FixedPixelWidth);
        }
    } else if (lineWrapMode() != WidgetWidth) {
        setLineWrapMode(WidgetWidth);
    }
}

void NewsBodyBrowser::startLayout() {
    _laidTo = 0;
    _layoutTimer.start();
}

void NewsBodyBrowser::layOutSlice() {
    const int end = document()->characterCount() - 1;
    if (_laidTo >= end)
        return;
    _laidTo = newsbodydocument::sliceEnd(document(), _laidTo);
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const QRectF laid = layout->blockBoundingRect(document()->findBlock(_laidTo));
    if (_laidTo < end) {
        _layoutTimer.start();
        // Qt tells the size reached on the timer the slices hold; the scroll range grows with each slice
        // instead (the view reads the size laid out so far). The last slice ends Qt's layout, which tells
        // the whole size itself.
        emit layout->documentSizeChanged(QSizeF(document()->textWidth(), laid.bottom()));
    }
    restorePlace();
}

bool NewsBodyBrowser::eventFilter(QObject *watched, QEvent *event) {
    // Qt's layout goes on by itself on a timer, each step twice the characters of the one before (up
    // to 200,000), whatever they cost to shape: at a 10 ms tick it takes over from the slices within a
    // few turns, and one step of a body whose characters cost much each (a direction change at every
    // letter) held the UI thread past the slices' measured cost. While the slices run, that timer
    // (and the one it tells the size on) waits: the UI thread lays out what was measured apart from it.
    // Only while they run: an edit after them (a picture's break) lays out and tells its size as Qt does.
    if (event->type() == QEvent::Timer && watched == document()->documentLayout() && _layoutTimer.isActive())
        return true;
    return QTextBrowser::eventFilter(watched, event);
}

void NewsBodyBrowser::restorePlace() {
    if (_placePos < 0 || _placePos >= document()->characterCount())
        return;
    // Finding the place lays out all before it at once: it waits for the slices to reach it.
    if (_placePos > _laidTo)
        return;
    // Its block's place lays the body out as far as it (Qt lays out the rest in steps); the scroll
    // range that grows with those steps brings the view back to it (rangeChanged).
    const QTextBlock block = document()->findBlock(_placePos);
    const QRectF rect = document()->documentLayout()->blockBoundingRect(block);
    const QTextLine line =
        block.layout() ? block.layout()->lineForTextPosition(_placePos - block.position()) : QTextLine();
    const qreal top =
        line.isValid() ? rect.top() + line.y() + _placeShare * line.height() : rect.top() + _placeShare * rect.height();
    const QScopedValueRollback keeping(_keepingPlace, true);
    verticalScrollBar()->setValue(qRound(top));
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
    int from = 0, to = -1, centre = 0;
    if (!visible.isEmpty() && !_places.empty()) {
        const int screen = window()->height();
        const int scroll = verticalScrollBar()->value();
        QAbstractTextDocumentLayout *layout = document()->documentLayout();
        const qreal top = std::max(0, visible.top() + scroll - screen);
        const qreal bottom = visible.bottom() + scroll + screen;
        const qreal right = std::max<qreal>(document()->textWidth(), viewport()->width());
        from = layout->hitTest(QPointF(0, top), Qt::FuzzyHit);
        to = layout->hitTest(QPointF(right, bottom), Qt::FuzzyHit);
        centre = layout->hitTest(QPointF(right / 2, visible.center().y() + scroll), Qt::FuzzyHit);
        from = from < 0 ? 0 : from - 1;
        to = to < 0 ? document()->characterCount() : to + 1;
    }
    QList<QString> nearKeys;
    // Each near picture's first place near the view, in the document's characters from the view's
    // centre (the pictures of one long paragraph follow its lines).
    struct Near {
        int chars;
        int pos;
        QString key;
        // Looked up once per pass: a body of thousands of pictures near the view makes several walks
        // of them, each pass.
        Picture *picture;
        bool fits = false;   // its held picture is what a decode for its places now would give
        qint64 pixels = 0;   // what it holds, or its next decode may hold
        bool overBound = false;
    };
    std::vector<Near> near;
    auto it = std::lower_bound(_places.cbegin(), _places.cend(), from,
                               [](const auto &place, int pos) { return place.first < pos; });
    const int pass = ++_passes;
    for (; it != _places.cend() && it->first <= to; ++it) {
        Picture &p = _pictures[it->second];
        if (p.stamp == pass)
            continue; // its first place near the view counts
        p.stamp = pass;
        p.near = true;
        nearKeys.append(it->second);
        near.push_back({std::abs(it->first - centre), it->first, it->second, &p});
    }
    for (const QString &key : std::as_const(_nearKeys)) {
        const auto found = _pictures.find(key);
        if (found != _pictures.end() && found->stamp != pass)
            release(*found); // gone far from the view: its place keeps its size
    }
    _nearKeys = nearKeys;
    if (!settling)
        _laidOutWidth = deviceWidth();
    // What is near may hold more pixels than the body keeps: the pictures nearest the view are held,
    // those past the bound let go (and not asked for), the farthest first.
    qint64 held = 0;
    for (Near &n : near) {
        const Picture &p = *n.picture;
        n.fits = !p.image.isNull() && fits(p);
        n.pixels = n.fits ? qint64(p.image.width()) * p.image.height() : expectedPixels(p);
        held += n.pixels;
    }
    if (held > g_maxHeldPixels) {
        // How far each lies from what the reader sees (none for a picture in view), in pixels.
        const QRectF seen(0, visible.top() + verticalScrollBar()->value(), viewport()->width(), visible.height());
        std::vector<std::pair<qreal, Near *>> order;
        order.reserve(near.size());
        for (Near &n : near) {
            const Picture &p = *n.picture;
            const auto place = std::find_if(p.places.cbegin(), p.places.cend(),
                                            [&n](const Place &pl) { return pl.pos == n.pos; });
            const QRectF rect = place == p.places.cend() ? QRectF() : placeRect(p, *place);
            const qreal gap = rect.isNull() || rect.intersects(seen)
                                  ? 0
                                  : std::max(rect.top() - seen.bottom(), seen.top() - rect.bottom());
            order.emplace_back(gap, &n);
        }
        std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) {
            return a.first != b.first ? a.first < b.first : a.second->chars < b.second->chars;
        });
        held = 0;
        bool first = true;
        for (const auto &[gap, n] : order) {
            Picture &p = *n->picture;
            // A picture whose shape is still unknown costs nothing yet: its first decode comes, or its
            // place would never take a size and what follows it would never come near.
            const qint64 pixels = n->pixels;
            held += pixels;
            if (pixels > 0 && held > g_maxHeldPixels && !first) {
                n->overBound = true;
                if (!p.image.isNull() || p.request != 0)
                    release(p);
                p.near = true; // still near: drawn as its place until there is room
            }
            first = false;
        }
    }
    int loading = 0;
    for (const Near &n : near)
        loading += n.picture->request != 0 ? 1 : 0;
    for (const Near &n : near) {
        if (loading >= kMaxLoads)
            break; // the rest once these arrive
        Picture &p = *n.picture;
        if (p.failed || !p.url.isValid() || n.overBound)
            continue;
        if (p.request != 0)
            continue; // asked for already
        // While the window is being resized, a held picture is drawn scaled into its new place.
        if (!p.image.isNull() && (settling || n.fits))
            continue;
        request(n.key, p);
        ++loading;
    }
}

PictureTarget NewsBodyBrowser::targetFor(const Picture &p) const {
    // The box of every place the picture takes, in device pixels. Places whose HTML gives both sizes
    // need nothing of the picture's shape: it is decoded for that box, and drawn into it. A place that
    // follows the picture's shape is at most the body's width (or the width its HTML gives) and the
    // height its HTML gives, if any; before its shape is known, a first decode learns it, at most a
    // few screens tall, and a picture whose shape is known is decoded whole.
    const qreal dpr = devicePixelRatioF();
    const int body = p.widthCap > 0 ? std::min(deviceWidth(), p.widthCap) : deviceWidth();
    const auto device = [dpr](qreal logical) { return std::max(1, int(std::ceil(logical * dpr))); };
    QSize sized, shaped;
    for (const Place &place : p.places) {
        if (place.width > 0 && place.height > 0) {
            const QSizeF s = placeSize(&p, place.width, place.height);
            sized = sized.expandedTo(QSize(device(s.width()), device(s.height())));
            continue;
        }
        const int w = place.width > 0 ? std::min(body, device(place.width)) : body;
        const int h = place.height > 0 ? device(place.height) : kWholeHeight;
        shaped = shaped.expandedTo(QSize(w, h));
    }
    // A place of the HTML's own sizes is decoded for its box within kMaxDecodePixels too: a larger box
    // (a long place at a high screen scale) is decoded smaller and drawn widened into it.
    const qint64 sizedPixels = qint64(sized.width()) * sized.height();
    if (sizedPixels > kMaxDecodePixels) {
        const double shrink = std::sqrt(double(kMaxDecodePixels) / double(sizedPixels));
        sized = QSize(std::max(1, int(sized.width() * shrink)), std::max(1, int(sized.height() * shrink)));
    }
    if (shaped.isEmpty())
        return {sized.isEmpty() ? QSize(1, 1) : sized, Qt::IgnoreAspectRatio};
    shaped = shaped.expandedTo(sized);
    if (!p.decoded.isValid()) {
        shaped.setHeight(std::min(shaped.height(), kFirstDecodeHeight));
    } else if (!p.decoded.isEmpty() && !p.wholeWidth) {
        // Its shape known: a decode past kMaxDecodePixels is asked narrower (the place keeps its size).
        const QSize fitted = p.decoded.scaled(shaped, Qt::KeepAspectRatio);
        const qint64 pixels = qint64(fitted.width()) * fitted.height();
        if (pixels > kMaxDecodePixels)
            shaped.setWidth(std::max(1, int(fitted.width() * std::sqrt(double(kMaxDecodePixels) / double(pixels)))));
    }
    return {shaped, Qt::KeepAspectRatio};
}

qint64 NewsBodyBrowser::expectedPixels(const Picture &p) const {
    // What the picture holds now if it fits its places, else what its next decode may hold.
    if (!p.image.isNull() && fits(p))
        return qint64(p.image.width()) * p.image.height();
    if (p.failed || !p.url.isValid())
        return 0;
    const PictureTarget t = targetFor(p);
    if (t.fit == Qt::KeepAspectRatio && p.decoded.isValid() && !p.decoded.isEmpty()) {
        // Its shape is known: the picture fitted to the box, no larger than it is (as far as known).
        QSize s = p.decoded.scaled(t.box, Qt::KeepAspectRatio);
        if (p.wholeWidth && s.width() > p.decoded.width())
            s = p.decoded;
        return qint64(s.width()) * s.height();
    }
    if (t.fit == Qt::IgnoreAspectRatio)
        return qint64(t.box.width()) * t.box.height();
    // Its shape unknown: counted once it has come (a first decode is at most a few screens, and the
    // loads under way are few), and let go then if it is past the bound.
    return 0;
}

bool NewsBodyBrowser::fits(const Picture &p) const {
    // The held picture is what a decode for its places now would give.
    if (p.imageFor.isEmpty())
        return false;
    const PictureTarget target = targetFor(p);
    if (target.fit != p.imageFit)
        return false;
    if (target.box == p.imageFor)
        return true;
    if (target.fit != Qt::KeepAspectRatio)
        return false;
    if (p.imageWhole) // its own size: any box at least as large gives it again
        return target.box.width() >= p.image.width() && target.box.height() >= p.image.height();
    // Shrunk to the width asked and not cut by the height: the same width gives it again.
    return p.imageFor.width() == target.box.width() && p.image.height() < p.imageFor.height() &&
           p.image.height() <= target.box.height();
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
    }(self, key, p.request, p.url.toString(), p.asked, p.interest);
}

void NewsBodyBrowser::markMoved(Picture &p) {
    // Places whose size is no longer the one they were laid out at: the paragraph that holds each is
    // laid out again, with the other places that changed meanwhile.
    bool moved = false;
    for (Place &place : p.places) {
        if (place.pending || placeSize(&p, place.width, place.height) == place.laid)
            continue;
        place.pending = true;
        _moved.append(place.pos);
        ++_relayouts;
        moved = true;
    }
    if (moved && !_relayoutTimer.isActive())
        _relayoutTimer.start();
}

void NewsBodyBrowser::arrived(const QString &key, int request, QImage image) {
    const auto found = _pictures.find(key);
    if (found == _pictures.end() || found->request != request || request == 0)
        return; // a picture of an earlier body, or one let go since it was asked for
    Picture &p = *found;
    p.request = 0;
    const PictureTarget asked = p.asked;
    if (image.isNull()) {
        if (asked.fit == Qt::KeepAspectRatio && asked.box.height() == kWholeHeight &&
            asked.box.width() >= 2 * kNarrowestRetry) {
            // Its shape is known, but the decoder refused it at the body's width (a long picture past
            // what one decoded picture may take): a narrower decode is drawn widened into its place.
            p.widthCap = asked.box.width() / 2;
            scheduleNearPass();
            return;
        }
        p.failed = true; // its error picture; its interest was held, so the loader had no picture
        markMoved(p);
        p.interest.reset();
        if (!p.image.isNull())
            _heldPixels -= qint64(p.image.width()) * p.image.height();
        p.image = QImage();
        scheduleNearPass(); // the next picture near the view
        viewport()->update();
        return;
    }
    if (asked.fit == Qt::KeepAspectRatio) {
        // What the decode tells of the picture: its shape, and whether it was shrunk to the width asked.
        const bool cutByHeight = image.height() >= asked.box.height() && image.width() < asked.box.width();
        p.decoded = image.size();
        p.wholeWidth = image.width() < asked.box.width() && !cutByHeight;
    }
    // Marked at once: anything that asks the document's layout (even a hit test) may have Qt ask the
    // places' sizes again, and a place must not take its new size outside the layout of its paragraph.
    const qsizetype movedBefore = _moved.size();
    markMoved(p);
    if (!p.image.isNull())
        _heldPixels -= qint64(p.image.width()) * p.image.height();
    p.image = std::move(image);
    p.imageFor = asked.box;
    p.imageFit = asked.fit;
    p.imageWhole = asked.fit == Qt::KeepAspectRatio && p.wholeWidth;
    _heldPixels += qint64(p.image.width()) * p.image.height();
    if (_heldPixels > g_maxHeldPixels)
        nearPass(); // the farthest let go at once
    scheduleNearPass(); // the next picture near the view; a first small decode is followed by the whole one
    if (_moved.size() != movedBefore)
        return;
    // Painted into its places alone: a body of many small pictures is not drawn again for each.
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    for (const Place &place : std::as_const(p.places)) {
        const QRectF rect = placeRect(p, place);
        if (!rect.isNull())
            viewport()->update(rect.translated(-scroll).toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

void NewsBodyBrowser::relayoutMoved() {
    // One layout of each paragraph whose places changed size, from its first changed place to its
    // last: a paragraph of many pictures is laid out once for all that arrived meanwhile.
    std::sort(_moved.begin(), _moved.end());
    _moved.erase(std::unique(_moved.begin(), _moved.end()), _moved.end());
    // The places take their new sizes as their paragraphs are laid out.
    for (const int pos : std::as_const(_moved)) {
        const auto it = std::lower_bound(_places.cbegin(), _places.cend(), pos,
                                         [](const auto &place, int at) { return place.first < at; });
        if (it == _places.cend() || it->first != pos)
            continue;
        const auto found = _pictures.find(it->second);
        if (found == _pictures.end())
            continue;
        if (Place *place = placeOf(*found, pos))
            place->pending = false;
    }
    const QList<int> moved = std::exchange(_moved, {});
    for (qsizetype i = 0; i < moved.size();) {
        const QTextBlock block = document()->findBlock(moved.at(i));
        const int end = block.position() + block.length();
        qsizetype last = i;
        while (last + 1 < moved.size() && moved.at(last + 1) < end)
            ++last;
        document()->markContentsDirty(moved.at(i), moved.at(last) - moved.at(i) + 1);
        i = last + 1;
    }
    breakBeforePictures(moved);
    // Qt's layout repaints what it lays out again: a repaint of the whole view here drew every picture
    // in view again at each pass, most of the UI thread's time while a body of thousands of small
    // pictures arrives.
    scheduleNearPass();
}

void NewsBodyBrowser::breakBeforePictures(const QList<int> &positions) {
    // A picture too wide for what is left of its text's line stands on a line of its own, as a browser
    // draws it. Qt's line breaking moves it to the next line, but lends its height to the text's line:
    // the text stands in the middle of a blank as tall as the picture. A line's end before it keeps
    // the text's line to the text.
    QList<int> breaks;
    for (const int pos : positions) {
        const QTextBlock block = document()->findBlock(pos);
        const QTextLayout *layout = block.layout();
        const int at = pos - block.position();
        if (!layout || at == 0)
            continue;
        const QTextLine line = layout->lineForTextPosition(at);
        if (!line.isValid() || line.lineNumber() == 0 || line.textStart() != at)
            continue; // beside what comes before it, or first in its paragraph
        int before = at - 1;
        while (before > 0 && document()->characterAt(block.position() + before).isSpace() &&
               document()->characterAt(block.position() + before) != QChar::LineSeparator)
            --before;
        const QChar c = document()->characterAt(block.position() + before);
        if (c == QChar::LineSeparator || c == QChar::ObjectReplacementCharacter)
            continue; // after a line's end, or a picture among pictures
        const QTextLine above = layout->lineAt(line.lineNumber() - 1);
        QTextCursor format(document());
        format.setPosition(block.position() + before + 1);
        if (above.height() <= QFontMetricsF(format.charFormat().font()).height() + 1)
            continue; // no taller than its text: nothing lent
        breaks.append(pos);
    }
    if (breaks.isEmpty())
        return;
    std::sort(breaks.begin(), breaks.end());
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (qsizetype i = breaks.size(); i-- > 0;) {
        cursor.setPosition(breaks.at(i));
        cursor.insertText(QString(QChar::LineSeparator), cursor.charFormat());
    }
    // Every place after a line's end moves by the ends before it.
    const auto shifted = [&breaks](int pos) {
        return pos + int(std::upper_bound(breaks.cbegin(), breaks.cend(), pos) - breaks.cbegin());
    };
    for (auto &place : _places)
        place.first = shifted(place.first);
    for (Picture &p : _pictures)
        for (Place &place : p.places)
            place.pos = shifted(place.pos);
    for (int &pos : _moved)
        pos = shifted(pos);
    cursor.endEditBlock();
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
    if (!p || p->places.isEmpty() || p->places.first().pending)
        return {}; // its paragraph is about to be laid out again
    return placeRect(*p, p->places.first());
}

QRectF NewsBodyBrowser::placeRect(const Picture &p, const Place &place) const {
    const int pos = place.pos;
    const QTextBlock block = document()->findBlock(pos);
    const QTextLayout *layout = block.layout();
    if (!layout)
        return {};
    const QTextLine line = layout->lineForTextPosition(pos - block.position());
    if (!line.isValid())
        return {};
    const QRectF blockRect = document()->documentLayout()->blockBoundingRect(block);
    const qreal x = line.cursorToX(pos - block.position());
    const QSizeF size = place.laid; // as its line was laid out
    // An inline picture stands on the line's baseline.
    return QRectF(QPointF(blockRect.left() + x, blockRect.top() + line.y() + line.ascent() - size.height()), size);
}
