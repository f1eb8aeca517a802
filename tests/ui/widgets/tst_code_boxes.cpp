#include <QtTest>
#include "ui/widgets/code_boxes.h"

#include <QClipboard>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// Which boxes show a dot, read from the drawn control: a box is filled when its middle has dark pixels.
QList<bool> filledBoxes(SmsInputTextField &field) {
    const QImage image = field.grab().toImage();
    const SmsBoxStyle style;
    const int total = field.length() * style.width + (field.length() - 1) * style.spacing;
    const int left = (field.width() - total) / 2;
    const int top = (field.height() - style.height) / 2;
    QList<bool> filled;
    for (int i = 0; i < field.length(); ++i) {
        const int x0 = left + i * (style.width + style.spacing) + 10;
        bool dark = false;
        for (int x = x0; x < x0 + style.width - 20 && !dark; ++x)
            for (int y = top + 15; y < top + style.height - 15 && !dark; ++y)
                dark = qGray(image.pixel(x, y)) < 128;
        filled << dark;
    }
    return filled;
}
QList<bool> firstFilled(int n) {
    QList<bool> out;
    for (int i = 0; i < 6; ++i)
        out << (i < n);
    return out;
}
} // namespace

class TestCodeBoxes : public QObject {
    Q_OBJECT
private slots:
    void typingBackspaceAndPaste() {
        QWidget page;
        auto *field = new SmsInputTextField(6, SmsInputTextFieldType::BOXES, &page);
        auto *layout = new QVBoxLayout(&page);
        layout->addWidget(field);
        QStringList told;
        field->setOnChanged([&](const QString &text) { told << text; });
        page.resize(400, 80);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(filledBoxes(*field), firstFilled(0));

        // A click anywhere on the row puts the typing into the hidden field.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, field->height() / 2));
        QVERIFY(field->controller()->hasFocus());
        QTest::keyClicks(field->controller(), QStringLiteral("12a"));
        QCOMPARE(field->text(), QStringLiteral("12a")); // nothing is filtered
        QCOMPARE(filledBoxes(*field), firstFilled(3));
        QCOMPARE(told, (QStringList{"1", "12", "12a"}));

        QTest::keyClick(field->controller(), Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("12"));
        QCOMPARE(filledBoxes(*field), firstFilled(2));

        // Moving the caret does not let Backspace empty a box in the middle.
        QTest::keyClick(field->controller(), Qt::Key_Home);
        QTest::keyClick(field->controller(), Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("1"));

        field->clear();
        told.clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("1234567"));
        field->controller()->paste();
        QCOMPARE(field->text(), QStringLiteral("123456"));
        QCOMPARE(told, QStringList{QStringLiteral("123456")});
        QCOMPARE(filledBoxes(*field), firstFilled(6));
        QTest::keyClick(field->controller(), Qt::Key_7); // a seventh character is not kept
        QCOMPARE(field->text(), QStringLiteral("123456"));
    }

    void longTextFromOutsideIsCut() {
        SmsInputTextField field(6);
        QStringList told;
        connect(&field, &SmsInputTextField::changed, this, [&](const QString &t) { told << t; });
        field.controller()->setMaxLength(32767); // even without the field's own limit
        field.setText(QStringLiteral("12345678"));
        QCOMPARE(field.text(), QStringLiteral("123456"));
        for (const QString &t : told)
            QVERIFY2(t.size() <= 6, qPrintable(t));
        QCOMPARE(told.last(), QStringLiteral("123456"));
    }

    void keyboardAndAccessibility() {
        QWidget page;
        auto *before = new QLineEdit(&page);
        auto *field = new SmsInputTextField(6, SmsInputTextFieldType::BOXES, &page);
        auto *layout = new QVBoxLayout(&page);
        layout->addWidget(before);
        layout->addWidget(field);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(field->controller()->hasFocus());
        QCOMPARE(field->accessibleName(), QStringLiteral("验证码"));
        QCOMPARE(field->controller()->accessibleName(), QStringLiteral("验证码"));
        QCOMPARE(field->length(), 6);
    }
};

QTEST_MAIN(TestCodeBoxes)
#include "tst_code_boxes.moc"
