#pragma once
// A photograph of the qualification flow (a side of the identity card, the practising certificate):
// a caption above a 48 by 48 picture, the placeholder until a photo is picked and the picked photo
// from then on. A tap on the picture picks (again); the corner's delete button forgets the photo.
// A picked file the client would not show is refused with its reason. Nothing is uploaded here: the
// page stores its photos when the user goes on.
#include <QWidget>
#include <optional>

#include "util/k_file_picker.h"

class FileTileFrame;
class QToolButton;
class TileButton;

class QualificationPhotoTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 48;

    // `caption` is shown above the picture; `name` names the picture for a screen reader.
    QualificationPhotoTile(QWidget *caption, const QString &name, QWidget *parent = nullptr);

    const std::optional<KFile> &photo() const { return _photo; }
    TileButton *picture() const { return _picture; }
    QToolButton *deleteButton() const { return _delete; } // hidden while nothing is picked

signals:
    void changed();

private:
    void pick();
    void setPhoto(const std::optional<KFile> &photo);

    std::optional<KFile> _photo;
    quint64 _shown = 0;
    FileTileFrame *_frame;
    TileButton *_picture;
    QToolButton *_delete;
};
