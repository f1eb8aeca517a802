#pragma once
// A picture from the platform (an address or a file id) in a box of the given size with rounded
// corners; the default avatar when it cannot be loaded. A tap runs onImageClick.
#include <QWidget>
#include <functional>
#include <optional>

class AppCachedImage;

class MyImageWidget : public QWidget {
    Q_OBJECT
public:
    // Height first, width last. No height or width: the picture takes the space it is given.
    MyImageWidget(std::optional<int> height, const std::optional<QString> &url, std::optional<int> width,
                  std::optional<Qt::AspectRatioMode> fit = std::nullopt, std::function<void()> onImageClick = {},
                  double radius = 0.0, QWidget *parent = nullptr);
    AppCachedImage *image() const { return _image; }
    bool isClickable() const { return static_cast<bool>(_onImageClick); }
    // Opens the picture, as a click or Enter does.
    void open();
    // Shows the picture `previous` shows in this view's place until this view's own picture is there (a new
    // avatar taking the old one's place): no empty frame stands between the two. Nothing when `previous`
    // shows no picture or this view's is there already.
    void keepShowing(const MyImageWidget *previous);

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    AppCachedImage *_image;
    std::function<void()> _onImageClick;
    Qt::AspectRatioMode _fit;
    double _radius;
    QWidget *_interim = nullptr; // the previous picture, until this one's is there
};
