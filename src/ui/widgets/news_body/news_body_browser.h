#pragma once
// The body of a news item or help article: HTML shown read-only, its pictures fetched through the picture loader.
#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "net/service/picture_loader.h"
#include "ui/widgets/news_body/news_body_document.h"

#ifdef Q_MOC_RUN
// moc reads this header alone, without Qt's: the interface's id as QtGui declares it.
Q_DECLARE_INTERFACE(QTextObjectInterface, "org.qt-project.Qt.QTextObjectInterface")
#endif

// The HTML body. No script runs (the engine has none); pictures come from the platform through
// the HTTP client (the token only to the platform's own origin); links open in the system browser, and
// only http and https addresses; nothing is read from local files.
//
// Every picture is drawn whole, at the body's width or its own, whichever is smaller, in the body's
// (logical) pixels, at any screen scale; it is decoded at the screen's pixels for the place it really
// takes, never for what its file or the HTML's sizes alone would ask (a tall picture in a 1 x 1 place
// is decoded at a pixel), and a long picture past kMaxDecodePixels at that width narrower, drawn
// widened. The body draws its pictures itself: the document holds a place of the
// picture's size for each `<img>`, and a picture that arrives is painted into its place, so it costs
// the body a relayout of its own paragraph when its size differs from the place it had, and nothing
// more. Memory is bounded by what is near the view: the pictures within a screen above and below the
// visible part are held decoded, the others are let go (their place keeps its size) and decoded again
// from the on-disk store when they come back near the view; and whatever is near, the pixels held
// stay under kMaxHeldPixels, the pictures farthest from the view let go first. A picture that went
// away before it was decoded is not decoded at all (its loader's interest is gone). A picture that
// cannot be shown takes a small place of its own with the error picture of the image views.
//
// Only forms on an allowlist reach Qt, each value bounded (news_body_structure.h), and the body's cost
// is bounded by its structure as well as its length: tables, lists and blocks nested past what a
// reader follows are set flat with their text in order, a table past its share of layout work is
// closed with the rest of it following (the reader told), and no block holds more than
// kMaxBlockChars characters. A long body is imported into a document of its own on a thread of its
// own and shown whole once made; the layout goes a slice per turn of the event loop after a body is
// set and after each resize: every step on the UI thread stays under a tenth of a second.
//
// Across a resize the view keeps the reader's place, the text at its top (and the same share of a tall
// picture's height), not its pixel offset; it does so through every resize until the reader scrolls.
// A link no program opens tells the reader so.
//
// Qt's HTML import costs a paragraph of inline pictures the square of their count (it moves a cursor
// across the paragraph for each). The body imports its HTML with each inline `<img>` as one character,
// and makes those characters the pictures afterwards, in one edit of the document: the same document
// as Qt's own import, at a cost that follows the length of the body.
class NewsBodyBrowser : public QTextBrowser, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // The first decode of a picture whose size the body does not know yet stops at this many
    // device pixels of height: a long picture (a few thousand pixels per screen width) is first
    // decoded small, to learn its shape, and decoded at the body's width only once it is near.
    static constexpr int kFirstDecodeHeight = 3240;
    // Window resizes settle before the pictures near the view are decoded again at the new width.
    static constexpr int kResizeSettleMs = 200;
    // The most pixels one decode of a picture asks for: a long picture past them is decoded narrower
    // and drawn widened into its place. A picture the decoder refuses for its cost (a slow or busy
    // machine) stays refused for the run, at any size; a decode of well under what the decoder
    // accepts stays well inside its budget.
    static constexpr qint64 kMaxDecodePixels = 16'000'000;
    // The most pixels the body holds decoded at once: a few screens, and at least one picture of the
    // largest the decoder accepts shown whole.
    static constexpr qint64 kMaxHeldPixels = 48'000'000;
    // The side of the place a picture that cannot be shown takes when the HTML gives it no size.
    static constexpr int kErrorPlace = 24;
    // The bounds of the body's document (news_body_document.h).
    static constexpr qsizetype kMaxBodyChars = newsbodydocument::kMaxBodyChars;
    static constexpr int kMaxBlockChars = newsbodydocument::kMaxBlockChars;
    static constexpr int kMaxBlockLines = newsbodydocument::kMaxBlockLines;
    static constexpr qint64 kMaxPicturesHeight = newsbodydocument::kMaxPicturesHeight;
    static constexpr qint64 kQtLayoutLimit = newsbodydocument::kQtLayoutLimit;
    static constexpr int kMeasureWidth = newsbodydocument::kMeasureWidth;
    static constexpr int kLayoutBudgetMs = newsbodydocument::kLayoutBudgetMs;
    static QString cutNote() { return newsbodydocument::cutNote(); }
    static QString simplifiedNote() { return newsbodydocument::simplifiedNote(); }

    explicit NewsBodyBrowser(QWidget *parent = nullptr);
    ~NewsBodyBrowser() override;
    void setBody(const QString &html);
    // The addresses asked for by the body's pictures, in the order they were first asked for.
    QList<QUrl> requestedPictures() const { return _requested; }
    // Whether the picture at `url` is held decoded now, and at which size (device pixels; an
    // invalid size when it is not held).
    bool hasPicture(const QUrl &url) const;
    QSize pictureSize(const QUrl &url) const;
    // The place the picture takes in the body (its first `<img>`), in the document's coordinates;
    // null when the body has no such picture or it is not laid out (again) yet.
    QRectF picturePlace(const QUrl &url) const;
    // Pictures that could not be shown (no picture, a failed fetch, refused by the decoder).
    bool pictureRefused(const QUrl &url) const;
    // The pixels of every picture held decoded now.
    qint64 heldPixels() const { return _heldPixels; }
    // The width pictures are drawn at (a smaller one at its own width), in the body's pixels.
    int pictureWidth() const;
    // How many picture places changed size as their pictures arrived (each is laid out again with
    // its paragraph, together with the others that changed meanwhile).
    int pictureRelayouts() const { return _relayouts; }
    // Test hook: where a link would be opened (instead of the system browser); null restores it.
    static void setLinkOpenerForTesting(std::function<void(const QUrl &)> opener);
    // Test hook: told of each picture load's interest as it is made (to check that what the body let
    // go of, and a closed body's loads, leave no interest behind); null ends it.
    static void setInterestObserverForTesting(std::function<void(const QUrl &, std::weak_ptr<const void>)> observer);
    // Pictures load only from the platform's own origin (help articles); others show nothing.
    void setPlatformPicturesOnly(bool on) { _platformOnly = on; }
    // The short form of a body (the newest notice's beginning), set before the body: its pictures left
    // out (drawn as nothing), its text cut after `chars` characters the reader sees (a character with
    // its marks one) with "..." in place of the rest, one more staying whole (0: whole). The cut is made apart
    // from the UI thread with the rest of the body: what is cut off may cost its import far more than what
    // is shown.
    void setPicturesShown(bool shown) { _shape.pictures = shown; }
    void setTextCut(int chars) { _shape.textCut = chars; }
    // Test hook: a lower bound of the pixels held (0 restores kMaxHeldPixels).
    static void setMaxHeldPixelsForTesting(qint64 pixels);
    // How many `<img>` the last body's import set in place itself (none when Qt's own import took the
    // whole body: HTML whose pictures could not be told apart from its text).
    int picturesSetInPlace() const { return _setInPlace; }
    // Whether the body last set is still being made (every body is made and measured apart from the UI
    // thread, and shown whole when made: bodyShown()).
    bool isLoading() const { return _loading; }
    // How cheap a form the body last shown took: 0 as it was kept, 1 its tables set flat, 2 its pictures
    // inline too, 3 its plain text (the reader told, simplifiedNote()).
    int simplified() const { return _simplified; }
    // Test hook: the processor time a slice of the measured layout may take (0 restores kLayoutBudgetMs;
    // negative: every body is over it).
    static void setLayoutBudgetForTesting(qint64 nanos) { newsbodydocument::setLayoutBudgetForTesting(nanos); }
    // Test hook: how many fonts and scripts the UI thread met before the last body was shown.
    int fontsMetForTesting() const { return _fontsMet; }
    // Test hook: the first `forms` forms of a body tried are over the budget (0: none).
    static void setFormsOverBudgetForTesting(int forms) { newsbodydocument::setFormsOverBudgetForTesting(forms); }
    // Test hook: how many bodies' documents were made to the end (an import no view wants any longer is
    // abandoned between its steps and its measured slices).
    static int importsMadeForTesting() { return newsbodydocument::importsMadeForTesting(); }
    // Test hook: `doc`'s blocks bounded as an imported body's are (kMaxBlockChars, kMaxBlockLines), a
    // document made apart from any body (a format the allowlist would not pass on included).
    static void boundBlocksForTesting(QTextDocument *doc) { newsbodydocument::boundBlocks(doc); }

