#include "ui/pages/login/user_agree_dialog.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPointer>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "config/build_config.h"
#include "res/theme.h"
#include "ui/app/my_app.h"
#include "ui/pages/webview_page.h"
#include "ui/widgets/my_button.h"

namespace {
// The white sheet with its two upper corners rounded.
class SheetCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        const double rad = 30;
        QPainterPath path;
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + rad);
        path.arcTo(QRectF(r.left(), r.top(), 2 * rad, 2 * rad), 180, -90);
        path.lineTo(r.right() - rad, r.top());
        path.arcTo(QRectF(r.right() - 2 * rad, r.top(), 2 * rad, 2 * rad), 90, -90);
        path.lineTo(r.right(), r.bottom() + 1);
        path.closeSubpath();
        p.fillPath(path, Qt::white);
    }
};

// The paragraph's links as a screen reader meets them: one child of the paragraph per link, a link
// named by its text, which "press" opens, while the paragraph reads as one text for the eye.
class ParagraphLink : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ParagraphLink(QLabel *label, QString text, QString href, std::function<void(const QString &)> open)
        : _label(label), _text(std::move(text)), _href(std::move(href)), _open(std::move(open)) {}
    bool isValid() const override { return !_label.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return parent() ? parent()->window() : nullptr; }
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(_label); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? _text : QString(); }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return parent() ? parent()->rect() : QRect(); }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = true;
        s.linked = true;
        s.invisible = !_label || !_label->isVisible();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override {
        if (name == pressAction() && _label && _label->isEnabled())
            _open(_href);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QLabel> _label;
    QString _text;
    QString _href;
    std::function<void(const QString &)> _open;
};

class ParagraphAccessible : public QAccessibleWidget {
public:
    ParagraphAccessible(QLabel *label, const QList<std::pair<QString, QString>> &links,
                        const std::function<void(const QString &)> &open)
        : QAccessibleWidget(label, QAccessible::StaticText) {
        for (const auto &[text, href] : links)
            _ids << QAccessible::registerAccessibleInterface(new ParagraphLink(label, text, href, open));
    }
    ~ParagraphAccessible() override {
        for (const QAccessible::Id id : std::as_const(_ids))
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return int(_ids.size()); }
    QAccessibleInterface *child(int i) const override {
        return i >= 0 && i < _ids.size() ? QAccessible::accessibleInterface(_ids[i]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *c) const override {
        for (int i = 0; i < _ids.size(); ++i)
            if (QAccessible::accessibleInterface(_ids[i]) == c)
                return i;
        return -1;
    }

private:
    QList<QAccessible::Id> _ids;
};

QAccessibleInterface *paragraphAccessibleFactory(const QString &className, QObject *o) {
    auto *label = qobject_cast<QLabel *>(o);
    if (className != QLatin1String("QLabel") || !label || label->objectName() != QLatin1String("userAgreeText"))
        return nullptr;
    // The paragraph stands in the sheet's card, which stands in the sheet.
    QWidget *card = label->parentWidget();
    QPointer<UserAgreeDialog> sheet = qobject_cast<UserAgreeDialog *>(card ? card->parentWidget() : nullptr);
    return new ParagraphAccessible(label, UserAgreeDialog::links(), [sheet](const QString &href) {
        if (sheet)
            sheet->openLink(href);
    });
}

QString link(const QString &href, const QString &text) {
    return QStringLiteral("<a href=\"%1\" style=\"color:" QSS_THEME ";text-decoration:none;\">%2</a>")
        .arg(href.toHtmlEscaped(), text.toHtmlEscaped());
}
} // namespace

