#include "platform/Desktop.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Dialogs.h"

namespace rvt::platform {

namespace {
const char* const kCenteredProperty = "rvtCenteredOnce";
}

void InitDesktop(QApplication& app, const QString& applicationTitle) {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"), {QStringLiteral("Comic Neue")});

    // The application name, not the display name: Qt appends a display name
    // to every window title, which would change the titles others look for.
    SetApplicationTitle(applicationTitle);
    if (!applicationTitle.isEmpty()) QCoreApplication::setApplicationName(applicationTitle);

    QPalette pal = app.palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Window, kColorBtnFace);
        pal.setColor(g, QPalette::Button, kColorBtnFace);
        pal.setColor(g, QPalette::WindowText, kColorWindowText);
        pal.setColor(g, QPalette::ButtonText, kColorWindowText);
        pal.setColor(g, QPalette::Text, kColorWindowText);
        pal.setColor(g, QPalette::Shadow, kColor3DDkShadow);
    }
    pal.setColor(QPalette::Disabled, QPalette::Window, kColorBtnFace);
    pal.setColor(QPalette::Disabled, QPalette::Button, kColorBtnFace);
    pal.setColor(QPalette::Disabled, QPalette::Shadow, kColor3DDkShadow);
    app.setPalette(pal);
    app.setFont(DesignFont(QStringLiteral("MS Sans Serif"), -11));
}

QFont DesignFont(const QString& family, int height, bool bold, bool italic) {
    QFont f(family);
    // Heights are pixels (negative in the design); never a zero size.
    f.setPixelSize(std::max(1, height < 0 ? -height : height));
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

int AddApplicationFonts(const QString& folder, const QStringList& nameFilters) {
    // The host's fonts are looked up first: a font added afterwards takes the
    // place of a host font of the same family and style.
    QFontDatabase::families();
    int added = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(nameFilters, QDir::Files, QDir::Name))
        if (QFontDatabase::addApplicationFont(dir.filePath(name)) >= 0) ++added;
    return added;
}

int AddApplicationFontFiles(const std::string& folder, const std::vector<std::string>& patterns) {
    QFontDatabase::families();
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir))
            for (const std::string& p : patterns)
                if (::fnmatch(p.c_str(), e->d_name, 0) == 0) {
                    names.emplace_back(e->d_name);
                    break;
                }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    int added = 0;
    for (const std::string& name : names) {
        const int fd = ::open((folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        QByteArray data;
        // Font files are small; anything else named like one is not read.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < (64 << 20)) {
            data.resize(qsizetype(st.st_size));
            qsizetype done = 0;
            while (done < data.size()) {
                const ssize_t n = ::read(fd, data.data() + done, std::size_t(data.size() - done));
                if (n <= 0) break;
                done += n;
            }
            data.truncate(done);
        }
        ::close(fd);
        if (!data.isEmpty() && QFontDatabase::addApplicationFontFromData(data) >= 0) ++added;
    }
    return added;
}

void PreloadFonts(const QList<QFont>& fonts) {
    // The metrics make the database match each family and work out its
    // fallbacks, which are kept for every thread.
    QFontDatabase::families();
    for (const QFont& f : fonts) (void)QFontMetrics(f).height();
}

void CenterOverOnce(QWidget* w, const QWidget* main) {
    if (!w || w->property(kCenteredProperty).toBool()) return;
    QRect area;
    if (main)
        area = main->frameGeometry();
    else if (const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isEmpty()) return;
    const QSize size = w->frameGeometry().size();
    const int x = std::max(0, area.x() + (area.width() - size.width()) / 2);
    const int y = std::max(0, area.y() + (area.height() - size.height()) / 2);
    w->move(x, y);
    w->setProperty(kCenteredProperty, true);
}

}  // namespace rvt::platform
