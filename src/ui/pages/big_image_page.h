#pragma once
// The full-page viewer of the route "bigImagePreview": one or several stored files (ids or
// addresses), paged sideways, each shown by its suffix.
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <optional>

#include "ui/widgets/big_image_route.h" // startBigImagePage, for the pages that open it

class QStackedWidget;
class QLabel;
class QToolButton;

class BigImagePage : public QWidget {
    Q_OBJECT
public:
    BigImagePage(const QStringList &urls, int initialPage, const std::optional<QStringList> &fileSuffixes,
                 QWidget *parent = nullptr);
    // From the route's arguments map {"urls", "initialPage", "fileSuffixes"}.
    static BigImagePage *fromArguments(const QVariant &arguments);

    int currentPage() const;
    int pageCount() const;
    bool hasPager() const { return _pager != nullptr; }
    // One file type per address, or none (each file is then shown by its address).
    const std::optional<QStringList> &fileSuffixes() const { return _fileSuffixes; }
    void showPage(int index);
    QWidget *body() const { return _body; }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void refreshPager();
    std::optional<QStringList> _fileSuffixes;
    QWidget *_body = nullptr;
    QStackedWidget *_pager = nullptr;
    QLabel *_indicator = nullptr;
    QToolButton *_prev = nullptr;
    QToolButton *_next = nullptr;
};

