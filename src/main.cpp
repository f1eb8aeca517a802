#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Orvalin律师"));
    label.resize(667, 375);
    label.show();
    return app.exec();
}
