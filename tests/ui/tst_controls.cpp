// The application's own controls: cells, buttons, the title bar, the collapsible section, the search
// bar, the shapes, the card decorations and the tip bubble.
#include <QtTest>
#include <QAccessible>
#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "res/image_names.h"
#include "res/theme.h"
#include "support/test_env.h"
#include "ui/app/my_app.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/fit_text_label.h"
#include "ui/widgets/icon_store.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/my_step.h"
#include "ui/widgets/no_state_round_check_box.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/text_cell.h"
#include "ui/widgets/top_tip_pop_window.h"
#include "util/string_utils.h"

namespace {
// A page whose answer to willPop() the test sets through `allow`, so that appBarBackButton can
// play both a page that lets itself be closed and one that refuses.
class GuardedPage : public QWidget, public WillPopScope {
public:
    bool allow = true;
    bool willPop() override { return allow; }
};
} // namespace

namespace {
// The box around the pixels of `image` inside `within` that differ from `background`.
QRect inkedBounds(const QImage &image, QColor background, QRect within) {
    // Starts as a null rectangle. Uniting with one gives the other operand, so the first differing
    // pixel sets the box, and an image without any leaves its size at 0 by 0.
    QRect bounds;
    // `within` has to lie inside the image, as every point of it is read, its right and bottom
    // edges included.
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            // The three channel differences are added up and must exceed 24. On white, a pixel of
            // 250,250,250 adds up to 15 and counts as background, one of 245,245,245 adds up to 30
            // and counts as ink.
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                24)
                bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}