signals:
    void bodyShown();

public:

    // QTextObjectInterface: the document's `<img>` places, sized and painted from the held pictures.
    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *e) override;

private:
    // One `<img>` of a picture: where it stands in the document, and the sizes its HTML gives (0: none).
    struct Place {
        int pos = 0;
        qreal width = 0;
        qreal height = 0;
        QSizeF laid;          // the size the document was last given for it
        bool pending = false; // it takes another size once its paragraph is laid out again
    };
    struct Picture {
        QUrl url;                         // invalid: nothing is fetched for it (shows nothing)
        QList<Place> places;              // its `<img>`s, in document order
        QSize decoded;                    // the size of its latest decode (device pixels), invalid before the first
        bool wholeWidth = false;          // that decode is at the picture's own width (it was not shrunk)
        QImage image;                     // held while near the view
        QSize imageFor;                   // the box the held image was decoded for
        Qt::AspectRatioMode imageFit = Qt::KeepAspectRatio; // and how it was fitted to that box
        bool imageWhole = false;          // the held image is the picture at its own size
        PictureLoader::Interest interest; // alive while its load is wanted
        PictureTarget asked;              // the target of the load under way
        int widthCap = 0;                 // a narrower decode, drawn widened, after the full width was refused
        int request = 0;                  // the load under way (0: none; a newer one makes an older answer stale)
        int stamp = 0;                    // the last pass that found it near
        bool near = false;
        bool failed = false;
    };
    Picture *pictureAt(const QTextFormat &format);
    const Picture *pictureFor(const QUrl &url) const;
    // The size a picture's place takes for the body's current width, in the body's pixels, for the
    // sizes its `<img>` gives.
    QSizeF placeSize(const Picture *p, qreal attrWidth, qreal attrHeight) const;
    // Where one of its places lies in the document; null while that part is not laid out.
    QRectF placeRect(const Picture &p, const Place &place) const;
    int deviceWidth() const;
    // What a decode for the picture's places now asks for, and the pixels it would take at most.
    PictureTarget targetFor(const Picture &p) const;
    qint64 expectedPixels(const Picture &p) const;
    bool fits(const Picture &p) const;
    // `doc` shown as the body's document; `made` when it is the body set (not the blank one shown
    // while that is made).
    void adopt(QTextDocument *doc, bool made = true);
    // The body's document made apart from the view, in the view's font; `blank`: a blank one shown meanwhile.
    void startMaking(bool blank);
    // A made document's fonts and scripts met on the UI thread, a few a turn, then the document shown.
    void meetFonts(QTextDocument *doc);
    void meetSome();
    void collectPictures();
    void scheduleNearPass();
    void nearPass();
    void request(const QString &key, Picture &p);
    void arrived(const QString &key, int request, QImage image);
    void release(Picture &p);
    void relayoutMoved();
    void breakBeforePictures(const QList<int> &positions);
    void markMoved(Picture &p);
    Place *placeOf(Picture &p, int pos);
    void dropPictures();
    void watchScrollingAncestors();
    void rememberPlace();
    void restorePlace();
    void layOutSlice();
    void startLayout();
    void keepNarrowest();

    QHash<QString, Picture> _pictures;            // by the `<img>`'s source
    QHash<QUrl, QString> _keyOfUrl;               // a picture's address to its source
    std::vector<std::pair<int, QString>> _places; // every `<img>` position, in document order
    QList<QString> _nearKeys;                     // the pictures near the view at the last pass
    QList<QUrl> _requested;
    QSet<QUrl> _askedOnce;
    QString _html;
    qint64 _heldPixels = 0;
    int _generation = 0;
    int _requests = 0;
    int _passes = 0;
    int _relayouts = 0;
    int _laidOutWidth = 0;
    int _setInPlace = 0;
    int _simplified = 0;
    int _placeCount = 0; // the body's picture places: each takes at most kMaxPicturesHeight over it
    // The body the view wants made (its generation; -1 once the view is gone), read by the import thread
    // before each step: an import no view wants is not made.
    std::shared_ptr<std::atomic<int>> _wanted = std::make_shared<std::atomic<int>>(0);
    bool _loading = false;
    bool _platformOnly = false;
    newsbodydocument::Shape _shape;
    QTimer _nearTimer;
    QTimer _resizeTimer;
    QTimer _relayoutTimer;
    QList<int> _moved; // places whose size changed, laid out again together
    // The reader's place across resizes: the first character of the line at the top of the view, and
    // how far into that line the view begins, as a share of its height; -1 while the view stands where
    // the reader left it.
    int _placePos = -1;
    qreal _placeShare = 0;
    bool _keepingPlace = false; // the view is moved to the reader's place (or resized): not a scroll of the reader's
    // How far the body is laid out at the current width: a slice per turn of the event loop
    // (_layoutTimer), from the top, after the body is set and after each resize. Qt's own lazy layout
    // doubles its step up to 200,000 characters, and finding a place lays out all before it at once.
    // Qt's own steps run on its layout's timer, and while the slices run that timer is held (eventFilter):
    // each of its steps would lay out twice the characters of the one before, whatever they cost.
    int _laidTo = 0;
    QTimer _layoutTimer;
    // The made document whose fonts the UI thread is meeting (kMeetTurnMs a turn), and how many of its samples
    // are met.
    static constexpr int kMeetTurnMs = 8;
    QTextDocument *_meeting = nullptr;
    int _met = 0;
    int _fontsMet = 0;
    QTimer _meetTimer;
};
