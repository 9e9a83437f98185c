// Permission cases: they mean nothing as root, so ctest runs them again as
// an unprivileged user (see run_unprivileged.cmake).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>

#include "TestSupport.h"
#include "descriptor/InOutError.h"
#include "platform/Dialogs.h"
#include "platform/Pictures.h"
#include "platform/Shell.h"

using namespace rvt::platform;
using namespace rvt::test;
namespace fs = std::filesystem;

namespace {

// Every test is skipped under root. TearDown adds owner rights to everything under the folder, and
// to locked by name, because its contents cannot be listed while it is closed. This lets the
// temporary folder be removed.
struct Permission : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        if (IsRoot()) GTEST_SKIP() << "root ignores permissions";
    }
    void TearDown() override {
        std::error_code ec;
        for (const auto& e :
             fs::recursive_directory_iterator(dir.path, fs::directory_options::skip_permission_denied, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::permissions(dir.path / "locked", fs::perms::owner_all, ec);
    }
};

TEST_F(Permission, ShellOpenBehindAClosedFolderIsAccessDenied) {
    WriteBytes(dir / "locked/movie.avi", "v");
    // With all permissions removed from the folder, the file behind it cannot be reached, and
    // ShellOpen must report kShellAccessDenied.
    fs::permissions(dir / "locked", fs::perms::none);
    RealShell shell;
    EXPECT_EQ(shell.ShellOpen(dir / "locked/movie.avi", OpenAs::Document), kShellAccessDenied);
}

TEST_F(Permission, UnreadablePictureIsAccessDeniedAndKeepsThePicture) {
    WriteBytes(dir / "thumb.jpg", "not read anyway");
    fs::permissions(dir / "thumb.jpg", fs::perms::none);
    // The target is filled and copied first, so the later comparison shows a failed load leaves it
    // untouched. Reaching ADD_FAILURE means LoadPicture did not throw.
    QImage target(2, 2, QImage::Format_RGB32);
    target.fill(Qt::green);
    const QImage before = target;
    try {
        LoadPicture(dir / "thumb.jpg", target);
        ADD_FAILURE() << "loaded";
    } catch (const rvt::EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), rvt::ioerr::AccessDenied);
    }
    EXPECT_EQ(target, before);
}

TEST_F(Permission, SaveDialogRefusesReadOnlyFilesWhenAsked) {
    WriteBytes(dir / "locked.ini", "x");
    // The file becomes owner-read only. With noReadOnlyReturn set, accepting it must bring up a
    // refusal box naming the file and keep the dialog open.
    fs::permissions(dir / "locked.ini", fs::perms::owner_read);
    FileDialogOptions o;
    o.filter = "ini|*.ini";
    o.fileName = "locked.ini";
    o.initialDir = QString::fromStdString(dir.path.string());
    o.noReadOnlyReturn = true;

    // Each tick answers whatever is open: the dialog is accepted once, the
    // refusal box is closed, the dialog shown again is cancelled.
    int accepted = 0;
    QString refusal;
    // A repeating 10 ms timer is used because one callback has to answer, in turn, the dialog, the
    // refusal box and the reopened dialog.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            refusal = box->text();
            box->accept();
        } else if (auto* d = qobject_cast<QFileDialog*>(w)) {
            // accepted counts every visit to the file dialog, so one accept and then one reject
            // leave it at 2.
            if (accepted++ == 0)
                static_cast<QDialog*>(d)->accept();
            else
                d->reject();
        }
    });
    ticker.start(10);
    QtDialogs real;
    EXPECT_EQ(real.SaveFileName(nullptr, o), std::nullopt);
    EXPECT_TRUE(refusal.contains("locked.ini")) << refusal.toStdString();
    EXPECT_EQ(accepted, 2) << "the dialog stays open after a refusal";

    // Without the option the same file is accepted.
    o.noReadOnlyReturn = false;
    accepted = 0;
    refusal.clear();
    EXPECT_EQ(real.SaveFileName(nullptr, o), std::optional<QString>(QString::fromStdString(dir / "locked.ini")));
    EXPECT_TRUE(refusal.isEmpty());
}

}  // namespace
