#include "launcher/Launcher.h"

#include <QApplication>

#include "launcher/Form1.h"
#include "launcher/Form2.h"
#include "launcher/Form3.h"
#include "launcher/Form4.h"
#include "launcher/core/Resources.h"
#include "platform/Desktop.h"
#include "platform/Guard.h"

namespace rvt::launcher {

TLauncher::TLauncher(const platform::Services& services, const LauncherOptions& options) : Options(options) {
    InitLauncherResources();
    form1_ = std::make_unique<TForm1>(MovieDescriptor, services, Options);
    Form1 = form1_.get();
    form2_ = std::make_unique<TForm2>(MovieDescriptor);
    Form2 = form2_.get();
    form3_ = std::make_unique<TForm3>();
    Form3 = form3_.get();
    form4_ = std::make_unique<TForm4>(Options.descriptionCapacity);
    Form4 = form4_.get();

    QObject::connect(Form1, &TForm1::CoversClicked, Form1, [this] { ShowCovers(); });
    QObject::connect(Form1, &TForm1::MovieInformationClicked, Form1, [this] { ShowMovieInformation(); });
    QObject::connect(Form1, &TForm1::AboutClicked, Form1, [this] { ShowAbout(); });
    // However the about window was closed, before it hides.
    QObject::connect(Form3, &TForm3::Closed, Form1, [this] {
        Form1->setEnabled(true);
        // As if the main window had only been left: a focus mark stays as it was.
        if (focusBeforeAbout_) focusBeforeAbout_->setFocus(Qt::ActiveWindowFocusReason);
        focusBeforeAbout_.clear();
    });
    QObject::connect(Form1, &TForm1::FirstPainted, Form4, [this] { Form4->DescriptionBox(); });
    QObject::connect(Form1, &TForm1::HandingOverToPlayer, Form1, [this] { HideAll(); });
}

TLauncher::~TLauncher() {
    // Secondary windows first; the main window goes last.
    form4_.reset();
    form3_.reset();
    form2_.reset();
    form1_.reset();
}

void TLauncher::ShowCovers() {
    if (Form2->isVisible()) return;
    platform::CenterOverOnce(Form2, Form1);
    Form2->show();
}

void TLauncher::ShowMovieInformation() {
    // Reached through a signal, which no exception may cross.
    platform::Guarded(Form1, [this] {
        Form4->Fill(MovieDescriptor);
        // A visible window keeps its place, size and state, and is not raised.
        if (Form4->isVisible()) return;
        platform::CenterOverOnce(Form4, Form1);
        Form4->show();
        Form4->activateWindow();
    });
}

void TLauncher::HideAll() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->hide();
}

void TLauncher::ShowAbout() {
    platform::CenterOverOnce(Form3, Form1);
    Form3->show();
    // Borderless, so no window manager hands it the keyboard by itself.
    Form3->activateWindow();
    // Until the about window closes.
    focusBeforeAbout_ = Form1->focusWidget();
    Form1->setEnabled(false);
}

}  // namespace rvt::launcher
