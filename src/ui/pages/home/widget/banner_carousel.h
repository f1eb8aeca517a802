#pragma once
// The home banners: one picture at a time with rounded corners, dots below when there is more than
// one. With autoplay it moves on every 3 s (a 300 ms slide); it pauses while hidden or while its
// window is minimised, and stops for good once the user moves it or opens a banner.
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "model/entity/information_info.h"

class QTimer;
class QVariantAnimation;

class BannerCarousel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 3000;
    static constexpr int kSlideMs = 300;

    BannerCarousel(QList<BannerInfo> banners, bool autoplay, std::function<void(const BannerInfo &)> onTap,
                   QWidget *parent = nullptr);
    int current() const { return _current; }
    int count() const { return int(_banners.size()); }
    bool isPlaying() const;
    // Whether it still plays on its own (false for one banner, without autoplay, or after the user's
    // own move or click).
    bool autoplays() const { return _autoplay && count() > 1; }
    // The banner a click opens now: the one coming in while a slide runs.
    int shownIndex() const;
    bool showsDots() const { return count() > 1; }
    // Moves to a page as the user does (stops the automatic play).
    void showPage(int index);
    // The automatic step.
    void advance();
    bool hasPicture(int index) const { return !_pictures.value(index).isNull(); }
    QSize pictureSize(int index) const { return _pictures.value(index).size(); }
    // Whether a banner's picture could not be had (none, or refused for its size): the page then
    // shows the broken-picture sign.
    bool pictureFailed(int index) const { return _failed.value(index); }
    // Opens the banner shown, as a click does (the screen reader's press).
    void activate();

    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override;

signals:
    void picturesChanged();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void slideTo(int index);
    void stopAutoplay();
    void updateRunning();
    void updateAccessibleName();
    QList<BannerInfo> _banners;
    QList<QPixmap> _pictures;
    QList<bool> _failed;
    bool _autoplay;
    std::function<void(const BannerInfo &)> _onTap;
    int _current = 0;
    int _target = 0;
    double _progress = 0; // of the running slide
    QTimer *_timer;
    QVariantAnimation *_slide;
    QPointer<QWidget> _watchedWindow;
};
