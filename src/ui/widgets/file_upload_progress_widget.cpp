#include "ui/widgets/file_upload_progress_widget.h"

#include "ui/widgets/focus_frame.h"

#include "res/theme.h"
#include "ui/widgets/app_cached_image.h"
#include "ui/widgets/icon_store.h"
#include "net/service/picture_loader.h"
#include "view_model/base/file_upload_progress_item_controller.h"

#include <QFileInfo>
#include <QPainter>

namespace {
constexpr QRgb kVeil = Colours::kVeil;
constexpr QRgb kProgressBlue = Colours::kAccentBlue;

bool isPdfPath(const QString &path) { return path.endsWith(QLatin1String("pdf"), Qt::CaseInsensitive); }

// The tile's face: thumbnail, then the progress bar or the failed veil.
class UploadFace : public QAbstractButton {
public:
    explicit UploadFace(FileUploadProgressItemController *c, QWidget *parent) : QAbstractButton(parent), _c(c) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        const QString path = c->file().path;
        if (isPdfPath(path)) {
            _thumb = IconStore::pixmap(FileImages::pdf, QSize(kFileTileSize, kFileTileSize)).toImage();
        } else {
            showThumbnail(path);
        }
        refreshName();
    }

    void refreshName() {
        const QString name = _c ? _c->file().name : QString();
        QString state;
        if (_c && _c->failed())
            state = QStringLiteral("上传失败，点击重试");
        else if (_c && !_c->isFinished())
            state = QStringLiteral("上传中 %1%").arg(int(_c->progress() * 100));
        const QString text = state.isEmpty() ? name : name + QLatin1Char(' ') + state;
        setText(text);
        setAccessibleName(text);
        setToolTip(text);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        if (_thumbIsPicture) {
            paintImageFitted(p, r, _thumb, Qt::KeepAspectRatioByExpanding);
        } else {
            QRectF icon(QPointF(), QSizeF(_thumb.size()).scaled(r.size(), Qt::KeepAspectRatio));
            if (_thumb.width() < kFileTileSize) // the error icon keeps its own size
                icon.setSize(QSizeF(24, 24));
            icon.moveCenter(r.center());
            p.drawImage(icon, _thumb);
        }
        if (!_c)
            return;
        if (_c->failed()) {
            p.fillRect(r, QColor::fromRgba(kVeil));
            QFont f = font();
            f.setPixelSize(10);
            p.setFont(f);
            p.setPen(QColor::fromRgba(kProgressBlue));
            p.drawText(r, Qt::AlignCenter, FileUploadProgressItemWidget::failedText());
        } else if (_c->progress() < 1) {
            const QRectF track(0, r.height() - 2, r.width(), 2);
            p.fillRect(track, Colours::argb(Colours::kTrack));
            p.fillRect(QRectF(track.topLeft(), QSizeF(track.width() * _c->progress(), 2)),
                       QColor::fromRgba(kProgressBlue));
        }
        if (focusframe::shows(this)) {
            p.setPen(QPen(Colours::argb(Colours::kTheme), 2));
            p.drawRect(rect().adjusted(1, 1, -1, -1));
        }
    }

private:
    // The picked picture, decoded off the user-interface thread at no more than the tile needs;
    // blank until then, and the error icon when it cannot be decoded.
    QCoro::Task<void> showThumbnail(QString path) {
        QPointer<UploadFace> self(this);
        QImage thumb = co_await PictureLoader::decodeFileForView(
            std::move(path), {QSize(kFileTileSize * 3, kFileTileSize * 3), Qt::KeepAspectRatioByExpanding}, this);
        if (!self)
            co_return;
        _thumbIsPicture = !thumb.isNull();
        _thumb = _thumbIsPicture ? std::move(thumb) : IconStore::pixmap(FileImages::imageError, QSize(24, 24)).toImage();
        update();
    }

    QPointer<FileUploadProgressItemController> _c;
    QImage _thumb;
    bool _thumbIsPicture = false;
};
} // namespace

FileUploadProgressItemWidget::FileUploadProgressItemWidget(FileUploadProgressItemController *controller,
                                                           std::function<void(const FileUploadInfo &)> onUploadSuccess,
                                                           std::function<void(const DocOcrInfo &)> onOcrSuccess,
                                                           std::function<void()> onDelete, QWidget *parent)
    : FileTileFrame(parent), _controller(controller), _onUploadSuccess(std::move(onUploadSuccess)),
      _onOcrSuccess(std::move(onOcrSuccess)) {
    _face = new UploadFace(controller, this);
    setContent(_face);
    _deleteButton = addDeleteButton([onDelete = std::move(onDelete)] {
        if (onDelete)
            onDelete();
    });
    connect(_face, &QAbstractButton::clicked, this, &FileUploadProgressItemWidget::onFaceClicked);
    // The tile is the controller's one listener; when the tile goes, the connection goes with it.
    connect(controller, &FileUploadProgressItemController::updated, this, &FileUploadProgressItemWidget::onUpdated);
}

void FileUploadProgressItemWidget::onUpdated(bool done) {
    static_cast<UploadFace *>(_face)->refreshName();
    _face->update();
    if (!done || !_controller)
        return;
    if (_onUploadSuccess && _controller->uploadInfo())
        _onUploadSuccess(*_controller->uploadInfo());
    if (_onOcrSuccess && _controller->ocrInfo())
        _onOcrSuccess(*_controller->ocrInfo());
}

void FileUploadProgressItemWidget::onFaceClicked() {
    if (!_controller)
        return;
    if (_controller->failed()) {
        _controller->retry();
        return;
    }
    if (_onTap)
        _onTap();
}

void FileUploadProgressItemWidget::detach() {
    if (_controller)
        disconnect(_controller, nullptr, this, nullptr);
    _controller = nullptr;
}
