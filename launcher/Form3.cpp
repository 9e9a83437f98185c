#include "launcher/Form3.h"

#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>

#include "launcher/Controls.h"
#include "launcher/core/Resources.h"
#include "platform/Desktop.h"
#include "platform/Guard.h"
#include "platform/Pictures.h"
#include "platform/WindowFrame.h"

namespace rvt::launcher {

namespace {
QImage ReadAboutPicture(int scale) {
    QFile about(AboutPicturePath(scale));
    if (!about.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = about.readAll();
    return platform::DecodePicture("jpg", bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
}  // namespace

TForm3::TForm3() : QWidget(nullptr) {
    setObjectName(QStringLiteral("Form3"));
    // No border and no title bar: it cannot be moved, and its Close button
    // is its own way of closing it.
    platform::SetWindowFrame(this, platform::WindowFrame::Borderless);
    setWindowTitle(tr("About"));
    setFixedSize(293, 217);
    SetBackground(this, platform::kColorBtnFace);
    setFont(platform::DesignFont(QStringLiteral("MS Sans Serif"), -11));

    // The picture is 295 x 218, drawn unscaled from the top-left corner, so it
    // covers the whole window.
    Image1 = new TImage(this, QRect(0, 0, 295, 218), false);
    Image1->SetPicture(ReadAboutPicture(1));

    Label5 = MakeLabel(this, QRect(8, 104, 156, 16), tr("If you have any questions:"),
                       platform::DesignFont(QStringLiteral("Comic Sans MS"), -12, true), kYellow);
    Label6 = MakeLabel(this, QRect(56, 130, 165, 13), tr("mail to :") + QLatin1String(kContactAddress),
                       platform::DesignFont(QStringLiteral("MS Sans Serif"), -11, true), kLime);
    SpeedButton2 = new TFlatSpeedButton(this, QRect(88, 168, 105, 41), tr("Close"),
                                        platform::DesignFont(QStringLiteral("Comic Sans MS"), -13, true), kRed);
    platform::ConnectGuarded(SpeedButton2, &QAbstractButton::clicked, this, &TForm3::SpeedButton2Click);
}

void TForm3::SpeedButton2Click() { close(); }

void TForm3::showEvent(QShowEvent* event) {
    // The sharper picture only where it shows, read when first needed.
    if (devicePixelRatioF() > 1 && Image1->SharperPicture().isNull())
        Image1->SetPicture(Image1->Picture(), ReadAboutPicture(2));
    QWidget::showEvent(event);
}

void TForm3::keyPressEvent(QKeyEvent* event) {
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        event->accept();
        platform::Guarded(this, [this] { SpeedButton2Click(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm3::closeEvent(QCloseEvent* event) {
    // Before the window hides, so the main window, enabled by now, can take
    // the activation.
    emit Closed();
    event->accept();
}

}  // namespace rvt::launcher