// The size of what a picture draws at 24 by 24 (its transparent margin left out).
QSize inkedAt24(const QString &picture) {
    const QImage image = IconStore::pixmap(picture, QSize(24, 24), 1.0).toImage();
    QRect bounds;
    // A pixel needs an alpha above 64, about a quarter of full opacity, so the faintest smoothed
    // edges do not widen the box.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 64)
                bounds |= QRect(x, y, 1, 1);
    return bounds.size();
}
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the test of
// the same name, which then runs once for each row. The class has no fields: a test builds its
// widgets itself, and what carries over is what initTestCase() sets.
class TestControls : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. The settings are isolated before any control is built, and page
    // animations are off because tests such as appBarBackButton() read the stack's depth right
    // after a click, without waiting for a transition.
    void initTestCase() {
        testenv::isolateSettings();
        PageStack::setAnimationsEnabled(false);
    }

    void textCellValues_data() {
        QTest::addColumn<QVariant>("content");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("elided");
        // An invalid QVariant stands for a cell without content; textCellValues() then leaves the
        // option unset.
        QTest::newRow("no content") << QVariant() << 0 << "" << false;
        QTest::newRow("a number") << QVariant(12.5) << 0 << "12.5" << false;
        // Sixty wide characters cannot fit on one line of a 300 wide cell. With a limit of 1 the
        // text is cut, yet the expected value is still the whole text; with 0 it wraps and nothing
        // is cut.
        QTest::newRow("long text cut after one line") << QVariant(QString(60, QChar(0x6848))) << 1 << QString(60, QChar(0x6848)) << true;
        QTest::newRow("long text wraps without a limit") << QVariant(QString(60, QChar(0x6848))) << 0 << QString(60, QChar(0x6848)) << false;
    }
    void textCellValues() {
        QFETCH(QVariant, content);
        QFETCH(int, maxLines);
        QFETCH(QString, shown);
        QFETCH(bool, elided);
        TextCellOptions o;
        // Assigning the invalid variant would set the option to an empty value, so the "no
        // content" row keeps the option's own default instead.
        if (content.isValid())
            o.content = content;
        o.contentTextMaxLines = maxLines;
        TextCell cell(QStringLiteral("案件编号："), o);
        cell.resize(300, 44);
        cell.show();
        // Whether the text is cut and how tall it gets depend on the final layout, so the window
        // has to be on screen before anything is measured.
        QVERIFY(QTest::qWaitForWindowExposed(&cell));
        QCOMPARE(cell.valueText(), shown);
        // 44 is the least height, not a fixed one: a value that wraps may make the cell taller.
        QVERIFY(cell.height() >= 44);
        auto *v = qobject_cast<ElidedText *>(cell.valueWidget());
        QCOMPARE(v->isElided(), elided);
        // The length test picks out the wrapping row. "12.5" also has no limit and is not cut, but
        // its 4 characters need one line, while 60 is above 30 and must take more than one.
        if (!elided && maxLines == 0 && shown.size() > 30)
            QVERIFY(v->height() > QFontMetrics(v->font()).height()); // wrapped onto several lines
    }

    // A value drawn in its own colour (grey hints on the create and detail pages) keeps that colour inside
    // a page whose container carries a style sheet, as every page's does.
    void textCellValueColour_data() {
        QTest::addColumn<QString>("containerSheet");
        QTest::newRow("no sheet") << QString();
        QTest::newRow("a background sheet") << QStringLiteral("background:white;");
        QTest::newRow("a text colour sheet") << QStringLiteral("QWidget{color:black;background:white;}");
    }
    void textCellValueColour() {
        QFETCH(QString, containerSheet);
        QWidget page;
        // The sheet sits on the page, not on the cell, so it reaches the cell by inheritance once
        // the layout makes the cell a child of the page.
        page.setStyleSheet(containerSheet);
        auto *layout = new QVBoxLayout(&page);
        TextCellOptions o;
        o.content = QStringLiteral("██████");
        o.contentColor = Colours::argb(Colours::kTextHint);
        auto *cell = new TextCell(QStringLiteral("状态："), o);
        layout->addWidget(cell);
        page.resize(300, 60);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Grabs the value's widget alone; the label beside it has its own colour and would spoil
        // the search for the darkest pixel.
        const QImage shot = cell->valueWidget()->grab().toImage();
        // Smoothed edges blend towards the lighter background, so the darkest pixel is the text's
        // own colour. If the sheet's black won, the result would be 0 instead of the hint's grey.
        int darkest = 255;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                darkest = std::min(darkest, qGray(shot.pixel(x, y)));
        QCOMPARE(darkest, qGray(Colours::kTextHint));
    }

    // A card's line cut at its width keeps the whole text as its text and its accessible name, and holds it in
    // the tool tip exactly while it is cut, also after a new text arrives without a resize.
    void elidedLabelKeepsTheWholeText_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("cutAfter");
        const QString longText = QStringLiteral("债权方：") + QString(40, QChar(0x884c));
        // An empty replacement means that no second text is set and the first one is checked as it
        // stands.
        QTest::newRow("wide, stays whole") << 1000 << QString() << false;
        QTest::newRow("narrow, cut") << 120 << QString() << true;
        QTest::newRow("narrow, then a short text") << 120 << QStringLiteral("债权方：银行") << false;
        QTest::newRow("wide, then a longer text") << 400 << longText + longText << true;
    }
    void elidedLabelKeepsTheWholeText() {
        QFETCH(int, width);
        QFETCH(QString, replacement);
        QFETCH(bool, cutAfter);
        const QString whole = QStringLiteral("债权方：") + QString(40, QChar(0x884c));
        QWidget card;
        auto *layout = new QVBoxLayout(&card);
        ElidedLabel *line = ElidedLabel::line(whole, 12, Colours::argb(Colours::kLabelGrey), &card);
        layout->addWidget(line);
        card.resize(width, 40);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // The new text arrives after the card is laid out and shown, and nothing resizes the card,
        // so the label has to work out afresh whether it is cut.
        if (!replacement.isEmpty())
            line->setText(replacement);
        const QString shown = replacement.isEmpty() ? whole : replacement;
        QCOMPARE(line->text(), shown);
        // Retried, because the tool tip may follow the text a little later. A line that fits must
        // have an empty tool tip, so a leftover from the earlier, longer text fails here.
        QTRY_COMPARE(line->toolTip(), cutAfter ? shown : QString());
        QCOMPARE(line->isElided(), cutAfter);
        QTRY_COMPARE(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name), shown);
    }

    void listCellTitleRows() {
        ListCellTitleOptions o;
        o.title = QStringLiteral("系统设置");
        // A height of 0 is not taken literally: the row falls back to 56, as rowHeight() shows
        // below.
        o.height = 0;
        // Without onTap the row is not a control: it is disabled, keeps the plain arrow cursor and
        // is skipped by the keyboard.
        ListCellTitle disabled(o);
        QCOMPARE(disabled.rowHeight(), 56);
        QVERIFY(!disabled.isEnabled());
        QCOMPARE(disabled.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(disabled.focusPolicy(), Qt::NoFocus);

        int taps = 0;
        o.onTap = [&] { ++taps; };
        o.showDivider = true;
        ListCellTitle row(o);
        row.resize(300, 60);
        row.show();
        QCOMPARE(row.accessibleName(), QStringLiteral("系统设置"));
        QCOMPARE(row.cursor().shape(), Qt::PointingHandCursor);
        // One click and one Return make the two taps counted below, so mouse and keyboard must
        // each run the handler exactly once.
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::keyClick(&row, Qt::Key_Return);
        QCOMPARE(taps, 2);
    }

    void myButtonEnabledOnlyWithAction() {
        // Built without an action, the button disables itself; no caller has to do it.
        MyButton off(QStringLiteral("提交"), MyButton::primaryStyle());
        QVERIFY(!off.isEnabled());
        int presses = 0;
        MyButton on(QStringLiteral("提交"), MyButton::primaryStyle(), [&] { ++presses; });
        on.show();
        QCOMPARE(on.accessibleName(), QStringLiteral("提交"));
        QTest::mouseClick(&on, Qt::LeftButton);
        QTest::keyClick(&on, Qt::Key_Return);
        QTRY_COMPARE(presses, 2);
    }

    // A tap target is a button to a screen reader, and its press action runs the tap.
    void rippleExposesAPressAction_data() {
        QTest::addColumn<bool>("withTap");
        QTest::newRow("with a tap handler") << true;
        QTest::newRow("without one") << false;
    }
    void rippleExposesAPressAction() {
        QFETCH(bool, withTap);
        int taps = 0;
        // Both branches are spelled out as std::function<void()> because a lambda and an empty
        // function have no common type for the conditional. The empty one means that there is no
        // tap handler.
        RippleWidget ripple(new QLabel(QStringLiteral("点击查看详情")), withTap ? std::function<void()>([&] { ++taps; })
                                                                               : std::function<void()>());
        ripple.show();
        // Qt keeps and frees the accessibility interfaces itself, so the test must not delete the
        // pointer.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&ripple);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("点击查看详情"));
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()), withTap);
        // Called even when the action is not offered: without a handler it must do nothing, and
        // the count stays 0.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(taps, withTap ? 1 : 0);
        if (withTap) {
            // The key press adds a second tap to the one from doAction(), hence 2.
            ripple.setFocus();
            QTest::keyClick(&ripple, Qt::Key_Enter);
            QCOMPARE(taps, 2);
        }
    }

    // Enter presses whichever button has the keyboard, not only Space; tick boxes keep Enter for the form.
    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("presses");
        QTest::newRow("push button, Return") << "push" << int(Qt::Key_Return) << 1;
        QTest::newRow("tool button, keypad Enter") << "tool" << int(Qt::Key_Enter) << 1;
        QTest::newRow("disabled push button") << "disabled" << int(Qt::Key_Return) << 0;
        QTest::newRow("tick box") << "check" << int(Qt::Key_Return) << 0;
        // Guards against Enter support getting in the way of Space, which must still give exactly
        // one click.
        QTest::newRow("Space still presses") << "push" << int(Qt::Key_Space) << 1;
    }
    void enterPressesTheFocusedButton() {
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(int, presses);
        // The buttons below are plain Qt ones, placed on a page of a real application window, so
        // the test covers how they behave inside the application and not on their own.
        MyApp app;
        app.resize(800, 500);
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        // "push" and "disabled" both end in the last branch and differ in setEnabled() alone. The
        // casts give the three classes one common type.
        QAbstractButton *button = kind == "tool" ? static_cast<QAbstractButton *>(new QToolButton)
                                  : kind == "check" ? static_cast<QAbstractButton *>(new QCheckBox)
                                                    : static_cast<QAbstractButton *>(new QPushButton);
        button->setText(QStringLiteral("返回"));
        button->setFocusPolicy(Qt::StrongFocus);
        button->setEnabled(kind != "disabled");
        l->addWidget(button);
        l->addWidget(new QLineEdit);
        int clicks = 0;
        connect(button, &QAbstractButton::clicked, &app, [&] { ++clicks; });
        app.rootStack()->push(page, RouteTransition::none);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // hasFocus() is true only in the active window, so the window is activated before the
        // focus is set and waited for.
        app.activateWindow();
        button->setFocus();
        // A disabled widget cannot take the focus, so waiting for it would fail that row.
        if (kind != "disabled")
            QTRY_VERIFY(button->hasFocus());
        // The Enter key of the number pad arrives with the keypad modifier, Return without it; the
        // event is built the way a keyboard sends it.
        QTest::keyClick(button, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // The wait matters for the rows that expect 0 as well, since a late, unwanted click needs
        // time to show up.
        QTest::qWait(200); // animateClick releases after a moment
        QCOMPARE(clicks, presses);
        // Enter must leave the tick as it was, besides sending no click.
        if (kind == "check")
            QVERIFY(!button->isChecked());
    }

    // The zero-width spaces that let a case number wrap are not read out.
    void namesLeaveOutBreakHints() {
        const QString number = QStringLiteral("(2026)浙0102民初123号");
        TextCellOptions o;
        o.content = StringUtils::getOverflow(number);
        TextCell cell(QStringLiteral("案件编号："), o);
        QCOMPARE(cell.valueWidget()->accessibleName(), number);
        RippleWidget ripple(new QLabel(StringUtils::getOverflow(number)), [] {});
        QCOMPARE(QAccessible::queryAccessibleInterface(&ripple)->text(QAccessible::Name), number);
        // With no text at all, removing the hints must leave an empty string; QString() compares
        // equal to any empty one.
        QCOMPARE(StringUtils::withoutBreakHints(StringUtils::getOverflow(std::nullopt)), QString());
    }

    void appBarBackButton_data() {
        QTest::addColumn<bool>("allow");
        QTest::newRow("page closes") << true;
        QTest::newRow("page refuses") << false;
    }
    void appBarBackButton() {
        QFETCH(bool, allow);
        MyApp app;
        app.resize(800, 500);
        // A page underneath gives the back button something to return to: the depth is 2 before
        // the click, 1 after a page that closes, and still 2 after one that refuses.
        app.rootStack()->push(new QWidget, RouteTransition::none);
        auto *page = new GuardedPage;
        page->allow = allow;
        auto *l = new QVBoxLayout(page);
        // The bar gets its title but no page and no callback, so its back button has to find the
        // page to close by itself.
        auto *bar = new MyAppBar(QStringLiteral("个人信息"));
        auto *field = new QLineEdit;
        l->addWidget(bar);
        l->addWidget(field);
        app.rootStack()->push(page, RouteTransition::none);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // The field must really hold the keyboard first, or the check after the click that it has
        // lost it would prove nothing. It has to lose it even when the page refuses to close.
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(bar->height(), 48);
        QCOMPARE(bar->backButton()->accessibleName(), QStringLiteral("返回"));
        QTest::mouseClick(bar->backButton(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!field->hasFocus());
        QCOMPARE(app.rootStack()->depth(), allow ? 1 : 2);
    }

    // The header takes the keyboard under the title's name, whether the title is a label or a text that shrinks
    // to fit (the help articles).
    void expansionTileReportsItsState_data() {
        QTest::addColumn<bool>("fitText");
        QTest::newRow("label title") << false;
        QTest::newRow("fitting text title") << true;
    }
    void expansionTileReportsItsState() {
        QFETCH(bool, fitText);
        QList<bool> reported;
        auto *body = new QLabel(QStringLiteral("明细"));
        QWidget *title = fitText ? static_cast<QWidget *>(new FitTextLabel(QStringLiteral("2026年1月"), 13, 12, Qt::black))
                                 : new QLabel(QStringLiteral("2026年1月"));
        // Set on both kinds of title, so the header's name can be checked the same way whichever
        // widget carries the text.
        title->setAccessibleName(QStringLiteral("2026年1月"));
        MyExpansionTile tile(title, {body}, false, {16, 8, 16, 8}, {}, [&](bool open) { reported << open; });
        tile.show();
        QCOMPARE(QAccessible::queryAccessibleInterface(tile.header())->text(QAccessible::Name), QStringLiteral("2026年1月"));
        QVERIFY(!body->isVisible());
        QTest::keyClick(tile.header(), Qt::Key_Space);
        QVERIFY(body->isVisible());
        QTest::mouseClick(tile.header(), Qt::LeftButton);
        QVERIFY(!body->isVisible());
        // The callback receives the new state after each change: true from Space, false from the
        // click. The closed state at the start is not reported.
        QCOMPARE(reported, (QList<bool>{true, false}));
        // The arrow is drawn in the section's light grey, open or closed.
        QLabel *arrow = nullptr;
        // The arrow is recognised by having an "expanded" property, whatever its value; title and
        // body are labels too but lack it. Renaming the property makes the check below fail.
        for (auto *l : tile.findChildren<QLabel *>())
            if (l->property("expanded").isValid())
                arrow = l;
        QVERIFY(arrow);
        // The first pass looks at the closed arrow and its Space opens the section; the second
        // looks at the open arrow and closes the section again.
        for (int open = 0; open < 2; ++open) {
            const QImage shown = arrow->pixmap().toImage();
            int inked = 0;
            // Pixels below half opacity are passed over, as their colour is less exact. The others
            // may be off by 2 in a channel: 0xC8 is 200, so 198 to 202 passes.
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (const QColor c = shown.pixelColor(x, y); c.alpha() >= 128) {
                        ++inked;
                        QVERIFY2(std::abs(c.red() - 0xC8) <= 2 && std::abs(c.green() - 0xC8) <= 2 &&
                                     std::abs(c.blue() - 0xC8) <= 2,
                                 qPrintable(c.name()));
                    }
            // Without this an empty picture would pass, since the loop would have had no pixel to
            // check.
            QVERIFY(inked > 0);
            QTest::keyClick(tile.header(), Qt::Key_Space);
        }
    }

    void searchSubmitsOnlyOnEnter() {
        QStringList submitted;
        CommonSearchView view(QStringLiteral("机构名称/机构ID"), [&](const QString &t) { submitted << t; });
        view.show();
        QTest::keyClicks(view.field(), QStringLiteral("A01"));
        QVERIFY(submitted.isEmpty());
        QTest::keyClick(view.field(), Qt::Key_Return);
        // Clearing the field must not submit by itself. The Return after it submits an empty text,
        // which is how a search is reset, so the list ends with "A01" and an empty string.
        view.field()->clear();
        QTest::keyClick(view.field(), Qt::Key_Return);
        QCOMPARE(submitted, (QStringList{QStringLiteral("A01"), QString()}));
    }

    // The search icon and the round tick marks are their pictures at 24 by 24 (a line edit's action
    // icon is drawn at the style's 16, the marks were drawn in code at 20).
    void picturesAt24_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("picture");
        QTest::newRow("search bar") << "search" << ImageNames::iconSearch;
        QTest::newRow("ticked mark") << "ticked" << ImageNames::iconChecked;
        QTest::newRow("unticked mark") << "unticked" << ImageNames::iconCheckRound;
    }
    void picturesAt24() {
        QFETCH(QString, control);
        QFETCH(QString, picture);
        std::unique_ptr<QWidget> widget;
        // Left at 0,0 for the tick marks: the corner of the 40 by 40 box lies outside the round
        // mark and shows the background.
        QPoint plain; // a point of the control's background
        QRect within;
        if (control == QLatin1String("search")) {
            auto *view = new CommonSearchView(QString(), {});
            widget.reset(view);
            view->field()->setFocusPolicy(Qt::NoFocus); // no outline, no cursor
            view->resize(300, 50);
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view));
            // the field's left end, where its text cannot be, clear of its round ends
            const QRect field = view->field()->geometry();
            // Near the field's right end at mid-height, away from the icon, with 20 left free for
            // the rounding.
            plain = QPoint(field.right() - 20, field.center().y());
            // Runs from 8 to 43 past the field's left edge. It is wider than the 24 of the
            // picture, so an icon drawn too wide is noticed.
            within = QRect(field.left() + 8, field.center().y() - 12, 36, 24);
        } else {
            auto *box = new NoStateRoundCheckBox({}, control == QLatin1String("ticked"));
            widget.reset(box);
            box->setFocusPolicy(Qt::NoFocus); // no focus ring
            box->resize(40, 40);
            box->show();
            QVERIFY(QTest::qWaitForWindowExposed(box));
            within = box->rect();
        }
        // Widget positions are used below as image positions, which holds at a device pixel ratio
        // of 1.
        const QImage shown = widget->grab().toImage();
        // Compares sizes, not places. The expected size is measured from the picture itself, so
        // its transparent margin does not matter.
        QCOMPARE(inkedBounds(shown, shown.pixelColor(plain), within).size(), inkedAt24(picture));
    }

    void shapesAndDecorations() {
        // A semicircle is half as deep as it is wide, and the direction decides which side is the
        // short one: 16 by 8 for top, 8 by 16 for left.
        QCOMPARE(SemicircleWidget(Direction::top, Qt::blue).size(), QSize(16, 8));
        QCOMPARE(SemicircleWidget(Direction::left, Qt::blue).size(), QSize(8, 16));
        // The content is an empty widget, so the height checked below has to come from the entry's
        // own drawing.
        StepContainer shortEntry(new QWidget, 10, 4);
        shortEntry.adjustSize();
        QVERIFY(shortEntry.height() >= 30); // the whole dot and a line past the content
        const BoxDecoration card = getCardBoxDecoration();
        QCOMPARE(card.color, QColor(Qt::white));
        QCOMPARE(card.radius, 5.0);
        QCOMPARE(card.borderWidth, 0.0);
        const BoxDecoration square = getOutLineDecoration(QColor(0xED, 0xED, 0xED), 0);
        QCOMPARE(square.radius, 0.0);
        QCOMPARE(square.borderWidth, 0.5);
    }

    void tipBubbleAnchorsAndCloses_data() {
        QTest::addColumn<int>("targetLeft");
        QTest::addColumn<int>("bubbleLeft");
        // Both rows fit a bubble that starts 100 left of its target but no closer than 14 to the
        // window's edge: 300 gives 200, while 100 would give 0 and is held at 14.
        QTest::newRow("near the left edge") << 100 << 14;
        QTest::newRow("further right") << 300 << 200;
    }
    void tipBubbleAnchorsAndCloses() {
        QFETCH(int, targetLeft);
        QFETCH(int, bubbleLeft);
        MyApp app;
        app.resize(900, 500);
        auto *page = new QWidget;
        auto *target = new QLabel(QStringLiteral("?"), page);
        target->setGeometry(targetLeft, 200, 16, 16);
        app.rootStack()->push(page, RouteTransition::none);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        TopTipPopWindow tip(target, QStringLiteral("请填写法院出具的案号"));
        tip.show();
        QVERIFY(tip.isShowing());
        QCOMPARE(tip.showRect().topLeft(), QPoint(targetLeft, 200));
        QCOMPARE(tip.bubbleRect().left(), bubbleLeft);
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge. The
        // bubble ends at 183, which is 17 above the target's top at 200, and with a height of 50
        // it starts at 133.
        QCOMPARE(tip.bubbleRect().bottom() + 1, 200 - 17);
        QCOMPARE(tip.bubbleRect().height(), 50);
        QVERIFY(tip.bubbleRect().width() >= 120);
        // The point 5,5 lies outside both the bubble and the target, so this is a press elsewhere
        // in the window, which must close the tip.
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!tip.isShowing());
        tip.dismiss(); // twice is harmless
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
