// The start-up baseline: a minimal Qt program that shows an empty 497 x 370
// window (in the launcher's background colour, so that both are recognised
// as painted the same way).
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("RVT empty window"));
    w.setFixedSize(497, 370);
    QPalette pal = w.palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 0x7D));
    w.setPalette(pal);
    w.setAutoFillBackground(true);
    w.show();
    return QApplication::exec();
}
