// rvt-message-art FONT BOLD_FONT GLIBC_FLOOR SYSTEMS AUTORUN_IN OUT_HEADER OUT_AUTORUN
// A build tool: writes the message a disc shows on a system too old for its
// runtime, in every language we have, as pictures for the message program
// (drawn here with the runtime's own DejaVu Sans, so the program needs no
// font and no toolkit) and as text for autorun.sh, which shows it with the
// host's tools when the program cannot run.
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTranslator>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The three strings of one language's message: heading, body and button label.
struct Texts {
    QString heading, body, button;
};

// The translator is installed only around the three translate calls and then removed, so each
// language sees only its own; English, or a language whose translation fails to load, gets the
// source strings.
Texts TextsIn(const QString& language) {
    QTranslator translator;
    if (language != QLatin1String("en")) {
        if (!translator.load(QStringLiteral(":/i18n/runtime_") + language))
            std::fprintf(stderr, "rvt-message-art: no translation for %s\n", qPrintable(language));
        QCoreApplication::installTranslator(&translator);
    }
    Texts t;
    t.heading = QCoreApplication::translate("DiscMessage", "This disc needs a newer system.");
    // %1 and %2 come from the GLIBC_FLOOR and SYSTEMS arguments, positions 3 and 4, since position
    // 0 is the program.
    t.body = QCoreApplication::translate(
                 "DiscMessage", "It starts on Linux with the GNU C library %1 or later, such as %2 and newer versions.")
                 .arg(QCoreApplication::arguments().at(3), QCoreApplication::arguments().at(4));
    t.button = QCoreApplication::translate("DiscMessage", "OK");
    QCoreApplication::removeTranslator(&translator);
    return t;
}

// A drawn message and where its button lies, which the message program uses to decide whether a
// click closes it.
struct Picture {
    QImage image;
    QRect button;
};

// A plain dialog: the heading in bold, the text below, an OK button at the
// bottom right; grey levels only.
Picture Draw(const Texts& t, const QString& family, const QString& boldFamily) {
    const int width = 440, margin = 16;
    QFont heading(boldFamily);
    heading.setPixelSize(15);
    heading.setBold(true);
    QFont body(family);
    body.setPixelSize(13);
    // The height of 1000 is only a bound for measuring; boundingRect gives the height the wrapped
    // text really takes.
    const QRect textArea(margin, margin, width - 2 * margin, 1000);
    // A 1x1 image is enough for a painter that only measures text.
    QImage probe(1, 1, QImage::Format_Grayscale8);
    QPainter measure(&probe);
    measure.setFont(heading);
    const QRect h = measure.boundingRect(textArea, Qt::TextWordWrap, t.heading);
    measure.setFont(body);
    // The body starts 8 pixels below the heading's measured height, the same offset used when
    // drawing.
    const QRect b = measure.boundingRect(textArea.translated(0, h.height() + 8), Qt::TextWordWrap, t.body);
    measure.end();
    // An 88x28 button, right-aligned at the margin, 16 pixels below the body's last line.
    const QRect button(width - margin - 88, b.bottom() + 16, 88, 28);
    Picture p;
    p.button = button;
    // The picture ends one margin below the button, so its height follows from the text's length.
    p.image = QImage(width, button.bottom() + 1 + margin, QImage::Format_Grayscale8);
    p.image.fill(QColor(236, 236, 236));
    QPainter paint(&p.image);
    paint.setRenderHint(QPainter::TextAntialiasing);
    paint.setPen(Qt::black);
    paint.setFont(heading);
    paint.drawText(textArea, Qt::TextWordWrap, t.heading);
    paint.setFont(body);
    paint.drawText(textArea.translated(0, h.height() + 8), Qt::TextWordWrap, t.body);
    paint.fillRect(button, QColor(250, 250, 250));
    paint.setPen(QColor(120, 120, 120));
    // Shrunk by one pixel so that the outline stays inside the filled rectangle.
    paint.drawRect(button.adjusted(0, 0, -1, -1));
    paint.setPen(Qt::black);
    paint.drawText(button, Qt::AlignCenter, t.button);
    return p;
}

