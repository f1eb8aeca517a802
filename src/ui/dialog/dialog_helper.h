#pragma once
// The right-hand side window: a white panel of the full height that slides in from the right over
// the opener's page stack, above a dimming barrier, and hands a result back when it closes.
//
//   auto done = co_await DialogHelper::showRightWindow<bool>(new EditPage, this, QStringLiteral("编辑"));
//   reload();
#include <QList>
#include <QPointer>
#include <utility>
#include <optional>

#include "ui/widgets/page_stack.h"

class QLabel;
class QToolButton;

class SideWindow : public ModalOverlay {
    Q_OBJECT
public:
    SideWindow(QWidget *page, const std::optional<QString> &title, double widthFlex, QWidget *parent = nullptr);
    ~SideWindow() override;
    QRect contentRect() const override;
    void setProgress(double p) override;
    int transitionDurationMs() const override { return 400; }
    QWidget *panel() const { return _panel; }
    QWidget *page() const { return _page; }
    QToolButton *closeButton() const { return _close; }
    QLabel *titleLabel() const { return _title; }
    double widthFlex() const { return _widthFlex; }
    // Whether the window holds input the user typed or picked that closing would throw away: a field
    // whose text changed since the user first entered it (a search field does not count).
    bool holdsTypedInput() const;
    // The close button, Escape and the barrier: with typed input, the question
    // "当前页面存在未提交的数据，是否要关闭页面。" first.
    void dismissByUser() override;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void layoutPanel();
    void dismissByButton();
    QCoro::Task<void> closeAsking(bool evenWhenNotDismissible);
    void noteFocus(QWidget *now);
    QMetaObject::Connection _focusWatch;
    QList<std::pair<QPointer<QWidget>, QString>> _textsOnEntry; // each field's text when the user first entered it
    QPointer<QWidget> _lastFocusInside; // where the keyboard was in the window, for after a "否"
    bool _asking = false;
    QWidget *_panel;
    QWidget *_page;
    QLabel *_title = nullptr;
    QToolButton *_close = nullptr;
    double _widthFlex;
};

class DialogHelper {
public:
    // Opens the side window on the nearest page stack of `opener` and returns its route at once.
    static Route *openRightWindow(QWidget *page, QWidget *opener, const std::optional<QString> &title = std::nullopt,
                                  double widthFlex = 2.6);

    // The same, awaited: the value the page popped (see close()), or nothing after the barrier, the
    // close button or a pop without a value. If the opener is destroyed first, the awaiting
    // coroutine is not resumed.
    template <typename T = QVariant>
    static QCoro::Task<std::optional<T>> showRightWindow(QWidget *page, QWidget *opener,
                                                         const std::optional<QString> &title = std::nullopt,
                                                         double widthFlex = 2.6) {
        return awaitRoute<T>(openRightWindow(page, opener, title, widthFlex), opener);
    }

    // Closes the side window, dialog or page that holds `inside`, handing `result` to its opener.
    static bool close(QWidget *inside, const QVariant &result = {}) { return PageStack::popFrom(inside, result); }
};
