#pragma once
// What the news body's test programs share: the loopback platform serving their pictures, the colour
// of the long test pictures, the loads the body hands out, and a wait that lasts while pictures come.
#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QScrollBar>
#include <QStringList>
#include <QTextFormat>
#include <QTextFrame>
#include <QTextTable>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <memory>

#include "config/build_config.h"
#include "support/platform_server.h"
#include "ui/widgets/news_body/news_body_browser.h"

namespace newsbodytest {

inline const QColor kBlue(0x62, 0xB9, 0xF6); // the colour of hostilepictures::longJpeg

inline bool nearColour(QRgb pixel, const QColor &want) {
    const QColor c = QColor::fromRgb(pixel);
    return qAbs(c.red() - want.red()) < 12 && qAbs(c.green() - want.green()) < 12 && qAbs(c.blue() - want.blue()) < 12;
}

// A format told as its properties (lengths by their type and value), with the object a picture's import
// made left out (an index into its own document).
inline QString told(QTextFormat format) {
    format.clearProperty(QTextFormat::ObjectIndex);
    QStringList out;
    const auto properties = format.properties();
    for (auto p = properties.cbegin(); p != properties.cend(); ++p) {
        QString value;
        if (p.value().userType() == qMetaTypeId<QTextLength>()) {
            const auto length = p.value().value<QTextLength>();
            value = QStringLiteral("length %1 %2").arg(length.type()).arg(length.rawValue());
        } else if (p.value().userType() == QMetaType::QVariantList) {
            for (const QVariant &v : p.value().toList()) {
                const auto length = v.value<QTextLength>();
                value += QStringLiteral("length %1 %2, ").arg(length.type()).arg(length.rawValue());
            }
        } else {
            QDebug(&value) << p.value();
        }
        out << QStringLiteral("%1=%2").arg(p.key(), 0, 16).arg(value);
    }
    return out.join(u' ');
}

// The loads each address was given, kept as the body hands them out.
struct Interests {
    QMultiHash<QUrl, std::weak_ptr<const void>> made;
    Interests() {
        NewsBodyBrowser::setInterestObserverForTesting(
            [this](const QUrl &url, std::weak_ptr<const void> interest) { made.insert(url, std::move(interest)); });
    }
    ~Interests() { NewsBodyBrowser::setInterestObserverForTesting({}); }
    bool anyAlive(const QUrl &url) const {
        for (auto it = made.constFind(url); it != made.cend() && it.key() == url; ++it)
            if (!it.value().expired())
                return true;
        return false;
    }
    bool anyAlive() const {
        for (const auto &i : made)
            if (!i.expired())
                return true;
        return false;
    }
};

// Waits for `done` as long as `arrived` (how many pictures came) keeps growing: a loaded machine costs
// time, never a failure; a body that gets no picture for `stallMs` fails.
inline bool waitWhileArriving(const std::function<bool()> &done, const std::function<int()> &arrived,
                              int stallMs = 60000) {
    int last = arrived();
    while (!QTest::qWaitFor(done, stallMs)) {
        const int now = arrived();
        if (now == last)
            return false;
        last = now;
    }
    return true;
}

// Sets `html` and waits until the body is made (a long one is made apart from the UI thread).
inline bool setBodyAndWait(NewsBodyBrowser &body, const QString &html) {
    body.setBody(html);
    return QTest::qWaitFor([&] { return !body.isLoading(); }, 120000);
}

// A body of one structure nested `depth` deep ("table", "list", "blockquote" or "div"): a marked word
// before what a level holds and another after it (at every level of a shallow body, at five hundred
// spread over a deep one, so that the body stays within NewsBodyBrowser::kMaxBodyChars), and those
// words in the order they are read.
struct NestedBody {
    QString html;
    QStringList words;
};

inline NestedBody nestedBody(const QString &kind, int depth) {
    QString open, mid, close;
    if (kind == QLatin1String("table")) {
        open = QStringLiteral("<table><tr><td>");
        mid = QStringLiteral("</td><td>");
        close = QStringLiteral("</td></tr></table>");
    } else if (kind == QLatin1String("list")) {
        open = QStringLiteral("<ul><li>");
        close = QStringLiteral("</li></ul>");
    } else {
        open = QStringLiteral("<%1>").arg(kind);
        close = QStringLiteral("</%1>").arg(kind);
    }
    const int step = std::max(1, depth / 500);
    NestedBody b;
    for (int i = 0; i < depth; ++i) {
        b.html += open;
        if (i % step == 0 || i == depth - 1) {
            b.words << QStringLiteral("〔%1〕").arg(i);
            b.html += b.words.last();
        }
    }
    for (int i = depth; i-- > 0;) {
        b.html += mid;
        if (i % step == 0 || i == depth - 1) {
            b.words << QStringLiteral("〔尾%1〕").arg(i);
            b.html += b.words.last();
        }
        b.html += close;
    }
    return b;
}

// One table of one row of `cells` cells, as a table is often written (no cell's end): a marked word in
// every hundredth cell and the last two, a full stop in the others.
inline NestedBody cellRow(int cells) {
    NestedBody b;
    b.html = QStringLiteral("<table><tr>");
    for (int i = 0; i < cells; ++i) {
        b.html += QStringLiteral("<td>");
        if (i % 100 == 0 || i >= cells - 2) {
            b.words << QStringLiteral("〔格%1〕").arg(i);
            b.html += b.words.last();
        } else {
            b.html += u'.';
        }
    }
    b.html += QStringLiteral("</tr></table>");
    return b;
}

// The first of `words` missing from `text` in their order (line ends left out: a long line goes on in
// blocks of its own), or none.
inline QString firstOutOfOrder(QString text, const QStringList &words) {
    text.remove(QChar::LineSeparator);
    text.remove(u'\n');
    qsizetype at = 0;
    for (const QString &w : words) {
        const qsizetype found = text.indexOf(w, at);
        if (found < 0)
            return w;
        at = found + w.size();
    }
    return {};
}

// Every cell of every table in `frame`, as Qt lays them out (its rows times its columns).
inline int cellsOf(QTextFrame *frame) {
    int count = 0;
    if (auto *table = qobject_cast<QTextTable *>(frame))
        count += table->rows() * table->columns();
    for (QTextFrame *child : frame->childFrames())
        count += cellsOf(child);
    return count;
}

// The base of a news body test: the platform that serves the pictures, and how a test asks for them.
class BodyTest : public QObject {
protected:
    PlatformServer _server;

