#include "ui/pages/home/newest_information_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>
#include <functional>

#include <QCoroTimer>

#include "res/theme.h"
#include "view_model/message/information_model.h"
#include "ui/widgets/app_shell.h"
#include "ui/widgets/news_body/news_body_browser.h"
#include "ui/widgets/news_body/news_body_structure.h"
#include "ui/pages/home/home_links.h"
#include "ui/widgets/ripple_widget.h"
#include "view_model/base/company_select_model.h"

namespace {
int g_delayMs = 1000;
const char *kFootPicture = ":/images/home/img_newest_notice.svg";

// A picture over the foot of the card.
class NoticeFoot : public QWidget {
public:
    explicit NoticeFoot(QWidget *parent) : QWidget(parent) { setFixedHeight(NewestInformationDialog::kFootHeight); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        QSvgRenderer pic(QString::fromLatin1(kFootPicture));
        if (pic.isValid()) {
            // At the full width, 20 below the foot's top edge.
            const QSize s = pic.defaultSize().scaled(width(), 1000, Qt::KeepAspectRatio);
            pic.render(&p, QRectF(0, 20, s.width(), std::min(s.height(), height() - 20)));
        }
    }
};

// The notice's text (13 px grey, as the card's other text is sized) at the height of its text; past the room the
// card leaves it, it scrolls.
class NoticeBody : public NewsBodyBrowser {
public:
    NoticeBody(QWidget *parent, std::function<void()> heightChanged)
        : NewsBodyBrowser(parent), _heightChanged(std::move(heightChanged)) {
        setPicturesShown(false);
        setTextCut(NewestInformationDialog::kCut);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setStyleSheet(QStringLiteral("QTextBrowser{background:transparent;") +
                      Qss::text(QSS_TEXT_SECONDARY, Dimens::font_sp13) + QLatin1Char('}'));
        // Each body comes in a document of its own; its size is read once the event loop is free, never inside
        // the layout that changed it.
        const auto follow = [this] {
            connect(
                document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this](const QSizeF &) { fit(); }, Qt::QueuedConnection);
            fit();
        };
        follow();
        connect(this, &NewsBodyBrowser::bodyShown, this, follow);
    }
    QSize sizeHint() const override { return {NewsBodyBrowser::sizeHint().width(), _height}; }
    // At least two lines of it, when the window leaves the card less room than its text.
    QSize minimumSizeHint() const override {
        return {0, std::min(_height, 2 * fontMetrics().lineSpacing())};
    }

private:
    void fit() {
        const int h = int(std::ceil(document()->documentLayout()->documentSize().height()));
        if (h == _height)
            return;
        _height = h;
        updateGeometry();
        _heightChanged();
    }

    std::function<void()> _heightChanged;
    int _height = 0;
};
} // namespace

void setNewestNoticeDelayForTesting(int ms) { g_delayMs = ms; }

QString NewestInformationDialog::firstParagraph(const QString &content) {
    // Read as the body's own import reads it: searching the text for "<p>" would take a paragraph written in another
    // case, with attributes, in a comment or in a script, and an empty one, for the first.
    const QString paragraph = newsbodystructure::firstParagraph(content);
    return paragraph.isNull() ? content : paragraph;
}

