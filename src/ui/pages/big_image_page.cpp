/*
 * Shows stored files one at a time on a white page under an app bar. Each address becomes a
 * preview widget; one address is placed alone, several go into a stack with buttons and a counter.
 * Buttons and arrow keys all end in showPage(), which checks the range and then brings the counter
 * and buttons up to date. The pager members stay null for one file or none, and that null tells
 * the other methods which form the page has.
 */
#include "ui/pages/big_image_page.h"
#include "ui/widgets/fill_background.h"

#include "res/theme.h"
#include "ui/router/app_router.h"
#include "ui/widgets/app_cached_image.h"
#include "ui/widgets/file_preview_widget.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/page_stack.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The suffix list may be shorter than the addresses: with three addresses and one suffix, files 1
// and 2 (counted from 0) get no suffix. The result has no parent until the caller adds it to a
// layout or stack.
FilePreviewWidget *fileAt(const QStringList &urls, int i, const std::optional<QStringList> &suffixes) {
    std::optional<QString> suffix;
    if (suffixes && i < suffixes->size())
        suffix = suffixes->at(i);
    auto *file = new FilePreviewWidget(std::nullopt, urls.at(i), suffix);
    // Reaches the pictures that exist once the constructor has run.
    for (AppCachedImage *picture : file->findChildren<AppCachedImage *>())
        picture->setZoomable(true);
    return file;
}

QToolButton *pagerButton(const QString &text, QWidget *parent) {
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setAccessibleName(text);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QToolButton{color:" QSS_THEME ";font-size:15px;border:none;padding:6px 12px;}"
                                    "QToolButton:disabled{color:" QSS_DISABLED_GREY ";}"
                                    "QToolButton:hover{background:" QSS_HOVER ";border-radius:4px;}"));
    return b;
}
} // namespace

BigImagePage::BigImagePage(const QStringList &urls, int initialPage, const std::optional<QStringList> &fileSuffixes,
                           QWidget *parent)
    : QWidget(parent), _fileSuffixes(fileSuffixes) {
    fillBackground(this, Qt::white);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new MyAppBar(QString(), Qt::white));
    _body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_body, 1);
    if (urls.isEmpty() || initialPage < 0 || initialPage >= urls.size())
        return; // an empty body
    if (urls.size() == 1) {
        bodyLayout->addWidget(fileAt(urls, 0, fileSuffixes));
        return;
    }
    _pager = new QStackedWidget;
    // The previews are all made at once, not when their page is first shown.
    for (int i = 0; i < urls.size(); ++i)
        _pager->addWidget(fileAt(urls, i, fileSuffixes));
    bodyLayout->addWidget(_pager, 1);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(16, 4, 16, 8);
    _prev = pagerButton(QStringLiteral("上一页"), this);
    _next = pagerButton(QStringLiteral("下一页"), this);
    _indicator = new QLabel(this);
    _indicator->setAlignment(Qt::AlignCenter);
    bar->addWidget(_prev);
    bar->addStretch();
    bar->addWidget(_indicator);
    bar->addStretch();
    bar->addWidget(_next);
    bodyLayout->addLayout(bar);
    connect(_prev, &QToolButton::clicked, this, [this] { showPage(currentPage() - 1); });
    connect(_next, &QToolButton::clicked, this, [this] { showPage(currentPage() + 1); });
    setFocusPolicy(Qt::StrongFocus);
    // Comes last, as it writes to the counter and both buttons.
    showPage(initialPage);
}

BigImagePage *BigImagePage::fromArguments(const QVariant &arguments) {
    const QVariantMap map = arguments.toMap();
    const QStringList urls = map.value(QStringLiteral("urls")).toStringList();
    // A missing or non-numeric value reads as 0, the first page.
    const int initialPage = map.value(QStringLiteral("initialPage")).toInt();
    std::optional<QStringList> suffixes;
    const QVariant s = map.value(QStringLiteral("fileSuffixes"));
    // A missing or null entry stays nullopt, which fileSuffixes() reports differently from an
    // empty list.
    if (s.isValid() && !s.isNull())
        suffixes = s.toStringList();
    return new BigImagePage(urls, initialPage, suffixes);
}

int BigImagePage::currentPage() const { return _pager ? _pager->currentIndex() : 0; }
// Without a pager the body's layout tells one file from none: it holds a single item or nothing.
int BigImagePage::pageCount() const { return _pager ? _pager->count() : (_body->layout()->count() ? 1 : 0); }

void BigImagePage::showPage(int index) {
    // Lets the callers pass currentPage() - 1 or + 1 unchecked at either end.
    if (!_pager || index < 0 || index >= _pager->count())
        return;
    _pager->setCurrentIndex(index);
    refreshPager();
}

void BigImagePage::refreshPager() {
    // For page 0 of 3 the label reads "1 / 3", with back off and forward on; at page 2 it reads "3
    // / 3" and the buttons swap.
    const int i = currentPage(), n = pageCount();
    _indicator->setText(QStringLiteral("%1 / %2").arg(i + 1).arg(n));
    _indicator->setAccessibleName(_indicator->text());
    _prev->setEnabled(i > 0);
    _next->setEnabled(i + 1 < n);
}

void BigImagePage::keyPressEvent(QKeyEvent *e) {
    if (_pager && e->key() == Qt::Key_Left)
        showPage(currentPage() - 1);
    else if (_pager && e->key() == Qt::Key_Right)
        showPage(currentPage() + 1);
    else
        QWidget::keyPressEvent(e);
}
