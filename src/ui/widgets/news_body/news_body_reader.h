#pragma once
// A news body's HTML read as Qt's HTML import reads it: its tags (names in any case, attributes quoted or not,
// character references in their values, a `/` before the `>`), comments and declarations, and the style sheets
// and scripts whose contents are no text. Both passes over a body read it here, the bounds
// (news_body_structure.cpp) and the picture split (news_body_browser.cpp), so they never part on where a tag
// begins or ends or what it is.
#include <QHash>
#include <QString>
#include <QStringView>
#include <vector>

#include "ui/widgets/news_body/news_body_allowlist.h"

namespace newsbodystructure {

// One attribute of a tag: its value as Qt's import reads it (its character references resolved but in
// single quotes), and whether this reading may differ from Qt's (a reference this does not know, an
// escaped quote): such a tag is never passed on as it was written.
struct Attr {
    QString name;
    QString value;
    bool unsure = false;
};

// One tag as Qt's importer reads it.
struct Tag {
    qsizetype from = 0, to = 0; // its text, `<` to past its `>`
    int id = -1;                // its element's number (HtmlReader::intern); -1 for a comment, a declaration or
                                // a tag without a name, which Qt makes no element of
    bool closing = false;
    bool selfClosed = false; // a `/` before its `>`: Qt ends it at once
    std::vector<Attr> attrs; // as Qt's import reads them, in their order (when the reader reads them)
};

class HtmlReader {
public:
    // `attributes`: whether the tags' attributes are read, or only passed over to the tag's end.
    explicit HtmlReader(const QString &html, bool attributes = true);

    // Each element's name has a number, the same for every tag of it in the body: the first ones interned
    // have the first numbers.
    int intern(const QString &name);
    const QString &name(int id) const { return _names[size_t(id)]; }
    bool has(int id, ElementFlag flag) const { return id >= 0 && (_flags[size_t(id)] & flag) != 0; }

    // The tag that begins at `at` (a `<`); what is not the start of an element or of its end (a comment, a
    // declaration) has the id -1.
    Tag tag(qsizetype at);
    // Where the reading goes on after `t`: past the contents of a style sheet or a script, as far as its end
    // tag (which Qt's import reads as text to the first end tag of its name).
    qsizetype after(const Tag &t) const;

private:
    bool space(qsizetype i) const;
    qsizetype word(qsizetype p, QString *out) const;

    const QString &_in;
    const qsizetype _n;
    const bool _attributes;
    QHash<QString, int> _ids;    // each element's number
    std::vector<QString> _names; // and its name, by number
    std::vector<quint8> _flags;
};

// Whether text between tags, its character references read as Qt's import reads them, holds a character a
// reader sees: spaces (a no-break space among them), line ends and characters of no width are none; a
// reference this does not know counts as one.
bool showsText(QStringView text);

// Where Qt's clusters begin in `text` (Unicode's extended grapheme clusters, as Qt's shaping joins characters):
// `starts[i]` for a cluster beginning at i, and at the text's end. One pass, whatever the text's script.
std::vector<bool> clusterStarts(QStringView text);

// Where text is cut after `chars` characters a reader sees (a character and the marks on it, a pair of
// surrogates: one each), so that no character is split; -1 when it holds at most one more, which stays whole.
qsizetype visibleCut(QStringView text, qsizetype chars);

} // namespace newsbodystructure
