#include "ui/widgets/news_body/news_body_import.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextObject>
#include <vector>

#include "ui/widgets/news_body/news_body_reader.h"

namespace newsbodydocument {

namespace {

// The HTML with each inline picture's tag taken out, and the tags in their order.
struct SplitHtml {
    QString text;        // the HTML, each tag replaced by one object character
    QStringList tags;    // the `<img ...>` tags taken out
    QList<bool> joining; // each tag stands where Qt's import adds a picture to the paragraph before
    QList<bool> unkept;  // each tag stands where Qt's import keeps no text: a title, the head, a table's
                         // frame outside its cells (there Qt places a picture of its own, or none)
};

SplitHtml splitPictures(const QString &source) {
    // An object character the HTML holds itself (as a character or a reference) draws nothing
    // without a picture: it is left out, so that every one in the document is a picture's.
    static const QRegularExpression objectRef(QStringLiteral("&#(?:0*65532|[xX]0*[fF][fF][fF][cC]);?"));
    QString html = source;
    html.remove(QChar::ObjectReplacementCharacter);
    if (html.contains(QLatin1String("&#")))
        html.replace(objectRef, QString());
    SplitHtml out;
    out.text.reserve(html.size());
    qsizetype copied = 0;
    // Qt's import adds a picture that follows the end of a paragraph, with no text before it, to that
    // paragraph (where a character would open a paragraph of its own).
    bool afterParagraph = false;
    // Where the tags stand: inside a title or the head, and for each table open, whether a cell is.
    bool inTitle = false, inHead = false;
    QList<bool> tables;
    // The tags as the bounds read them (news_body_reader.h): their names alone are wanted here.
    newsbodystructure::HtmlReader reader(html, false);
    const auto id = [&reader](const char *name) { return reader.intern(QString::fromLatin1(name)); };
    const int img = id("img"), title = id("title"), head = id("head"), body = id("body"), table = id("table");
    const int td = id("td"), th = id("th"), caption = id("caption"), tr = id("tr");
    for (qsizetype at = 0; at < html.size();) {
        const qsizetype lt = html.indexOf(u'<', at);
        for (qsizetype k = at; k < (lt < 0 ? html.size() : lt) && afterParagraph; ++k)
            if (!html.at(k).isSpace())
                afterParagraph = false;
        if (lt < 0)
            break;
        const newsbodystructure::Tag t = reader.tag(lt);
        at = reader.after(t); // past a script's or a style sheet's text, which is no HTML
        if (t.id < 0)
            continue; // a comment or a declaration
        if (t.id == img && !t.closing) {
            out.text += QStringView(html).mid(copied, lt - copied);
            out.text += QChar::ObjectReplacementCharacter;
            out.tags.append(html.mid(lt, t.to - lt));
            out.joining.append(afterParagraph);
            out.unkept.append(inTitle || inHead || (!tables.isEmpty() && !tables.last()));
            copied = t.to;
            continue;
        }
        if (reader.has(t.id, newsbodystructure::kParagraph))
            afterParagraph = t.closing;
        if (t.id == title) {
            inTitle = !t.closing;
        } else if (t.id == head) {
            inHead = !t.closing;
        } else if (t.id == body) {
            inHead = false;
        } else if (t.id == table) {
            if (!t.closing)
                tables.append(false);
            else if (!tables.isEmpty())
                tables.removeLast();
        } else if (!tables.isEmpty() && (t.id == td || t.id == th || t.id == caption || t.id == tr)) {
            tables.last() = !t.closing && t.id != tr;
        }
    }
    out.text += QStringView(html).mid(copied);
    return out;
}

// The format Qt's import gives a tag of plain attributes (a source, sizes in numbers, a title and an alt text,
// each once, read as the bounds read them: news_body_reader.h), made here; false for any other tag.
bool plainPictureFormat(const QString &tag, QTextCharFormat *format) {
    newsbodystructure::HtmlReader reader(tag);
    const newsbodystructure::Tag t = reader.tag(0);
    if (t.to != tag.size() || t.closing)
        return false;
    QHash<QString, QString> attributes;
    for (const newsbodystructure::Attr &a : t.attrs) {
        // A value this reading may not read as Qt does, or one Qt's own reading would trim, is left to Qt.
        if (a.unsure || a.value.isEmpty() || a.value.front().isSpace() || a.value.back().isSpace() ||
            attributes.contains(a.name))
            return false;
        for (const QChar c : a.value)
            if (c.category() == QChar::Other_Control)
                return false;
        attributes.insert(a.name, a.value);
    }
    static const QSet<QString> plain{QStringLiteral("src"), QStringLiteral("width"), QStringLiteral("height"),
                                     QStringLiteral("alt"), QStringLiteral("title")};
    if (!attributes.contains(QStringLiteral("src")))
        return false;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        if (!plain.contains(it.key()))
            return false;
    QTextImageFormat image;
    image.setName(attributes.value(QStringLiteral("src")));
    for (const auto &[name, property] : {std::pair{QStringLiteral("width"), int(QTextFormat::ImageWidth)},
                                         std::pair{QStringLiteral("height"), int(QTextFormat::ImageHeight)}}) {
        if (!attributes.contains(name))
            continue;
        bool ok = false;
        const double size = attributes.value(name).toDouble(&ok);
        if (!ok || size < 0)
            return false;
        image.setProperty(property, size);
    }
    if (attributes.contains(QStringLiteral("alt")))
        image.setProperty(QTextFormat::ImageAltText, attributes.value(QStringLiteral("alt")));
    if (attributes.contains(QStringLiteral("title"))) {
        image.setProperty(QTextFormat::ImageTitle, attributes.value(QStringLiteral("title")));
        image.setToolTip(attributes.value(QStringLiteral("title")));
    }
    *format = image;
    return true;
}

// Each tag as Qt's import makes it a picture (its source, sizes, title, alt text and its own style).
// A tag of plain attributes is made here; the others are imported by Qt, each alone in a paragraph,
// where the import costs no more per picture than for the first. Null (not a picture format) for a
// tag Qt makes no inline picture of (a floating picture: Qt's import keeps it, with its frame); an
// empty list when Qt's import does not make one picture of each tag.
QList<QTextCharFormat> pictureFormats(const QStringList &tags) {
    QList<QTextCharFormat> formats(tags.size());
    QList<qsizetype> others;
    QString html;
    for (qsizetype t = 0; t < tags.size(); ++t) {
        if (plainPictureFormat(tags.at(t), &formats[t]))
            continue;
        others.append(t);
        html += QLatin1String("<p>") + tags.at(t) + QLatin1String("</p>");
    }
    if (others.isEmpty())
        return formats;
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    doc.setHtml(html);
    qsizetype next = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat())
                continue;
            const auto *frame = qobject_cast<QTextFrame *>(doc.objectForFormat(format));
            const bool floating = frame && frame->frameFormat().position() != QTextFrameFormat::InFlow;
            format.clearProperty(QTextFormat::ObjectIndex); // an object of this document only
            for (int i = 0; i < fragment.length(); ++i, ++next) {
                if (next >= others.size())
                    return {};
                formats[others.at(next)] = floating ? QTextCharFormat() : format;
            }
        }
    }
    return next == others.size() ? formats : QList<QTextCharFormat>();
}

} // namespace

