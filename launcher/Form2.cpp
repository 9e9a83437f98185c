/*
 * Builds the covers window: a lowered frame holding a stretched picture box, and three buttons for
 * the front cover, the back cover and closing. At construction the core reads the descriptor once
 * to decide the first picture and which buttons are enabled; an error found there is rethrown only
 * after that state is applied, inside the guard that runs FormCreate. A click loads the chosen
 * cover from its stored path into the picture box, and the window itself handles Escape and
 * Return.
 */
#include "launcher/Form2.h"

#include <QKeyEvent>
#include <QPushButton>

#include "launcher/Controls.h"
#include "launcher/core/StartupPictures.h"
#include "launcher/core/StartupReading.h"
#include "platform/Desktop.h"
#include "platform/Files.h"
#include "platform/Guard.h"
#include "platform/WindowFrame.h"

namespace rvt::launcher {

namespace {
QPushButton* MakeButton(TForm2* form, const QRect& bounds, const QString& caption, void (TForm2::*handler)()) {
    auto* b = new QPushButton(caption, form);
    b->setGeometry(bounds);
    b->setFont(platform::DesignFont(QStringLiteral("Comic Sans MS"), -15, true));
    platform::ConnectGuarded(b, &QPushButton::clicked, form, handler);
    return b;
}
}  // namespace

TForm2::TForm2(const TMovieDescriptor& movieDescriptor) : QWidget(nullptr), movieDescriptor_(movieDescriptor) {
    setObjectName(QStringLiteral("Form2"));
    // A dialog border: title bar with a close button only, not resizable.
    platform::SetWindowFrame(this, platform::WindowFrame::FixedCloseOnly);
    setWindowTitle(tr("Covers"));
    setFixedSize(430, 574);
    SetBackground(this, platform::kColor3DDkShadow);
    setFont(platform::DesignFont(QStringLiteral("MS Sans Serif"), -11));

    Bevel1 = new TBevel(this, TBevel::Lowered, QRect(8, 32, 417, 513));
    Image1 = new TImage(this, kCoverBounds, true);
    BitBtn1 = MakeButton(this, QRect(8, 0, 209, 33), tr("Front cover"), &TForm2::BitBtn1Click);
    BitBtn2 = MakeButton(this, QRect(216, 0, 209, 33), tr("Back cover"), &TForm2::BitBtn2Click);
    // Its lowest 3 pixels lie below the client area; that is intended.
    BitBtn3 = MakeButton(this, QRect(8, 544, 417, 33), tr("&Close"), &TForm2::BitBtn3Click);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);

    platform::Guarded(this, [this] { FormCreate(); });
}

void TForm2::FormCreate() {
    const CoversWindowStartup start = ReadCoversWindowStartup(movieDescriptor_);
    // The picture and the buttons are applied first, so the window already shows what was read
    // when the error is thrown.
    if (!start.front.isNull()) Image1->SetPicture(start.front);
    if (!start.frontEnabled) BitBtn1->setEnabled(false);
    if (!start.backEnabled) BitBtn2->setEnabled(false);
    if (start.error) std::rethrow_exception(start.error);
}

void TForm2::ShowCover(const std::string& storedPath) {
    // A missing file leaves the window unchanged, with no message.
    if (!platform::FileExists(storedPath)) return;
    // The picture shown before stays when the new one fails to load.
    QImage shown = Image1->Picture();
    LoadCover(storedPath, shown);
    Image1->SetPicture(shown);
}

void TForm2::BitBtn1Click() { ShowCover(movieDescriptor_.FrontCover); }

void TForm2::BitBtn2Click() { ShowCover(movieDescriptor_.BackCover); }

void TForm2::BitBtn3Click() { close(); }

void TForm2::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Escape with no modifier closes the window just as the Close button does.
    if (mods == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        event->accept();
        platform::Guarded(this, [this] { BitBtn3Click(); });
        return;
    }
    // The buttons take Space themselves; Return reaches the window.
    if (mods == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Return clicks whichever enabled button has the focus; when none qualifies, the key goes
        // on to QWidget.
        for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3})
            if (b->hasFocus() && b->isEnabled()) {
                event->accept();
                // click() emits clicked, so the same guarded handler runs as for a mouse click.
                b->click();
                return;
            }
    }
    QWidget::keyPressEvent(event);
}

}  // namespace rvt::launcher