// Runs of equal bytes: (count 1..255, value) pairs.
std::vector<unsigned char> Runs(const QImage& image) {
    std::vector<unsigned char> out;
    std::vector<unsigned char> pixels;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        pixels.insert(pixels.end(), row, row + image.width());
    }
    for (std::size_t i = 0; i < pixels.size();) {
        std::size_t n = 1;
        while (i + n < pixels.size() && n < 255 && pixels[i + n] == pixels[i]) ++n;
        out.push_back(static_cast<unsigned char>(n));
        out.push_back(pixels[i]);
        i += n;
    }
    return out;
}

// Writes the UTF-8 bytes as a C string literal; bytes outside printable ASCII become three-digit
// octal escapes, which end after three digits whatever follows.
std::string CString(const QString& s) {
    std::string out = "\"";
    for (const char c : s.toUtf8().toStdString()) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x80 || c < 0x20) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
            out += octal;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A single-quoted shell word.
QString ShellWord(QString s) { return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QLatin1String("'\\''")) + QLatin1Char('\''); }

}  // namespace

int main(int argc, char** argv) {
    // Draws without a display unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The program's own name plus the seven arguments.
    if (args.size() != 8) {
        std::fprintf(stderr, "usage: rvt-message-art FONT BOLD_FONT GLIBC_FLOOR SYSTEMS AUTORUN_IN OUT_HEADER OUT_AUTORUN\n");
        return 2;
    }
    const int regular = QFontDatabase::addApplicationFont(args.at(1));
    const int bold = QFontDatabase::addApplicationFont(args.at(2));
    if (regular < 0 || bold < 0) {
        std::fprintf(stderr, "rvt-message-art: cannot load the fonts\n");
        return 1;
    }
    // The first family each font file provides, empty when it provides none.
    const QString family = QFontDatabase::applicationFontFamilies(regular).value(0);
    const QString boldFamily = QFontDatabase::applicationFontFamilies(bold).value(0);

    // English comes first so it is kMessages[0], the entry the message program falls back to.
    const QStringList languages{QStringLiteral("en"), QStringLiteral("de")};
    std::string header = "/* Made by rvt-message-art. */\n";
    std::string table = "static const struct Message kMessages[] = {\n";
    QString autorun;
    {
        QFile in(args.at(5));
        if (!in.open(QIODevice::ReadOnly)) return 1;
        autorun = QString::fromUtf8(in.readAll());
    }
    for (const QString& language : languages) {
        const Texts t = TextsIn(language);
        const Picture p = Draw(t, family, boldFamily);
        const std::vector<unsigned char> runs = Runs(p.image);
        const std::string id = language.toStdString();
        header += "static const unsigned char kRuns_" + id + "[] = {";
        for (std::size_t i = 0; i < runs.size(); ++i)
            header += (i % 24 ? "" : "\n   ") + std::to_string(runs[i]) + ",";
        header += "\n};\n";
        char geometry[160];
        std::snprintf(geometry, sizeof geometry, "%d, %d, {%d, %d, %d, %d}, ", p.image.width(), p.image.height(),
                      p.button.x(), p.button.y(), p.button.width(), p.button.height());
        // Fields in the order of struct Message: language, text (heading and body joined by a
        // space), width, height, button, runs and their count.
        table += "    {\"" + id + "\", " + CString(t.heading + QLatin1Char(' ') + t.body) + ", " + geometry + "kRuns_" +
                 id + ", sizeof kRuns_" + id + "},\n";
        // Fills autorun.sh's placeholder for this language, such as @TEXT_DE@, with the same text
        // as one shell word.
        autorun.replace(QStringLiteral("@TEXT_") + language.toUpper() + QLatin1Char('@'),
                        ShellWord(t.heading + QLatin1Char(' ') + t.body));
        // With RVT_MESSAGE_PNG set, each picture is also saved beside the header for viewing.
        if (qEnvironmentVariableIsSet("RVT_MESSAGE_PNG")) p.image.save(args.at(6) + QLatin1Char('.') + language + ".png");
    }
    table += "};\n";
    autorun.replace(QStringLiteral("@GLIBC_FLOOR@"), args.at(3));
    QFile out(args.at(6));
    QFile script(args.at(7));
    if (!out.open(QIODevice::WriteOnly) || !script.open(QIODevice::WriteOnly)) return 1;
    out.write(QByteArray::fromStdString(header + table));
    script.write(autorun.toUtf8());
    // Status 1 when either file reports a write error.
    return out.error() == QFile::NoError && script.error() == QFile::NoError ? 0 : 1;
}