UserAgreeDialog::UserAgreeDialog(QWidget *parent) : ModalOverlay(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(paragraphAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setDismissible(false);
    setObjectName(QStringLiteral("userAgreeDialog"));
    const QString title = buildConfig().appTitle;
    _card = new SheetCard(this);
    auto *col = new QVBoxLayout(_card);
    col->setContentsMargins(28, 28, 28, 30);
    col->setSpacing(0);

    auto *heading = new QLabel(QStringLiteral("感谢使用") + title + QStringLiteral("APP"), _card);
    heading->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp13));
    heading->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    col->addWidget(heading);
    col->addSpacing(24);

    const QString html =
        (QStringLiteral("感谢您使用") + title +
         QStringLiteral("APP，我们将按照法律法规要求，采取严格的安全保护措施，保护你的个人隐私信息。在使用") + title +
         QStringLiteral("提供的服务时，请详细阅读"))
            .toHtmlEscaped() +
        link(QStringLiteral("user"), QStringLiteral("《用户协议》")) + QStringLiteral(" ") +
        link(QStringLiteral("privacy"), QStringLiteral("《隐私政策》")) + QStringLiteral(" ") +
        link(QStringLiteral("secrecy"), QStringLiteral("《保密协议》。")) +
        QStringLiteral("如您同意我们的政策内容，请点击同意并继续使用我们提供的服务。");
    _paragraph = new QLabel(html, _card);
    _paragraph->setObjectName(QStringLiteral("userAgreeText"));
    _paragraph->setTextFormat(Qt::RichText);
    _paragraph->setWordWrap(true);
    _paragraph->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    _paragraph->setStyleSheet(Qss::text(QSS_LABEL_GREY, Dimens::font_sp12));
    _paragraph->setAccessibleName(_paragraph->text().remove(QRegularExpression(QStringLiteral("<[^>]*>"))));
    connect(_paragraph, &QLabel::linkActivated, this, &UserAgreeDialog::openLink);
    // The label was announced while it was being made, before it was named; forget what was cached
    // then, so that a screen reader gets the paragraph with its links.
    if (QAccessibleInterface *early = QAccessible::queryAccessibleInterface(_paragraph); early && early->childCount() == 0)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(early));
    col->addWidget(_paragraph);
    col->addSpacing(24);

    auto *row = new QHBoxLayout;
    row->setSpacing(30);
    MyButtonStyle refuse;
    refuse.fontSize = 13;
    refuse.height = 42;
    refuse.padding = {};
    refuse.radius = 22;
    refuse.outlined = true;
    refuse.textColor = Colours::argb(Colours::kTextMuted);
    refuse.borderColor = Colours::argb(Colours::kShadeBorder);
    refuse.backgroundColor = Qt::white;
    _refuse = new MyButton(QStringLiteral("不同意"), refuse, [this] { PageStack::popFrom(this, false); }, _card);
    _refuse->setObjectName(QStringLiteral("refuse"));
    MyButtonStyle agree = refuse;
    agree.outlined = false;
    agree.textColor = Qt::white;
    agree.borderColor = Colours::argb(Colours::kTheme);
    agree.backgroundColor = Colours::argb(Colours::kTheme);
    _agree = new MyButton(QStringLiteral("同意并继续"), agree, [this] { PageStack::popFrom(this, true); }, _card);
    _agree->setObjectName(QStringLiteral("agree"));
    row->addWidget(_refuse, 1);
    row->addWidget(_agree, 1);
    col->addLayout(row);
    setFocusProxy(_agree);
}

QList<std::pair<QString, QString>> UserAgreeDialog::links() {
    return {{QStringLiteral("《用户协议》"), QStringLiteral("user")},
            {QStringLiteral("《隐私政策》"), QStringLiteral("privacy")},
            {QStringLiteral("《保密协议》"), QStringLiteral("secrecy")}};
}

void UserAgreeDialog::openLink(const QString &which) {
    // The sheet stays open with its answer pending.
    const BuildConfig &c = buildConfig();
    if (which == QLatin1String("user"))
        WebViewPage::nav(this, c.userAgreementUrl());
    else if (which == QLatin1String("privacy"))
        WebViewPage::nav(this, c.privacyAgreementUrl());
    else if (which == QLatin1String("secrecy"))
        WebViewPage::nav(this, c.secrecyAgreementUrl());
}

QRect UserAgreeDialog::contentRect() const { return _card->geometry(); }

void UserAgreeDialog::layoutCard() {
    // On a wide window the sheet stays at most 640 wide, centred, so that its lines stay readable.
    const int w = std::min(width(), kMaxWidth);
    const int h = _card->heightForWidth(w) > 0 ? _card->heightForWidth(w) : _card->sizeHint().height();
    // Rises from the bottom edge as the sheet comes in.
    const int y = height() - qRound(h * std::clamp(progress(), 0.0, 1.0));
    _card->setGeometry((width() - w) / 2, y, w, h);
}

void UserAgreeDialog::setProgress(double p) {
    ModalOverlay::setProgress(p);
    layoutCard();
}

void UserAgreeDialog::resizeEvent(QResizeEvent *) { layoutCard(); }

void UserAgreeDialog::paintEvent(QPaintEvent *e) { ModalOverlay::paintEvent(e); }

Route *UserAgreeDialog::open(QWidget *context) {
    PageStack *stack = MyApp::stackFor(context);
    return stack->pushOverlay(new UserAgreeDialog);
}

QCoro::Task<std::optional<bool>> UserAgreeDialog::show(QWidget *context) {
    co_return co_await awaitRoute<bool>(open(context), context);
}
