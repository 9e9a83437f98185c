// A stand-in for the media player's window in the end-to-end test: a window
// titled "Windows Media Player" that writes every key it receives to a file,
//     <ms since the epoch> press|release <Qt key> <1 when Alt is held, else 0>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QWidget>
#include <cstdio>

namespace {

class KeyWindow : public QWidget {
public:
    explicit KeyWindow(const QString& out) : log_(out) {
        log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        setWindowTitle(QStringLiteral("Windows Media Player"));
        resize(320, 200);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override { Record("press", e); }
    void keyReleaseEvent(QKeyEvent* e) override { Record("release", e); }

private:
    void Record(const char* what, QKeyEvent* e) {
        const QByteArray line = QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + ' ' + what + ' ' +
                                QByteArray::number(e->key()) + ' ' +
                                (e->modifiers().testFlag(Qt::AltModifier) ? '1' : '0') + '\n';
        log_.write(line);
    }
    QFile log_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LOGFILE\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    KeyWindow w(QString::fromLocal8Bit(argv[1]));
    w.show();
    return QApplication::exec();
}
