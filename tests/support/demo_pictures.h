#pragma once
// The pictures of the demo's illustrated article, drawn when first asked for rather than kept in the
// repository: a photograph (JPEG), a chart (PNG), a map of few colours (GIF) and a long picture (JPEG,
// many times taller than wide), each with its Chinese caption drawn in.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace demopictures {

struct Picture {
    QByteArray contentType;
    QByteArray bytes;
};

// The file ids of the article's pictures, in the order the article shows them.
QStringList articleIds();
// The picture stored under one of articleIds(); empty bytes for any other id.
Picture articlePicture(const QString &id);

// A GIF (89a) of one frame holding the image, reduced to at most 256 colours.
QByteArray gifOf(const QImage &image);

} // namespace demopictures