    QUrl serve(const QString &path, const QByteArray &bytes, const QByteArray &type = "image/jpeg") {
        _server.setReply("GET", path, PlatformReply::raw(200, type, bytes));
        return QUrl(buildConfig().baseUrl() + path);
    }

    // A paragraph of `count` pictures at `stem`0.png, `stem`1.png, ... (a new paragraph every
    // `perParagraph`), each `<img>` with `attributes`; their addresses in `urls`.
    static QString pictureParagraphs(const QString &stem, int count, const QString &attributes, int perParagraph,
                                     QList<QUrl> *urls) {
        QString html = QStringLiteral("<p>");
        for (int i = 0; i < count; ++i) {
            if (i > 0 && i % perParagraph == 0)
                html += QStringLiteral("</p><p>");
            const QString path = stem + QString::number(i) + QStringLiteral(".png");
            html += QStringLiteral("<img src=\"%1\"%2>").arg(path, attributes);
            urls->append(QUrl(buildConfig().baseUrl() + path));
        }
        return html + QStringLiteral("</p>");
    }

    // The body in an 800 x 600 window, shown, `html` set in it.
    static bool showBody(NewsBodyBrowser &body, const QString &html) {
        body.resize(800, 600);
        body.show();
        if (!QTest::qWaitForWindowExposed(&body))
            return false;
        return setBodyAndWait(body, html);
    }

    static void scrollTo(NewsBodyBrowser &body, const QUrl &url) {
        QTRY_VERIFY(!body.picturePlace(url).isNull());
        body.verticalScrollBar()->setValue(int(body.picturePlace(url).top()));
    }
};

} // namespace newsbodytest
