#include "ui/widgets/file_tile.h"

#include "ui/widgets/focus_frame.h"

#include <QFileInfo>

#include "res/theme.h"
#include "ui/widgets/app_cached_image.h"
#include "ui/widgets/icon_store.h"

#include <QPainter>
#include <QResizeEvent>

QString fileSuffixOf(const std::optional<QString> &suffix, const std::optional<QString> &fileName) {
    if (suffix && !suffix->trimmed().isEmpty())
        return *suffix;
    return fileName ? QFileInfo(*fileName).suffix() : QString();
}

FileTileFrame::FileTileFrame(QWidget *parent) : QWidget(parent) {
    setFixedSize(kFileTileSize, kFileTileSize);
}

void FileTileFrame::setContent(QWidget *content) {
    _content = content;
    content->setParent(this);
    content->setGeometry(rect());
    content->show();
    if (_delete)
        _delete->raise();
}

QToolButton *FileTileFrame::addDeleteButton(std::function<void()> onDelete) {
    _delete = new QToolButton(this);
    _delete->setIcon(IconStore::icon(FileImages::deleteCross));
    _delete->setIconSize(QSize(12, 12));
    _delete->setFixedSize(16, 16);
    _delete->setAutoRaise(true);
    _delete->setCursor(Qt::PointingHandCursor);
    _delete->setAccessibleName(QStringLiteral("删除"));
    _delete->setToolTip(QStringLiteral("删除"));
    _delete->setStyleSheet(QStringLiteral("QToolButton{background:" QSS_SHADE ";border:none;padding:0;}"
                                          "QToolButton:hover{background:" QSS_SHADE_STRONG ";}"
                                          "QToolButton[keyboardFocus=true]:focus{background:" QSS_THEME ";}"));
    _delete->move(width() - _delete->width(), 0);
    _delete->raise();
    QObject::connect(_delete, &QToolButton::clicked, this, [onDelete = std::move(onDelete)] { onDelete(); });
    return _delete;
}

void FileTileFrame::resizeEvent(QResizeEvent *) {
    if (_content)
        _content->setGeometry(rect());
    if (_delete)
        _delete->move(width() - _delete->width(), 0);
}

void FileTileFrame::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    QPen pen(Colours::argb(Colours::kDisabledGrey));
    pen.setWidthF(0.5);
    p.setPen(pen);
    p.drawRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25));
}

AddFileTile::AddFileTile(QWidget *parent) : QAbstractButton(parent) {
    setFixedSize(kFileTileSize, kFileTileSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setText(QStringLiteral("添加文件"));
    setAccessibleName(QStringLiteral("添加文件"));
    setToolTip(QStringLiteral("添加文件"));
}

void AddFileTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.drawPixmap(rect(), IconStore::pixmap(FileImages::addFile, size()));
    if (focusframe::shows(this) || underMouse()) {
        p.setPen(QPen(Colours::argb(Colours::kTheme), focusframe::shows(this) ? 2 : 1));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

TileButton::TileButton(const QString &accessibleText, QWidget *parent) : QAbstractButton(parent) {
    setText(accessibleText);
    setAccessibleName(accessibleText);
    setToolTip(accessibleText); // which file this is, before it is opened
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void TileButton::setPicture(const QPixmap &pixmap, bool cover) {
    _pixmap = pixmap;
    _cover = cover;
    update();
}

void TileButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (!_pixmap.isNull()) {
        if (_cover) {
            paintImageFitted(p, QRectF(rect()), _pixmap.toImage(), Qt::KeepAspectRatioByExpanding);
        } else {
            p.drawPixmap(rect(), _pixmap);
        }
    }
    if (focusframe::shows(this)) {
        p.setPen(QPen(Colours::argb(Colours::kTheme), 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}
