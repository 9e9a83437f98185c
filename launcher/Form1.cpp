#include "launcher/Form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "launcher/Controls.h"
#include "launcher/core/CodecCheck.h"
#include "launcher/core/DisplayText.h"
#include "launcher/core/Play.h"
#include "launcher/core/StartupPictures.h"
#include "launcher/core/StartupReading.h"
#include "launcher/core/Texts.h"
#include "platform/CompositorWindows.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/Services.h"
#include "platform/WindowFrame.h"
#include "platform/Shell.h"
#include "platform/X11Windows.h"
#include "launcher/core/ButtonArt.h"
#include "regionbutton/EzRgnBtn.h"

namespace rvt::launcher {

namespace {

using regionbutton::TEzRgnBtn;
using regionbutton::TPicture;

TEzRgnBtn* MakeRegionButton(TForm1* form, const QRect& bounds, TButtonArt art, const QString& name,
                            void (TForm1::*handler)()) {
    auto* b = new TEzRgnBtn(form);
    b->setGeometry(bounds);
    // What a screen reader calls it: the words on its picture.
    b->setAccessibleName(name);
    // With the drawings at twice the size, for HiDPI screens.
    b->SetPicIdle(TPicture(LoadButtonArt(art, false), {LoadButtonArt(art, false, 2)}));
    b->SetPicUp(TPicture(LoadButtonArt(art, true), {LoadButtonArt(art, true, 2)}));
    b->SetPaintMode(regionbutton::pmCrop);
    b->SetOnClick(platform::GuardedHandler(form, handler));
    return b;
}

}  // namespace

TForm1::TForm1(TMovieDescriptor& movieDescriptor, const platform::Services& services, const LauncherOptions& options)
    : QWidget(nullptr),
      movieDescriptor_(movieDescriptor),
      services_(services),
      fullScreenLimits_(options.fullScreenLimits),
      fullScreenClock_(options.fullScreenClock) {
    setObjectName(QStringLiteral("Form1"));
    // A fixed single border with a title bar and no border icons.
    platform::SetWindowFrame(this, platform::WindowFrame::FixedNoButtons);
    setWindowTitle(Tr(kMainCaption));
    setFixedSize(497, 370);
    SetBackground(this, ColorFromBgr(8192000));
    setFont(platform::DesignFont(QStringLiteral("MS Sans Serif"), -11));

    // Painting order: each later control is drawn over the ones before it.
    Bevel3 = new TBevel(this, TBevel::Raised, QRect(24, 8, 449, 33));
    Bevel1 = new TBevel(this, TBevel::Raised, QRect(8, 8, 481, 345));
    Bevel5 = new TBevel(this, TBevel::Lowered, QRect(24, 11, 449, 27));
    Bevel2 = new TBevel(this, TBevel::Raised, QRect(128, 40, 241, 313));
    Image1 = new TImage(this, kThumbnailBounds, true);
    Bevel4 = new TBevel(this, TBevel::Lowered, kThumbnailBounds);
    Label1 =
        MakeLabel(this, QRect(32, 10, 401, 28), tr("Movie title"),
                  platform::DesignFont(QStringLiteral("Comic Sans MS"), -21, true, true), kYellow, Qt::AlignCenter);
    Label1->setObjectName(QStringLiteral("Label1"));
    Bevel6 = new TBevel(this, TBevel::Lowered, QRect(8, 352, 121, 17));

    InitButtonArt();
    EzRgnBtn1 =
        MakeRegionButton(this, QRect(14, 56, 111, 70), TButtonArt::Covers, tr("Covers"), &TForm1::EzRgnBtn1Click);
    EzRgnBtn2 = MakeRegionButton(this, QRect(14, 128, 111, 70), TButtonArt::MovieInfo, tr("Movie info"),
                                 &TForm1::EzRgnBtn2Click);
    EzRgnBtn3 = MakeRegionButton(this, QRect(14, 210, 111, 40), TButtonArt::InstallCodec, tr("Install codec"),
                                 &TForm1::EzRgnBtn3Click);
    EzRgnBtn4 =
        MakeRegionButton(this, QRect(14, 256, 111, 40), TButtonArt::About, tr("About"), &TForm1::EzRgnBtn4Click);
    EzRgnBtn5 = MakeRegionButton(this, QRect(14, 302, 111, 40), TButtonArt::Exit, tr("Exit"), &TForm1::EzRgnBtn5Click);
    EzRgnBtn6 =
        MakeRegionButton(this, QRect(374, 112, 110, 169), TButtonArt::Play, tr("Play"), &TForm1::EzRgnBtn6Click);
    // The keyboard's order: Play, then the left column from the top. Play
    // has the focus when the window first shows.
    setTabOrder(EzRgnBtn6, EzRgnBtn1);
    setTabOrder(EzRgnBtn1, EzRgnBtn2);
    setTabOrder(EzRgnBtn2, EzRgnBtn3);
    setTabOrder(EzRgnBtn3, EzRgnBtn4);
    setTabOrder(EzRgnBtn4, EzRgnBtn5);
    EzRgnBtn6->setFocus();
    Image1->setAccessibleName(tr("Thumbnail"));

    Timer1 = new QTimer(this);
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(options.timer1IntervalMs);
    platform::ConnectGuarded(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    platform::Guarded(this, [this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::ShowMain() {
    platform::CenterOverOnce(this, nullptr);
    show();
}

void TForm1::FormCreate() {
    platform::IDialogs& dialogs = services_.Dialogs();
    // Steps 1 to 5 are read by the core; the window shows what they decided.
    const MainWindowStartup start = ReadMainWindowStartup(movieDescriptor_);
    if (!start.descriptorFound) dialogs.ShowBox(this, platform::BoxKind::Error, Tr(kDescriptorMissingText));
    if (!start.infoEnabled) EzRgnBtn2->SetEnabled(false);
    if (!start.thumbnail.isNull()) Image1->SetPicture(start.thumbnail);
    if (!start.coversEnabled) EzRgnBtn1->SetEnabled(false);
    if (start.titleSet) {
        Label1->setText(DisplayText(movieDescriptor_.Title, ShownPart::Middle));
        Label1->setAccessibleName(Label1->text());
    }
    // An error ends start-up here, and the platform shows it.
    if (start.error) std::rethrow_exception(start.error);
    // 6. The codec check; the installer is offered once per start.
    if (start.codecCheckRuns && !CodecInstalled() &&
        dialogs.ShowBox(this, platform::BoxKind::Confirmation, Tr(kCodecQuestionText)) == platform::mrYes)
        RunCodecSetup();
}

void TForm1::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (painted_) return;
    painted_ = true;
    // Queued: the paint is flushed to the screen before this runs.
    QTimer::singleShot(0, this, [this] { emit FirstPainted(); });
}

void TForm1::RunCodecSetup() {
    if (!ShellOpenSucceeded(services_.Shell().ShellOpen(movieDescriptor_.CodecSetup, platform::OpenAs::Program)))
        services_.Dialogs().ShowBox(this, platform::BoxKind::Plain, Tr(kCodecSetupMissingText));
}

void TForm1::EzRgnBtn1Click() { emit CoversClicked(); }

void TForm1::EzRgnBtn2Click() { emit MovieInformationClicked(); }

void TForm1::EzRgnBtn3Click() { RunCodecSetup(); }

void TForm1::EzRgnBtn4Click() { emit AboutClicked(); }

void TForm1::EzRgnBtn5Click() { close(); }

void TForm1::EzRgnBtn6Click() {
    const int click = ++playClicks_;
    PlayOptions options;
    if (movieDescriptor_.FullScreen == 1) {
        // Which windows were there before the player's, for the full-screen step.
        if (!Timer1->isActive()) {
            SnapshotWindows(services_.Windows(), playRecord_);
            playRecord_.playedAtMs = fullScreenClock_.nowMs();
        }
        // A player's own window on a Wayland session is out of reach unless
        // the compositor lets us reach it.
        if (platform::WaylandSessionWithX11() && !services_.Compositor().Available(fullScreenLimits_.callTimeoutMs))
            options.start = platform::PlayerStart::Reachable;
    }
    options.onLateFailure = [form = QPointer<TForm1>(this), click](const QString& message) {
        if (form) platform::Guarded(form, [&] { form->PlayFailedLate(click, message); });
    };
    if (auto message = PlayMovie(movieDescriptor_, services_.Shell(), &playRecord_, options))
        services_.Dialogs().ShowBox(this, platform::BoxKind::Plain, *message);
    // A hand-off that ran inside the message box has ended the program.
    if (closed_) return;
    // Armed after every click; a running countdown is not restarted.
    if (!Timer1->isActive()) {
        Timer1->start();
        timerArmedBy_ = click;
    }
}

void TForm1::PlayFailedLate(int click, const QString& message) {
    if (closed_) return;
    // As when the open fails at once: the message first, and the countdown
    // that this click armed runs from its dismissal. A countdown armed by an
    // earlier click is not postponed.
    const bool armedByThisClick = Timer1->isActive() && timerArmedBy_ == click;
    if (armedByThisClick) Timer1->stop();
    services_.Dialogs().ShowBox(this, platform::BoxKind::Plain, message);
    if (closed_ || !armedByThisClick || Timer1->isActive()) return;
    Timer1->start();
    timerArmedBy_ = click;
}

void TForm1::Timer1Timer() {
    HandOffToMediaPlayer(services_.Windows(), [] { platform::ProcessMessages(); });
    if (movieDescriptor_.FullScreen == 1) HandOffFullScreen();
    close();
    Timer1->stop();
}

void TForm1::HandOffFullScreen() {
    // From the user's view the launcher has closed now, as it always did.
    emit HandingOverToPlayer();
    launcher::FullScreenHandOff(services_.Players(), services_.Windows(), services_.Compositor(), services_.Shell(),
                                playRecord_, QCoreApplication::applicationPid(), fullScreenLimits_, fullScreenClock_)
        .Run();
}

void TForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    // The program ends with this window: no hand-off may follow.
    Timer1->stop();
    if (!closed_) {
        closed_ = true;
        emit MainWindowClosed();
    }
}

}  // namespace rvt::launcher
