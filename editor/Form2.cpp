/*
 * The borderless About window. It is a dialog that does not keep the application running. It shows
 * fixed texts over a picture, and its flat Close button closes it. Every close, however started,
 * emits Closed before the window goes.
 */
#include "editor/Form2.h"

#include <QCloseEvent>
#include <QLabel>
#include <QToolButton>

#include "editor/Controls.h"
#include "platform/Desktop.h"
#include "platform/Guard.h"
#include "platform/WindowFrame.h"

namespace rvt::editor {

TForm2::TForm2() {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("About"));
    platform::SetWindowFrame(this, platform::WindowFrame::Borderless);
    // A dialog, so that it can stay above the window it belongs to.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    // Its own closing is not counted when Qt decides whether the last window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(295, 218);
    SetBackground(this, kBlack);
    setFont(SansFont(11));

    const QString comic = QStringLiteral("Comic Sans MS");
    // Created first, so the labels and the button are stacked above the picture.
    Image1 = MakeImage(this, "Image1", {0, 0, 295, 218}, QStringLiteral(":/editor/about.jpg"));
    Label2 = MakeLabel(this, "Label2", {8, 104, 156, 16}, QStringLiteral("If you have any questions:"),
                       platform::DesignFont(comic, 12, true), kYellow);
    Label4 = MakeLabel(this, "Label4", {56, 122, 169, 13}, QStringLiteral("mail to : info@example.org"),
                       SansFont(11, true), kLime);
    Label3 =
        MakeLabel(this, "Label3", {8, 144, 272, 13},
                  QStringLiteral("(you can also mail me suggestions to improve my program)"), SansFont(11), kYellow);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(88, 168, 105, 41);
    SpeedButton1->setText(QStringLiteral("Close"));
    SpeedButton1->setAutoRaise(true);
    // The button never takes the keyboard focus, so it is reachable only by mouse.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setFont(platform::DesignFont(comic, 13, true));
    SetTextColor(SpeedButton1, kRed);
    platform::ConnectGuarded(SpeedButton1, &QToolButton::clicked, this, &TForm2::SpeedButton1Click);
}

void TForm2::SpeedButton1Click() { close(); }

void TForm2::closeEvent(QCloseEvent* e) {
    // Emitted before accepting, for the Close button and for any other way the window is closed.
    emit Closed();
    e->accept();
}

}  // namespace rvt::editor
