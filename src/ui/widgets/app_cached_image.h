#pragma once
// A picture loaded over the network through the on-disk cache (see PictureLoader), with an
// optional placeholder while it loads and an error picture when it fails. The picture is decoded
// and kept at the size the view shows it (pictureTargetFor), not at the size it was sent at. A
// picture without a source (an empty file id) asks for nothing and fails at once.
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "net/service/picture_loader.h"
#include "util/picture_decode.h"

class QPainter;

class AppCachedImage : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, loaded, failed };

    // `url`: an address beginning with "http", or a file id (missing: the empty id). Width and
    // height fix the size when given; otherwise the view takes the space it is given.
    AppCachedImage(const std::optional<QString> &url, Qt::AspectRatioMode fit = Qt::KeepAspectRatio,
                   std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt,
                   QWidget *placeholder = nullptr, QWidget *errorWidget = nullptr, QWidget *parent = nullptr);

    State state() const { return _state; }
    const QImage &image() const { return _image; }
    // The picture the view paints now: the one loaded, or the error picture after a failure (null while
    // loading, or when an error widget stands in its place).
    QImage shownPicture() const;
    QString address() const;
    // Painted in place of the picture when loading fails and no error widget was given.
    void setErrorPicture(const QPixmap &picture) { _errorPicture = picture; update(); }
    void setCornerRadius(double radius) { _radius = radius; update(); }
    // The full-page viewer's picture: the wheel or +/- zooms (1x to 5x), dragging pans, a double
    // click or 0 resets.
    void setZoomable(bool zoomable);
    double zoom() const { return _zoom; }
    void setZoom(double zoom, QPointF anchor = QPointF(-1, -1));

    QSize sizeHint() const override;

signals:
    void finished(bool ok);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void wheelEvent(QWheelEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void clampPan();
    void load();
    void setState(State s);

    PictureLoader::Interest _interest = PictureLoader::newInterest();
    QString _url;
    Qt::AspectRatioMode _fit;
    std::optional<int> _w, _h;
    QPointer<QWidget> _placeholder, _errorWidget;
    QPixmap _errorPicture;
    QImage _image;
    State _state = State::loading;
    double _radius = 0;
    bool _zoomable = false;
    double _zoom = 1;
    QPointF _pan;
    QPointF _dragFrom;
};

// Where a view shows a picture, for PictureLoader: a box of `logical` size at the screens' pixel
// ratio; a view without a size of its own (a viewer that takes the space it is given, and zooms) is
// bounded by twice the largest screen.
PictureTarget pictureTargetFor(std::optional<QSize> logical, Qt::AspectRatioMode fit);

// Draws `image` into `target` with the given fit (contain, cover or fill), centred.
void paintImageFitted(QPainter &p, const QRectF &target, const QImage &image, Qt::AspectRatioMode fit);
// A painter set for a picture view: antialiased, clipped to `rect` with rounded corners where `radius` is above 0.
void beginRoundedPicture(QPainter &p, const QRectF &rect, double radius);

AppCachedImage *buildAPPNetImageWidget(std::optional<Qt::AspectRatioMode> fit, const std::optional<QString> &url,
                                       QWidget *errorWidget = nullptr, std::optional<int> height = std::nullopt,
                                       QWidget *placeholder = nullptr, std::optional<int> width = std::nullopt);