// The HTML with every `<img>` left out, read as the picture split reads the tags.
QString withoutPictures(const QString &html) {
    if (!html.contains(QLatin1String("<img"), Qt::CaseInsensitive))
        return html;
    QString text = splitPictures(html).text;
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

int importHtml(QTextDocument *doc, const QString &source) {
    if (!source.contains(QLatin1String("<img"), Qt::CaseInsensitive)) {
        doc->setHtml(source);
        return 0;
    }
    const SplitHtml split = splitPictures(source);
    QList<QTextCharFormat> formats = pictureFormats(split.tags);
    if (formats.size() != split.tags.size()) {
        doc->setHtml(source); // a tag that is not one picture to Qt: its own import, whatever it costs
        return 0;
    }
    for (qsizetype t = 0; t < formats.size(); ++t)
        if (split.unkept.at(t))
            formats[t] = QTextCharFormat();
    // A floating picture goes back into the HTML, for Qt's import to give it its frame; so does one
    // where Qt keeps no text, for Qt to place it as its own import does (or leave it out).
    QString html;
    QList<QTextCharFormat> inline_;
    QList<bool> joining;
    html.reserve(split.text.size());
    qsizetype from = 0, tag = 0;
    for (qsizetype at = split.text.indexOf(QChar::ObjectReplacementCharacter); at >= 0;
         at = split.text.indexOf(QChar::ObjectReplacementCharacter, from), ++tag) {
        html += QStringView(split.text).mid(from, at - from);
        if (formats.at(tag).isImageFormat()) {
            html += QChar::ObjectReplacementCharacter;
            inline_.append(formats.at(tag));
            joining.append(split.joining.at(tag));
        } else {
            html += split.tags.at(tag);
        }
        from = at + 1;
    }
    html += QStringView(split.text).mid(from);
    doc->setHtml(html);
    // The object characters, each with its place's own format (a link's, a font's), in order.
    std::vector<std::pair<int, QTextCharFormat>> marks;
    marks.reserve(inline_.size());
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                continue; // a floating picture Qt imported
            const QString text = fragment.text();
            for (qsizetype i = text.indexOf(QChar::ObjectReplacementCharacter); i >= 0;
                 i = text.indexOf(QChar::ObjectReplacementCharacter, i + 1))
                marks.emplace_back(fragment.position() + int(i), fragment.charFormat());
        }
    }
    if (marks.size() != size_t(inline_.size())) {
        doc->setHtml(source); // a picture where Qt keeps no text (a title, a table's frame): its own import
        return 0;
    }
    // One edit: the document is laid out once, when it ends.
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (size_t i = 0; i < marks.size(); ++i) {
        QTextCharFormat format = marks[i].second;
        const QMap<int, QVariant> own = inline_.at(qsizetype(i)).properties();
        for (auto p = own.cbegin(); p != own.cend(); ++p)
            format.setProperty(p.key(), p.value());
        cursor.setPosition(marks[i].first);
        cursor.setPosition(marks[i].first + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
    // A picture that opened a paragraph of its own joins the paragraph before it, as Qt's import
    // places it, on a line of its own, as a browser draws it: Qt's line breaking would otherwise lend
    // a picture too wide for the rest of the text's line its height, a blank as tall as the picture
    // above it. The paragraph's end becomes a line's end, and no position moves.
    for (size_t i = marks.size(); i-- > 0;) {
        if (!joining.at(qsizetype(i)))
            continue;
        const QTextBlock block = doc->findBlock(marks[i].first);
        const QTextBlock before = block.previous();
        if (block.position() != marks[i].first || !before.isValid())
            continue;
        QTextCursor here(block), there(before);
        if (here.currentFrame() != there.currentFrame() || here.currentList() || there.currentTable())
            continue;
        cursor.setPosition(block.position() - 1);
        cursor.setPosition(block.position(), QTextCursor::KeepAnchor);
        cursor.insertText(QString(QChar::LineSeparator));
    }
    cursor.endEditBlock();
    return int(marks.size());
}

} // namespace newsbodydocument
