#pragma once
// A news body's HTML (as the bounds keep it, news_body_structure.h) imported into a document by Qt's own import,
// with its inline pictures set in place in one edit afterwards.
//
// Qt's HTML import costs a paragraph of inline pictures the square of their count (it moves a cursor across the
// paragraph for each). The body is imported with each inline `<img>` as one character, and those characters are
// made the pictures afterwards, in one edit of the document: the same document as Qt's own import, at a cost that
// follows the length of the body. The tags are read by the one reader the bounds use (news_body_reader.h), so the
// two never part on where a tag begins or ends.
#include <QString>

class QTextDocument;

namespace newsbodydocument {

// The body's HTML imported into `doc`: how many pictures the import set in place itself (none when Qt's own
// import took the whole body: HTML whose pictures could not be told apart from its text).
int importHtml(QTextDocument *doc, const QString &html);
// The HTML with every `<img>` left out, read as the picture split reads the tags.
QString withoutPictures(const QString &html);

} // namespace newsbodydocument
