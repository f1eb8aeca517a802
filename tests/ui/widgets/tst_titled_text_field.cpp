#include <QtTest>
#include "ui/widgets/titled_text_field.h"

#include <QClipboard>
#include <QMenu>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

Q_DECLARE_METATYPE(std::optional<InputType>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {
QStringList menuEntries(FormLineEdit *field) {
    std::unique_ptr<QMenu> menu(field->createContextMenu());
    QStringList names;
    for (QAction *a : menu->actions())
        names << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    return names;
}
// Types a text key by key, as QTest::keyClicks does, but for any character (keyClicks knows ASCII only).
void typeText(QWidget *target, const QString &text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}
} // namespace

class TestTitledTextField : public QObject {
    Q_OBJECT
private slots:
    // A person types `typed` (key by key) or pastes `pasted` into a field holding `initial`.
    void typing_data() {
        QTest::addColumn<std::optional<InputType>>("type");
        QTest::addColumn<std::optional<int>>("limit");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");
        using T = std::optional<InputType>;
        using L = std::optional<int>;
        QTest::newRow("decimal refuses seventh digit") << T{InputType::decimal} << L{} << "" << "1234567" << "" << "123456";
        QTest::newRow("decimal point and decimals") << T{InputType::decimal} << L{} << "" << "0.5" << "" << "0.5";
        QTest::newRow("decimal trailing point") << T{InputType::decimal} << L{} << "" << "12." << "" << "12.";
        QTest::newRow("decimal refuses leading zero") << T{InputType::decimal} << L{} << "" << "01" << "" << "0";
        QTest::newRow("decimal refuses third decimal") << T{InputType::decimal} << L{} << "" << "1.234" << "" << "1.23";
        QTest::newRow("decimal L9") << T{InputType::decimal} << L{9} << "" << "1234567890" << "" << "123456789";
        QTest::newRow("decimal refused paste") << T{InputType::decimal} << L{} << "12" << "" << "x" << "12";
        QTest::newRow("phone drops letters") << T{InputType::phone} << L{} << "" << "13a8b0" << "" << "1380";
        QTest::newRow("phone refuses twelfth digit") << T{InputType::phone} << L{} << "" << "138001380001" << ""
                                                     << "13800138000";
        QTest::newRow("english L20 drops typed chinese") << T{InputType::english} << L{20} << "" << "ab中c" << ""
                                                         << "abc";
        QTest::newRow("english L20 drops pasted chinese") << T{InputType::english} << L{20} << "a" << ""
                                                          << "中文bc" << "abc";
        QTest::newRow("english without L takes anything") << T{InputType::english} << L{} << "" << "" << "中文bc"
                                                          << "中文bc";
        QTest::newRow("number any length") << T{InputType::number} << L{} << "" << "12345678901234x" << ""
                                           << "12345678901234";
        QTest::newRow("text limit") << T{} << L{4} << "" << "abcdef" << "" << "abcd";
    }
    void typing() {
        QFETCH(std::optional<InputType>, type);
        QFETCH(std::optional<int>, limit);
        QFETCH(QString, initial);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);
        std::unique_ptr<TitleTextFieldItem> item(buildVerticalTitleTextFieldItem(
            QStringLiteral("金额"), {.text = initial, .inputType = type, .textLength = limit}));
        item->show();
        FormLineEdit *field = item->field();
        field->setFocus();
        field->end(false);
        typeText(field, typed);
        if (!pasted.isEmpty()) {
            QGuiApplication::clipboard()->setText(pasted);
            field->paste();
        }
        QCOMPARE(field->text(), expected);
    }

    void refusedEditKeepsCaretAndUndo() {
        std::unique_ptr<TitleTextFieldItem> item(
            buildVerticalTitleTextFieldItem(QStringLiteral("金额"), {.inputType = InputType::decimal}));
        FormLineEdit *field = item->field();
        QTest::keyClicks(field, QStringLiteral("12.5"));
        field->setCursorPosition(1);
        QTest::keyClick(field, Qt::Key_0); // "102.5" is still fine
        QCOMPARE(field->text(), QStringLiteral("102.5"));
        field->setCursorPosition(0);
        QTest::keyClick(field, Qt::Key_0); // "0102.5" is refused
        QCOMPARE(field->text(), QStringLiteral("102.5"));
        QCOMPARE(field->cursorPosition(), 0);
        field->undo();
        QCOMPARE(field->text(), QStringLiteral("12.5"));
    }

    void extraRulesRunAfterTheType() {
        std::unique_ptr<TitleTextFieldItem> item(buildVerticalTitleTextFieldItem(
            QStringLiteral("银行卡号"),
            {.inputFormatters = {FilteringTextInputFormatter::digitsOnly()}, .inputType = InputType::english,
             .textLength = 30}));
        typeText(item->field(), QStringLiteral("6222中x0212"));
        QCOMPARE(item->field()->text(), QStringLiteral("62220212"));
    }

    void hints_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<QString>>("hint");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default") << "案号" << std::optional<QString>{} << "请输入案号";
        QTest::newRow("empty title") << "" << std::optional<QString>{} << "请输入";
        QTest::newRow("given") << "开庭日期" << std::optional<QString>(QStringLiteral("请选择开庭日期"))
                               << "请选择开庭日期";
    }
    void hints() {
        QFETCH(QString, title);
        QFETCH(std::optional<QString>, hint);
        QFETCH(QString, expected);
        std::unique_ptr<TitleTextFieldItem> vertical(buildVerticalTitleTextFieldItem(title, {.hint = hint}));
        QCOMPARE(vertical->field()->placeholderText(), expected);
        std::unique_ptr<TitleTextFieldItem> horizontal(
            buildHorizontalTitleTextFieldItem(title, std::nullopt, {.hint = hint}));
        QCOMPARE(horizontal->field()->placeholderText(), expected);
    }

    void questionMark() {
        QWidget page;
        QStringList shown;
        TitleTextFieldItem::setPromptPresenter(
            [&](QWidget *context, QWidget *, const QString &text) { shown << text; QCOMPARE(context, &page); });

        // A prompt without a context: no icon, and the title does not react.
        auto *plain = buildVerticalTitleTextFieldItem(QStringLiteral("立案费"),
                                                      {.questionPrompt = QStringLiteral("法院收取的费用")}, &page);
        QVERIFY(!plain->questionButton());
        QTest::mouseClick(plain->titleRow(), Qt::LeftButton);
        QVERIFY(shown.isEmpty());

        auto *explained = buildVerticalTitleTextFieldItem(
            QStringLiteral("立案费"), {.context = &page, .questionPrompt = QStringLiteral("法院收取的费用")}, &page);
        QVERIFY(explained->questionButton());
        QTest::mouseClick(explained->titleRow(), Qt::LeftButton);
        QTest::mouseClick(explained->questionButton(), Qt::LeftButton);
        explained->questionButton()->setFocus();
        QTest::keyClick(explained->questionButton(), Qt::Key_Space);
        QCOMPARE(shown, QStringList(3, QStringLiteral("法院收取的费用")));
        QVERIFY(!explained->questionButton()->accessibleName().isEmpty());
        TitleTextFieldItem::setPromptPresenter({});
    }

    // Without a presenter of its own, the question mark opens the tip bubble over the window, pointing
    // at the icon; the next press anywhere closes it.
    void questionMarkOpensTheTipBubble() {
        QWidget window;
        window.resize(600, 400);
        auto *col = new QVBoxLayout(&window);
        col->addSpacing(150);
        auto *item = buildVerticalTitleTextFieldItem(
            QStringLiteral("立案费"), {.context = &window, .questionPrompt = QStringLiteral("法院收取的费用")}, &window);
        col->addWidget(item);
        col->addStretch(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto bubbles = [&] {
            QList<QWidget *> out;
            for (QWidget *w : window.findChildren<QWidget *>())
                if (w->accessibleName() == QStringLiteral("法院收取的费用") && w->isVisible() && w->geometry() == window.rect())
                    out << w;
            return out;
        };
        QVERIFY(bubbles().isEmpty());
        QTest::mouseClick(item->questionButton(), Qt::LeftButton);
        QCOMPARE(bubbles().size(), 1);
        QVERIFY(QToolTip::text().isEmpty()); // not a plain tool tip
        QTest::mouseClick(item->field(), Qt::LeftButton);
        QTRY_VERIFY(bubbles().isEmpty());
    }

    void tapOpensPicker() {
        int taps = 0;
        std::unique_ptr<TitleTextFieldItem> item(buildVerticalTitleTextFieldItem(
            QStringLiteral("开庭日期"), {.onTap = [&] { ++taps; }, .showCalendar = true}));
        item->show();
        FormLineEdit *field = item->field();
        QVERIFY(field->isReadOnly());
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("2024"));
        QCOMPARE(field->text(), QString());
        QTest::mouseClick(field, Qt::LeftButton);
        QCOMPARE(taps, 1);
        QTest::keyClick(field, Qt::Key_Return); // reachable without a mouse
        QCOMPARE(taps, 2);
        QVERIFY(item->calendarButton());
        QTest::mouseClick(item->calendarButton(), Qt::LeftButton);
        QCOMPARE(taps, 3);
        QCOMPARE(item->calendarButton()->accessibleName(), QStringLiteral("选择开庭日期"));
    }

    void menus() {
        std::unique_ptr<TitleTextFieldItem> editable(buildVerticalTitleTextFieldItem(QStringLiteral("备注")));
        editable->field()->setText(QStringLiteral("abc"));
        editable->field()->selectAll();
        QCOMPARE(menuEntries(editable->field()),
                 (QStringList{"edit-cut", "edit-copy", "edit-paste", "|", "select-all"}));
        std::unique_ptr<TitleTextFieldItem> picked(
            buildVerticalTitleTextFieldItem(QStringLiteral("日期"), {.onTap = [] {}}));
        picked->field()->setText(QStringLiteral("2024-01-01"));
        QCOMPARE(menuEntries(picked->field()), (QStringList{"edit-copy", "|", "select-all"}));
    }

    void counterAndStar() {
        std::unique_ptr<TitleTextFieldItem> item(
            buildVerticalTitleTextFieldItem(QStringLiteral("备注"), {.maxLength = 10, .showStar = false}));
        typeText(item->field(), QStringLiteral("一二三四五六七八九十十一"));
        QCOMPARE(item->field()->text(), QStringLiteral("一二三四五六七八九十"));
        QCOMPARE(item->counter()->text(), QStringLiteral("10/10"));
        QVERIFY(!item->title()->text().contains(QStringLiteral("* ")));
        QCOMPARE(item->field()->accessibleName(), QStringLiteral("备注"));

        std::unique_ptr<TitleTextFieldItem> required(buildVerticalTitleTextFieldItem(QStringLiteral("案号")));
        QVERIFY(required->title()->text().contains(QStringLiteral("* </span>")));
        QVERIFY(!required->counter());
        QVERIFY(required->line());
    }

    void horizontalItem() {
        int taps = 0;
        std::unique_ptr<TitleTextFieldItem> item(buildHorizontalTitleTextFieldItem(
            QStringLiteral("手机号"), std::nullopt, {.inputType = InputType::phone}));
        item->show();
        QCOMPARE(item->height(), 44);
        QVERIFY(item->field()->alignment() & Qt::AlignRight);
        QVERIFY(item->title()->showStar());
        QVERIFY(!item->line());
        QTest::keyClicks(item->field(), QStringLiteral("1380013800099"));
        QCOMPARE(item->field()->text(), QStringLiteral("13800138000"));

        std::unique_ptr<TitleTextFieldItem> disabled(
            buildHorizontalTitleTextFieldItem(QStringLiteral("开户行"), 20, {.enabled = false}));
        QVERIFY(!disabled->field()->isEnabled());
        std::unique_ptr<TitleTextFieldItem> picked(
            buildHorizontalTitleTextFieldItem(QStringLiteral("开户地区"), std::nullopt, {.onTap = [&] { ++taps; }}));
        picked->show();
        QTest::mouseClick(picked->field(), Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    void linkText() {
        int taps = 0;
        LinkText link(QStringLiteral("《用户协议》"), [&] { ++taps; }, 12);
        link.show();
        QTest::mouseClick(&link, Qt::LeftButton);
        link.setFocus();
        QTest::keyClick(&link, Qt::Key_Space);
        QCOMPARE(taps, 2);
        QCOMPARE(link.accessibleName(), QStringLiteral("《用户协议》"));
        QVERIFY(link.focusPolicy() & Qt::TabFocus);
        // The underline runs along the bottom of the box in the link colour.
        const QImage image = link.grab().toImage();
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() - 1), LinkText::linkColor());
    }
};

QTEST_MAIN(TestTitledTextField)
#include "tst_titled_text_field.moc"
