#include "platform/Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace rvt::platform {

namespace {
QString& TitleStore() {
    static QString title;
    return title;
}
}  // namespace

QString ApplicationTitle() {
    const QString& t = TitleStore();
    return t.isEmpty() ? QCoreApplication::applicationName() : t;
}

void SetApplicationTitle(const QString& title) { TitleStore() = title; }

QString BoxCaption(BoxKind kind) {
    switch (kind) {
    case BoxKind::Error: return QCoreApplication::translate("rvt::platform::Dialogs", "Error");
    case BoxKind::Confirmation: return QCoreApplication::translate("rvt::platform::Dialogs", "Confirm");
    case BoxKind::Plain:
    case BoxKind::Exception: break;
    }
    return ApplicationTitle();
}

QStringList BoxButtons(BoxKind kind) {
    if (kind == BoxKind::Confirmation)
        return {QCoreApplication::translate("rvt::platform::Dialogs", "&Yes"),
                QCoreApplication::translate("rvt::platform::Dialogs", "&No")};
    return {QCoreApplication::translate("rvt::platform::Dialogs", "OK")};
}

QStringList QtNameFilters(const QString& designFilter) {
    QStringList out;
    if (designFilter.isEmpty()) return out;
    const QStringList parts = designFilter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i];
        const QString patternText = i + 1 < parts.size() ? parts[i + 1] : QString();
        QStringList patterns;
        for (QString p : patternText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            // On the authoring system "*.*" also matches names without a dot.
            if (p == QLatin1String("*.*")) p = QStringLiteral("*");
            if (!p.isEmpty()) patterns << p;
        }
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        out << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return out;
}

int MinimumBoxWidth(const QString& caption) {
    // Title bars are usually drawn in a bold face a little larger than the
    // dialog's; the rest is the window icon and up to four buttons.
    QFont title = QApplication::font();
    title.setBold(true);
    if (title.pixelSize() > 0)
        title.setPixelSize(title.pixelSize() + 2);
    else
        title.setPointSizeF(title.pointSizeF() + 1);
    constexpr int kTitleBarChrome = 150;
    return QFontMetrics(title).horizontalAdvance(caption) + kTitleBarChrome;
}

namespace {

// Error, confirmation and plain boxes open in the middle of the screen, as
// the authoring system's message dialogs do; the exception box opens over its
// window, or in the middle of the screen while that window is not shown yet
// (at start-up, say).
//
// A box is at least as wide as its caption needs beside the icon and buttons
// that the window manager puts in the title bar, so the caption is not cut.
class ScreenCentredBox : public QMessageBox {
public:
    ScreenCentredBox(Icon icon, const QString& title, const QString& text, QWidget* parent, bool centre)
        : QMessageBox(icon, title, text, NoButton, parent), centre_(centre) {}

protected:
    void showEvent(QShowEvent* e) override {
        if (auto* grid = qobject_cast<QGridLayout*>(layout()); grid && !widthKept_) {
            // QMessageBox takes the width its layout needs.
            grid->addItem(new QSpacerItem(MinimumBoxWidth(windowTitle()), 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                          grid->rowCount(), 0, 1, grid->columnCount());
            widthKept_ = true;
        }
        QMessageBox::showEvent(e);  // settles the size
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        const bool overShownWindow = parentWidget() && parentWidget()->window()->isVisible();
        if ((centre_ || !overShownWindow) && s) {
            const QRect area = s->availableGeometry();
            const QSize size = frameGeometry().size();
            move(std::max(area.left(), area.center().x() - size.width() / 2),
                 std::max(area.top(), area.center().y() - size.height() / 2));
        }
    }

private:
    bool centre_;
    bool widthKept_ = false;
};

}  // namespace

BoxResult QtDialogs::ShowBox(QWidget* parent, BoxKind kind, const QString& text) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    case BoxKind::Error: icon = QMessageBox::Critical; break;
    case BoxKind::Confirmation: icon = QMessageBox::Question; break;
    case BoxKind::Plain: icon = QMessageBox::NoIcon; break;
    case BoxKind::Exception: icon = QMessageBox::Critical; break;
    }
    // Heap-allocated and watched: if the parent dies while the box is open,
    // the parent takes the box with it and we must not delete it again.
    QPointer<QMessageBox> box = new ScreenCentredBox(icon, BoxCaption(kind), text, parent, kind != BoxKind::Exception);
    QPushButton* yes = nullptr;
    if (kind == BoxKind::Confirmation) {
        const QStringList texts = BoxButtons(kind);
        yes = box->addButton(texts.at(0), QMessageBox::YesRole);
        QPushButton* no = box->addButton(texts.at(1), QMessageBox::NoRole);
        box->setDefaultButton(yes);
        box->setEscapeButton(no);
    } else {
        QPushButton* ok = box->addButton(BoxButtons(kind).at(0), QMessageBox::AcceptRole);
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
    }
    box->exec();
    BoxResult result = kind == BoxKind::Confirmation ? mrNo : mrOk;
    if (box) {
        if (yes && box->clickedButton() == yes) result = mrYes;
        delete box.data();
    }
    return result;
}

namespace {

std::optional<QString> RunFileDialog(QWidget* parent, const FileDialogOptions& o, bool save) {
    QPointer<QFileDialog> dlg = new QFileDialog(parent, o.title);
    dlg->setOption(QFileDialog::DontUseNativeDialog, true);
    dlg->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg->setFileMode(!save && o.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dlg->setOption(QFileDialog::DontConfirmOverwrite, !o.overwritePrompt);
    const QStringList filters = QtNameFilters(o.filter);
    if (!filters.isEmpty()) {
        dlg->setNameFilters(filters);
        const int idx = o.filterIndex >= 1 && o.filterIndex <= filters.size() ? o.filterIndex - 1 : 0;
        dlg->selectNameFilter(filters[idx]);
    }
    if (!o.initialDir.isEmpty()) dlg->setDirectory(o.initialDir);
    QString suffix = o.defaultExt;
    while (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
    if (!suffix.isEmpty()) dlg->setDefaultSuffix(suffix);
    if (!o.fileName.isEmpty()) dlg->selectFile(o.fileName);

    std::optional<QString> chosen;
    for (;;) {
        if (dlg->exec() != QDialog::Accepted || !dlg) break;
        const QStringList files = dlg->selectedFiles();
        if (files.isEmpty()) break;
        const QFileInfo fi(files.first());
        if (o.noReadOnlyReturn && fi.exists() && !fi.isWritable()) {
            QMessageBox::warning(
                dlg, o.title.isEmpty() ? ApplicationTitle() : o.title,
                QCoreApplication::translate("rvt::platform::Dialogs", "%1\nThis file is set to read-only.\n"
                                                                      "Try again with a different file name.")
                    .arg(fi.fileName()));
            if (!dlg) break;
            continue;
        }
        chosen = fi.absoluteFilePath();
        break;
    }
    delete dlg.data();
    return chosen;
}

}  // namespace

std::optional<QString> QtDialogs::OpenFileName(QWidget* parent, const FileDialogOptions& o) {
    return RunFileDialog(parent, o, false);
}

std::optional<QString> QtDialogs::SaveFileName(QWidget* parent, const FileDialogOptions& o) {
    return RunFileDialog(parent, o, true);
}

}  // namespace rvt::platform