NewestInformationDialog::NewestInformationDialog(InformationInfo info, QWidget *parent)
    : ModalOverlay(parent), _info(std::move(info)) {
    setObjectName(QStringLiteral("newestInformationDialog"));
    setAccessibleName(_info.title);
    _card = new QWidget(this);
    _card->setObjectName(QStringLiteral("noticeCard"));
    auto *col = new QVBoxLayout(_card);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *top = new QWidget(_card);
    top->setObjectName(QStringLiteral("noticeTop"));
    auto *tl = new QVBoxLayout(top);
    tl->setContentsMargins(20, 20, 15, 20);
    tl->setSpacing(0);
    auto *title = new QLabel(_info.title, top);
    title->setWordWrap(true);
    title->setStyleSheet(Qss::text(QSS_TEXT, Dimens::font_sp18));
    tl->addWidget(title);
    tl->addSpacing(15);
    // The platform's HTML takes the news body's road: its allowlist and bounds, made apart from the UI thread
    // (tables nested 20 deep, imported and laid out whole here, held the window for minutes), pictures left
    // out and the text cut in the made document, so that what is cut off is never laid out.
    auto *body = new NoticeBody(top, [this, top] {
        // The card takes its text's new height: every height cached on the way to it is stale.
        top->layout()->invalidate();
        top->updateGeometry();
        _card->layout()->invalidate();
        layoutCard();
        update();
    });
    _text = body;
    _text->setObjectName(QStringLiteral("noticeText"));
    connect(_text, &NewsBodyBrowser::bodyShown, this, [this] {
        _text->setAccessibleName(_text->document()->toPlainText());
        if (_textMade)
            return;
        // The card has taken its text's height (the body's own handler ran first): it is shown from here.
        _textMade = true;
        if (!PageStack::animationsEnabled()) {
            _cardFade = 1;
            applyFade();
            return;
        }
        auto *fade = new QVariantAnimation(this);
        fade->setDuration(transitionDurationMs());
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            _cardFade = v.toDouble();
            applyFade();
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    });
    _text->setBody(firstParagraph(_info.content));
    tl->addWidget(_text);
    tl->addSpacing(28);
    auto *linkText = new QLabel(QStringLiteral("点击查看详情"));
    linkText->setStyleSheet(Qss::text(QSS_THEME, Dimens::font_sp13));
    auto *link = new RippleWidget(linkText, [this] {
        QPointer<QWidget> opener = parentWidget();
        const InformationInfo info = _info;
        dismiss();
        if (opener)
            homelinks::openNewsDetail(opener, info, QStringLiteral("最新公告"));
    });
    link->setAccessibleName(QStringLiteral("点击查看详情"));
    _link = link;
    tl->addWidget(link, 0, Qt::AlignLeft);
    col->addWidget(top);
    _foot = new NoticeFoot(_card);
    col->addWidget(_foot);
    top->setStyleSheet(QStringLiteral("#noticeTop{background:white;border-top-left-radius:18px;"
                                      "border-top-right-radius:18px;}"));
    top->setAttribute(Qt::WA_StyledBackground);
    setFocusProxy(link);
    fadeCard(_card, 0); // not drawn until its text is made
}

QRect NewestInformationDialog::contentRect() const { return _card->geometry(); }

void NewestInformationDialog::setProgress(double p) {
    ModalOverlay::setProgress(p);
    applyFade();
}

void NewestInformationDialog::applyFade() {
    fadeCard(_card, std::min(progress(), _textMade ? _cardFade : 0.0));
    update();
}

void NewestInformationDialog::resizeEvent(QResizeEvent *) { layoutCard(); }

void NewestInformationDialog::layoutCard() {
    if (!_foot || !_text)
        return; // still being made
    const int w = std::min(kMaxWidth, width() - 48);
    const int room = height() - 24;
    const auto natural = [this, w] {
        _card->layout()->invalidate();
        const int h = _card->layout()->heightForWidth(w);
        return h > 0 ? h : _card->sizeHint().height();
    };
    // Where the window leaves the card less room than it asks, the decorative foot gives way first, then the text
    // scrolls.
    _foot->setFixedHeight(kFootHeight);
    int h = natural();
    if (h > room) {
        _foot->setFixedHeight(std::max(0, kFootHeight - (h - room)));
        h = natural();
    }
    const bool scrolls = h > room;
    h = std::min(h, room);
    _card->setGeometry((width() - w) / 2, std::max(12, (height() - h) / 2), w, h);
    if (!scrolls)
        return;
    // The text that scrolls shows whole lines: its view ends where a line ends.
    _card->layout()->activate();
    const int cut = _text->viewport()->height() - wholeLinesHeight(_text, _text->viewport()->height());
    if (cut > 0 && cut < _text->viewport()->height())
        _card->setGeometry(_card->x(), _card->y(), w, h - cut);
}

int NewestInformationDialog::wholeLinesHeight(const QTextBrowser *view, int height) {
    const QTextDocument *doc = view->document();
    int best = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        const QRectF box = doc->documentLayout()->blockBoundingRect(block);
        for (int i = 0; i < layout->lineCount(); ++i) {
            const int bottom = int(std::ceil(box.top() + layout->lineAt(i).rect().bottom()));
            if (bottom > height)
                return best;
            best = bottom;
        }
    }
    return best;
}

void NewestInformationDialog::paintEvent(QPaintEvent *e) {
    ModalOverlay::paintEvent(e);
    if (_textMade)
        paintCardShadow(QRectF(_card->geometry()), 18);
}

QCoro::Task<std::optional<InformationInfo>> checkNewestNotice(QPointer<QWidget> context) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(g_delayMs));
    if (!context)
        co_return std::nullopt;
    const auto &company = CompanySelectModel::sCompany();
    const QString companyId = company ? company->id : QString();
    std::optional<InformationInfo> info;
    try {
        InformationModel model;
        info = co_await model.newestNotice(companyId);
    } catch (...) {
        co_return std::nullopt; // no notice, or none to be had: nothing is shown
    }
    if (!context)
        co_return std::nullopt;
    co_return info;
}

Route *openNewestNoticeDialog(QWidget *context, const InformationInfo &info) {
    PageStack *stack = AppShell::windowStackFor(context);
    return stack ? stack->pushOverlay(new NewestInformationDialog(info)) : nullptr;
}
