#pragma once
// Pieces shared by the attachment tiles: their pictures' paths (drawn through IconStore), the 44 by 44 tile frame, the small delete
// button in a tile's corner and the add tile.
#include <QAbstractButton>
#include <QPixmap>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>

namespace FileImages {
inline const QString pdf = QStringLiteral(":/images/files/icon_pdf.svg");
inline const QString addFile = QStringLiteral(":/images/files/icon_add_file.svg");
inline const QString avatarDefault = QStringLiteral(":/images/files/icon_avatar_def.svg");
inline const QString imageError = QStringLiteral(":/images/files/icon_image_error.svg");
inline const QString deleteCross = QStringLiteral(":/images/files/icon_delete_cross.svg");
} // namespace FileImages

inline constexpr int kFileTileSize = 44;

// The kind of a stored file: its recorded suffix, else the suffix of its name (some records carry
// only the name).
QString fileSuffixOf(const std::optional<QString> &suffix, const std::optional<QString> &fileName);

// The white 44 by 44 tile with its thin grey border; children fill it.
class FileTileFrame : public QWidget {
    Q_OBJECT
public:
    explicit FileTileFrame(QWidget *parent = nullptr);
    // Puts `content` inside the tile, filling it, and the delete button (when onDelete is given)
    // in its top right corner.
    void setContent(QWidget *content);
    QToolButton *addDeleteButton(std::function<void()> onDelete);
    QSize sizeHint() const override { return {kFileTileSize, kFileTileSize}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QWidget *_content = nullptr;
    QToolButton *_delete = nullptr;
};

// The "+" tile that picks a file.
class AddFileTile : public QAbstractButton {
    Q_OBJECT
public:
    explicit AddFileTile(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {kFileTileSize, kFileTileSize}; }

protected:
    void paintEvent(QPaintEvent *) override;
};

// A tile content that shows a picture or the PDF icon and reacts to taps and Enter.
class TileButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TileButton(const QString &accessibleText, QWidget *parent = nullptr);
    void setPicture(const QPixmap &pixmap, bool cover);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPixmap _pixmap;
    bool _cover = true;
};
