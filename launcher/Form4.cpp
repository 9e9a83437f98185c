#include "launcher/Form4.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "launcher/Controls.h"
#include "launcher/core/DescriptionText.h"
#include "launcher/core/DisplayText.h"
#include "launcher/core/StartupReading.h"
#include "platform/Desktop.h"
#include "platform/Guard.h"
#include "platform/WindowFrame.h"

namespace rvt::launcher {

namespace {

// Black boxes with lime text, in every state: disabled ones keep the colours.
void PaintBlackBox(QWidget* w) {
    QPalette pal = w->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Base, kBlack);
        pal.setColor(g, QPalette::Text, kLime);
        pal.setColor(g, QPalette::Window, kBlack);
    }
    w->setPalette(pal);
}

TEditBox* MakeEdit(QWidget* parent, const QRect& bounds) {
    // Display-only boxes: no editing machinery is needed (and building it at
    // start-up costs more than the rest of the window).
    auto* e = new TEditBox(parent, bounds);
    e->setFont(platform::DesignFont(QStringLiteral("Comic Sans MS"), -11));
    PaintBlackBox(e);
    // Display only: the user cannot focus, select or change these.
    e->setEnabled(false);
    return e;
}

}  // namespace

TForm4::TForm4(std::size_t descriptionCapacity) : QWidget(nullptr), descriptionCapacity_(descriptionCapacity) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(tr("Movie-info"));
    platform::SetWindowFrame(this, platform::WindowFrame::Sizeable);
    // Outer size 321 x 487 with the authoring system's sizeable frame (4-pixel
    // borders and a 23-pixel title bar) gives this client area.
    resize(313, 456);
    SetBackground(this, platform::kColor3DDkShadow);
    setFont(platform::DesignFont(QStringLiteral("MS Sans Serif"), -11));

    const QFont labelFont = platform::DesignFont(QStringLiteral("Comic Sans MS"), -13, true);
    Bevel1 = new TBevel(this, TBevel::Raised, QRect(8, 8, 297, 441));
    Label1 = MakeLabel(this, QRect(16, 60, 70, 19), tr("Playlength:"), labelFont, kYellow);
    Label2 = MakeLabel(this, QRect(16, 92, 62, 19), tr("Language:"), labelFont, kYellow);
    Label3 = MakeLabel(this, QRect(16, 124, 94, 19), tr("Audio-Bitrate:"), labelFont, kYellow);
    Label4 = MakeLabel(this, QRect(16, 156, 58, 19), tr("Director:"), labelFont, kYellow);
    Label5 = MakeLabel(this, QRect(16, 186, 23, 19), tr("CD:"), labelFont, kYellow);
    Label6 = MakeLabel(this, QRect(16, 224, 34, 19), tr("Info:"), labelFont, kYellow);
    SpeedButton1 = new TFlatSpeedButton(this, QRect(16, 416, 281, 33), tr("Close"),
                                        platform::DesignFont(QStringLiteral("Comic Sans MS"), -16, true, true), kRed);
    platform::ConnectGuarded(SpeedButton1, &QAbstractButton::clicked, this, &TForm4::SpeedButton1Click);
    Bevel2 = new TBevel(this, TBevel::Lowered, QRect(24, 16, 265, 25));
    Label7 = MakeLabel(this, QRect(32, 19, 249, 17), tr("Movie title"),
                       platform::DesignFont(QStringLiteral("Comic Sans MS"), -15, true), kLime,
                       Qt::AlignHCenter | Qt::AlignTop);

    Edit1 = MakeEdit(this, QRect(112, 56, 185, 23));
    Edit2 = MakeEdit(this, QRect(112, 88, 185, 23));
    Edit3 = MakeEdit(this, QRect(112, 120, 185, 23));
    Edit4 = MakeEdit(this, QRect(112, 152, 185, 23));
    Edit5 = MakeEdit(this, QRect(112, 184, 185, 23));
}

QPlainTextEdit* TForm4::DescriptionBox() {
    if (RichEdit1) return RichEdit1;
    // Created last, so it lies above the other controls as designed.
    RichEdit1 = new QPlainTextEdit(this);
    RichEdit1->setGeometry(16, 256, 281, 161);
    RichEdit1->setFont(platform::DesignFont(QStringLiteral("MS Sans Serif"), -11));
    PaintBlackBox(RichEdit1);
    RichEdit1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Read-only but scrollable, so a long description can be read to its end.
    RichEdit1->setReadOnly(true);
    RichEdit1->setUndoRedoEnabled(false);
    RichEdit1->show();
    // The keyboard starts in the box, where it scrolls; Tab goes on to Close.
    RichEdit1->setFocus();
    return RichEdit1;
}

void TForm4::Fill(const TMovieDescriptor& d) {
    QPlainTextEdit* box = DescriptionBox();
    box->clear();
    Label7->setText(DisplayText(d.Title, ShownPart::Middle));
    Edit5->setText(DisplayText(d.DiscNumber, ShownPart::Start));
    Edit2->setText(DisplayText(d.Language, ShownPart::Start));
    Edit3->setText(DisplayText(d.AudioBitrate, ShownPart::Start));
    Edit4->setText(DisplayText(d.Director, ShownPart::Start));
    Edit1->setText(DisplayText(d.PlayLength, ShownPart::Start));

    const std::optional<DescriptionText> description = ReadMovieDescription(d, descriptionCapacity_);
    if (!description) return;
    // One fill of the whole text: appending line by line is far slower.
    box->setPlainText(description->text);
    box->verticalScrollBar()->setValue(0);
    if (description->error) std::rethrow_exception(description->error);
}

void TForm4::SpeedButton1Click() { close(); }

void TForm4::keyPressEvent(QKeyEvent* event) {
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        event->accept();
        platform::Guarded(this, [this] { SpeedButton1Click(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace rvt::launcher
