// The start-up baseline: a minimal Qt program that shows an empty 497 x 370
// window (in the launcher's background colour, so that both are recognised
// as painted the same way). With --label it also shows one line of text in
// the launcher's title font: a reference for what the first text costs.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("RVT empty window"));
    w.setFixedSize(497, 370);
    QPalette pal = w.palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 0x7D));
    w.setPalette(pal);
    w.setAutoFillBackground(true);
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0) {
        auto* label = new QLabel(QStringLiteral("The Lighthouse Keeper"), &w);
        label->setGeometry(32, 10, 401, 28);
        QFont f(QStringLiteral("Comic Neue"));
        f.setPixelSize(21);
        f.setBold(true);
        f.setItalic(true);
        label->setFont(f);
    }
    w.show();
    return QApplication::exec();
}
