// The movie information window and its description box.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <sys/stat.h>

#include "Support.h"
#include "launcher/Controls.h"
#include "launcher/Form1.h"
#include "launcher/Form4.h"
#include "regionbutton/EzRgnBtn.h"

using namespace rvt::launcher;
using namespace rvt::launcher::test;

namespace {

// SetUp installs the codec; each test writes its own descriptor. StartWithDescription passes 8000
// through as it stands and hands capacity on as the description box's capacity. A small capacity
// lets a test reach the too-long path with a few bytes.
class MovieInfo : public ::testing::Test {
protected:
    DiscFixture f;
    void SetUp() override { f.InstallCodec(); }

    std::unique_ptr<TLauncher> StartWithDescription(const std::string& bytes,
                                                    std::size_t capacity = kDescriptionCapacity) {
        f.WriteDescriptor(SixteenLines());
        f.Write("info.txt", bytes);
        return f.Start(8000, capacity);
    }
    // The box's plain text, so the expectations use '\n' between lines whatever line ends the file
    // had.
    static QString Text(TLauncher& l) { return l.Form4->RichEdit1->toPlainText(); }
};

// name labels the instance through CaseName(), bytes is the raw info.txt, and shown is the
// expected plain text of the box.
struct DescriptionCase {
    const char* name;
    std::string bytes;
    QString shown;
};

class DescriptionLines : public ::testing::TestWithParam<DescriptionCase> {};

// Each case builds its own DiscFixture, because a parameterised suite does not use the MovieInfo
// fixture.
TEST_P(DescriptionLines, AppendedInFileOrder) {
    const DescriptionCase& c = GetParam();
    DiscFixture f;
    f.InstallCodec();
    f.WriteDescriptor(SixteenLines());
    f.Write("info.txt", c.bytes);
    auto launcher = f.Start();
    launcher->Form1->EzRgnBtn2Click();
    EXPECT_EQ(launcher->Form4->RichEdit1->toPlainText(), c.shown) << c.name;
    EXPECT_TRUE(f.fake.dialogs.boxes.empty());
    EXPECT_TRUE(launcher->Form4->isVisible());
}

// A final line end adds no empty line ("a\r\nb\r\n" shows "a\nb"), while "a\r\n\r\n" keeps one
// empty line. A lone CR ends a line, so "a\r\rb" has an empty line between. Byte 0x1A ends the
// text, dropping "c" and "d". NUL bytes vanish, so "wo\0rd" shows "word". RTF and HTML are shown
// as source text. In the last case the single 0xE9 bytes of the first line and the 0xC3 0xA9 pairs
// of the second are both expected to show as é.
INSTANTIATE_TEST_SUITE_P(
    Launcher, DescriptionLines,
    ::testing::Values(DescriptionCase{"LastLineEnded", "a\r\nb\r\n", QStringLiteral("a\nb")},
                      DescriptionCase{"LastLineNotEnded", "a\r\nb", QStringLiteral("a\nb")},
                      DescriptionCase{"EndsWithAnEmptyLine", "a\r\n\r\n", QStringLiteral("a\n")},
                      DescriptionCase{"EmptyFileIsOneEmptyLine", "", QString()},
                      DescriptionCase{"CarriageReturnAlone", "a\r\rb", QStringLiteral("a\n\nb")},
                      DescriptionCase{"LineFeedsStayInTheirLine", "one\ntwo\nthree", QStringLiteral("one\ntwo\nthree")},
                      DescriptionCase{"EndOfTextByte",
                                      "a\r\nb\x1A"
                                      "c\r\nd",
                                      QStringLiteral("a\nb")},
                      DescriptionCase{"NulBytesAreDropped", std::string("wo\0rd\r\n\0\0x", 11),
                                      QStringLiteral("word\nx")},
                      DescriptionCase{"RtfShowsItsSource", "{\\rtf1\\ansi {\\b bold}}\r\n",
                                      QStringLiteral("{\\rtf1\\ansi {\\b bold}}")},
                      DescriptionCase{"MarkupIsNotInterpreted", "<b>x</b> &amp;", QStringLiteral("<b>x</b> &amp;")},
                      DescriptionCase{"Windows1252Line", "\xE9t\xE9\r\n\xC3\xA9t\xC3\xA9",
                                      QStringLiteral("\u00E9t\u00E9\n\u00E9t\u00E9")}),
    CaseName());

// Hostile descriptions: each shows in the window or ends in the designed box.
struct HostileDescription {
    const char* name;
    std::function<void(DiscFixture&)> make;  // writes info.txt
    QString box;                             // the exception box; empty: none
    // Optional further check on the shown text. It defaults to empty, so cases without one skip
    // it.
    std::function<void(const QString& shown)> check = {};
};

class HostileDescriptions : public ::testing::TestWithParam<HostileDescription> {};

// Clicks through the button's Click(), and expects either exactly the given box or none. The
// window is visible precisely when no box appeared.
TEST_P(HostileDescriptions, ShowOrEndInTheBox) {
    const HostileDescription& c = GetParam();
    DiscFixture f;
    f.InstallCodec();
    f.WriteDescriptor(SixteenLines());
    c.make(f);
    auto launcher = f.Start();
    launcher->Form1->EzRgnBtn2->Click();
    TForm4& form = *launcher->Form4;
    EXPECT_EQ(f.fake.BoxTexts(), c.box.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.box});
    EXPECT_EQ(form.isVisible(), c.box.isEmpty());
    // The box holds small blocks only: a block is laid out whole when in view.
    for (QTextBlock b = form.RichEdit1->document()->begin(); b.isValid(); b = b.next())
        ASSERT_LE(b.length() - 1, kDescriptionBlockChars) << "block " << b.blockNumber();
    if (c.check) c.check(form.RichEdit1->toPlainText());
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, HostileDescriptions,
    ::testing::Values(
        HostileDescription{"OneLongWord", [](DiscFixture& f) { f.Write("info.txt", std::string(1 << 20, 'w')); },
                           QString(),
                           [](const QString& shown) {
                               // 1 MiB of 'w' with no line end. With the inserted breaks removed,
                               // the text equals the input, so splitting it into blocks loses no
                               // character.
                               EXPECT_EQ(QString(shown).remove(QLatin1Char('\n')), QString(1 << 20, QLatin1Char('w')));
                           }},
        HostileDescription{"LongParagraphBreaksAfterABlank",
                           [](DiscFixture& f) {
                               // Whole "keeper lamp " units until the text reaches at least 20000
                               // bytes, with no line end. Every piece but the last must end in a
                               // space, so breaks fall after a blank and never inside a word.
                               std::string text;
                               while (text.size() < 20000) text += "keeper lamp ";
                               f.Write("info.txt", text);
                           },
                           QString(),
                           [](const QString& shown) {
                               for (const QString& piece : shown.split(QLatin1Char('\n')))
                                   EXPECT_TRUE(piece.endsWith(QLatin1Char(' ')) || piece == shown.split('\n').last());
                           }},
        HostileDescription{"ManyShortLines",
                           [](DiscFixture& f) {
                               std::string text;
                               // 100000 CRs end 100000 empty lines. As the final line end adds no
                               // line, the box holds 100000 empty blocks joined by 99999 '\n'.
                               for (int i = 0; i < 100000; ++i) text += "\r";
                               f.Write("info.txt", text);
                           },
                           QString(),
                           [](const QString& shown) { EXPECT_EQ(shown, QString(99999, QLatin1Char('\n'))); }},
        HostileDescription{"NulBytesPastTheCapacityWithoutALineEnd",
                           [](DiscFixture& f) {
                               f.Write("info.txt", "");
                               // Resizing an empty file to 1 GiB fills it with NUL bytes and no
                               // line end. Although NULs are dropped, the expected outcome is the
                               // too-long box, whose message names the capacity.
                               fs::resize_file(f.disc / "info.txt", std::uintmax_t{1} << 30);
                           },
                           QStringLiteral("The movie description is too long to show: the box takes at most 16 MiB "
                                          "of text.")},
        HostileDescription{"DescriptionIsAFifo",
                           [](DiscFixture& f) { ASSERT_EQ(::mkfifo((f.disc / "info.txt").c_str(), 0644), 0); },
                           QString(), [](const QString& shown) { EXPECT_TRUE(shown.isEmpty()); }}),
    CaseName());

TEST_F(MovieInfo, FieldsShownAsStored) {
    auto lines = SixteenLines();
    lines[0] = "A & B <i>";
    lines[14] = "10 of 12";
    f.WriteDescriptor(lines);
    auto launcher = f.Start();
    launcher->Form1->EzRgnBtn2Click();
    TForm4& form = *launcher->Form4;
    EXPECT_EQ(form.Label7->text(), QStringLiteral("A & B <i>"));
    EXPECT_EQ(form.Label7->textFormat(), Qt::PlainText);
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("1:30:00"));
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("English"));
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("128 kbit/s"));
    EXPECT_EQ(form.Edit4->text(), QStringLiteral("Someone"));
    EXPECT_EQ(form.Edit5->text(), QStringLiteral("10 of 12"));
    EXPECT_TRUE(form.RichEdit1->toPlainText().isEmpty());  // info.txt does not exist
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(f.fake.dialogs.boxes.empty());
}

TEST_F(MovieInfo, EnormousFieldsShowWhatTheirBoxCanHold) {
    auto lines = SixteenLines();
    // 500000 bytes on each side of the 'M' run, so a window of kShownTextBytes centred on the
    // field covers exactly the 'M's. The director field keeps its first kShownTextBytes, the 'D's.
    lines[0] = std::string(500'000, 'a') + std::string(kShownTextBytes, 'M') + std::string(500'000, 'b');
    lines[13] = std::string(kShownTextBytes, 'D') + std::string(1'000'000, 'x');
    f.WriteDescriptor(lines);
    auto launcher = f.Start();
    launcher->Form1->EzRgnBtn2Click();
    TForm4& form = *launcher->Form4;
    EXPECT_EQ(form.Label7->text(), QString(kShownTextBytes, QLatin1Char('M')));         // centred: the middle
    EXPECT_EQ(form.Edit4->text(), QString(kShownTextBytes, QLatin1Char('D')));          // from the left: the start
    // Only what is shown is cut; the stored director string keeps all kShownTextBytes + 1000000
    // bytes.
    EXPECT_EQ(launcher->MovieDescriptor.Director.size(), kShownTextBytes + 1'000'000);  // the record holds it all
}

TEST_F(MovieInfo, WithoutDescriptorEverythingIsEmpty) {
    // No descriptor written: Movie info is still enabled and opens with every field empty.
    auto launcher = f.Start();
    ASSERT_TRUE(launcher->Form1->EzRgnBtn2->Enabled());
    launcher->Form1->EzRgnBtn2->Click();
    TForm4& form = *launcher->Form4;
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Label7->text(), QString());
    for (TEditBox* e : {form.Edit1, form.Edit2, form.Edit3, form.Edit4, form.Edit5}) EXPECT_TRUE(e->text().isEmpty());
    EXPECT_TRUE(form.RichEdit1->toPlainText().isEmpty());
}

TEST_F(MovieInfo, DescriptionThatIsAFolderOrMissingShowsNoMessage) {
    for (const char* name : {"info.txt", "", "missing.txt"}) {
        DiscFixture g;
        g.InstallCodec();
        auto lines = SixteenLines();
        lines[15] = name;
        g.WriteDescriptor(lines);
        fs::create_directory(g.disc.path / "info.txt");
        auto launcher = g.Start();
        launcher->Form1->EzRgnBtn2Click();
        EXPECT_TRUE(launcher->Form4->isVisible()) << name;
        EXPECT_TRUE(launcher->Form4->RichEdit1->toPlainText().isEmpty()) << name;
        EXPECT_TRUE(g.fake.dialogs.boxes.empty()) << name;
    }
}

TEST_F(MovieInfo, ClickingTwiceShowsTheDescriptionOnceAndRereadsIt) {
    auto launcher = StartWithDescription("first\r\n");
    launcher->Form1->EzRgnBtn2Click();
    launcher->Form1->EzRgnBtn2Click();
    // A second click replaces the text rather than appending it again, and the next click rereads
    // the changed file.
    EXPECT_EQ(Text(*launcher), QStringLiteral("first"));
    f.Write("info.txt", "second\r\n");
    launcher->Form1->EzRgnBtn2Click();
    EXPECT_EQ(Text(*launcher), QStringLiteral("second"));
}

TEST_F(MovieInfo, LongDescriptionCanBeScrolledButNotChanged) {
    std::string bytes;
    for (int i = 1; i <= 200; ++i) bytes += "Line " + std::to_string(i) + " of a long description\r\n";
    auto launcher = StartWithDescription(bytes);
    launcher->Form1->ShowMain();
    launcher->Form1->EzRgnBtn2Click();
    TForm4& form = *launcher->Form4;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QPlainTextEdit* box = form.RichEdit1;
    QScrollBar* bar = box->verticalScrollBar();
    // The fill leaves the first lines in view; the rest can be scrolled to.
    EXPECT_EQ(bar->value(), 0);
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(box->isReadOnly());
    // At most 60 PageDowns; the loop stops as soon as the bar reaches its maximum.
    for (int i = 0; i < 60 && bar->value() < bar->maximum(); ++i) QTest::keyClick(box, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->maximum());
    bar->setValue(0);
    // An angle delta of (0, -120) is one wheel notch toward the user, which scrolls the view down.
    QWheelEvent wheel(QPointF(20, 20), box->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box->viewport(), &wheel);
    EXPECT_GT(bar->value(), 0);

    // Typing, Backspace and Delete must leave the read-only text exactly as it was.
    const QString before = box->toPlainText();
    box->setFocus();
    QTest::keyClicks(box, "typed");
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(box->toPlainText(), before);
    launcher->Form1->close();
}

TEST_F(MovieInfo, DescriptionPastTheBoxCapacityGoesTheErrorPath) {
    // Capacity 12: "abcde" (5) + break + "fghij" (5) fit, the third line does not.
    auto launcher = StartWithDescription("abcde\r\nfghij\r\nklmno\r\n", 12);
    // "abcde", a break and "fghij" take 11 of the 12 bytes; another break and "klmno" would make
    // 17.
    launcher->Form1->EzRgnBtn2->Click();
    TForm4& form = *launcher->Form4;
    ASSERT_EQ(f.fake.dialogs.boxes.size(), 1u);
    EXPECT_EQ(f.fake.dialogs.boxes[0].kind, rvt::platform::BoxKind::Exception);
    EXPECT_EQ(f.fake.dialogs.boxes[0].text,
              QStringLiteral("The movie description is too long to show: the box takes at most 12 bytes of text."));
    // The fields and the lines before the failure stay; the window is not shown.
    EXPECT_EQ(form.RichEdit1->toPlainText(), QStringLiteral("abcde\nfghij"));
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("1:30:00"));
    EXPECT_FALSE(form.isVisible());

    // A window already open stays open.
    f.Write("info.txt", "ok\r\n");
    launcher->Form1->EzRgnBtn2Click();
    ASSERT_TRUE(form.isVisible());
    // 40 bytes with no break already exceed 12. The open window stays, but its box ends empty, so
    // the fill clears the old text before it fails.
    f.Write("info.txt", std::string(40, 'x'));
    launcher->Form1->EzRgnBtn2->Click();
    EXPECT_EQ(f.fake.dialogs.boxes.size(), 2u);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.RichEdit1->toPlainText().isEmpty());
}

TEST_F(MovieInfo, DefaultCapacityHoldsSeveralMebibytes) {
    // Each line is 1023 'x' plus CRLF, 1025 bytes in all. 9216 of them make a file just over 9
    // MiB, and the shown text has 9216 lines.
    EXPECT_GE(kDescriptionCapacity, std::size_t{8} << 20);
    // A 9 MiB description of ordinary lines is taken whole.
    std::string line(1023, 'x');
    std::string bytes;
    for (int i = 0; i < 9 * 1024; ++i) bytes += line + "\r\n";
    auto launcher = StartWithDescription(bytes);
    launcher->Form1->EzRgnBtn2Click();
    EXPECT_TRUE(f.fake.dialogs.boxes.empty());
    EXPECT_EQ(launcher->Form4->RichEdit1->toPlainText().count(QLatin1Char('\n')) + 1, 9 * 1024);
}

TEST_F(MovieInfo, StaysInPlaceWhenVisibleAndMainWindowStaysUsable) {
    auto launcher = StartWithDescription("text\r\n");
    launcher->Form1->ShowMain();
    launcher->Form1->EzRgnBtn2Click();
    TForm4& form = *launcher->Form4;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Unlike About, this window leaves the main window enabled.
    EXPECT_TRUE(launcher->Form1->isEnabled());
    form.move(form.pos() + QPoint(40, 20));
    form.resize(400, 500);  // resizing moves no control
    const QPoint moved = form.pos();
    launcher->Form1->EzRgnBtn2Click();
    // Clicking Movie info again does not re-centre or resize an open window.
    EXPECT_EQ(form.pos(), moved);
    EXPECT_EQ(form.size(), QSize(400, 500));
    // The description box keeps its designed rectangle at a larger window size.
    EXPECT_EQ(form.RichEdit1->geometry(), QRect(16, 256, 281, 161));

    form.SpeedButton1->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.RichEdit1->toPlainText(), QStringLiteral("text"));  // kept until the next fill
    // Exit works with the window open.
    launcher->Form1->EzRgnBtn2Click();
    launcher->Form1->EzRgnBtn5->Click();
    EXPECT_TRUE(launcher->Form1->Closed());
}

TEST_F(MovieInfo, FirstShowingIsCentredOnTheMainWindow) {
    auto launcher = StartWithDescription("x");
    launcher->Form1->ShowMain();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(launcher->Form1));
    launcher->Form1->EzRgnBtn2Click();
    TForm4& form = *launcher->Form4;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QRect main = launcher->Form1->frameGeometry();
    const QRect info = form.frameGeometry();
    // Placed before its first showing, when its own frame is not known yet.
    const int frameWidth = info.width() - form.width();
    const int frameHeight = info.height() - form.height();
    // One pixel of slack for halving, plus the frame size, since placement could not allow for a
    // frame not yet known.
    EXPECT_LE(std::abs(info.center().x() - main.center().x()), 1 + frameWidth);
    EXPECT_LE(std::abs(info.center().y() - main.center().y()), 1 + frameHeight);
    launcher->Form1->close();
}

TEST_F(MovieInfo, DescriptionBoxIsBuiltAfterTheMainWindowsFirstPaint) {
    auto launcher = StartWithDescription("text\r\n");
    TForm4& form = *launcher->Form4;
    // The box is created after the main window's first paint. QTRY_VERIFY runs the event loop
    // until it exists, and the later fill must reuse that same widget.
    EXPECT_EQ(form.RichEdit1, nullptr);  // not on the way to the first paint
    launcher->Form1->ShowMain();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(launcher->Form1));
    QTRY_VERIFY(form.RichEdit1 != nullptr);
    QPlainTextEdit* box = form.RichEdit1;
    launcher->Form1->EzRgnBtn2Click();
    EXPECT_EQ(form.RichEdit1, box);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("text"));
    launcher->Form1->close();
}

TEST_F(MovieInfo, InfoDisabledNeverOpensTheWindow) {
    auto lines = SixteenLines();
    lines[9] = "1";
    f.WriteDescriptor(lines);
    auto launcher = f.Start();
    launcher->Form1->EzRgnBtn2->Click();
    EXPECT_FALSE(launcher->Form4->isVisible());
}

TEST_F(MovieInfo, WindowAsDesigned) {
    auto launcher = f.Start();
    TForm4& form = *launcher->Form4;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Movie-info"));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0x40, 0x40, 0x40));
    EXPECT_NE(form.minimumSize(), form.maximumSize());  // sizeable
    const std::vector<std::tuple<QLabel*, QRect, QString>> labels = {
        {form.Label1, {16, 60, 70, 19}, QStringLiteral("Playlength:")},
        {form.Label2, {16, 92, 62, 19}, QStringLiteral("Language:")},
        {form.Label3, {16, 124, 94, 19}, QStringLiteral("Audio-Bitrate:")},
        {form.Label4, {16, 156, 58, 19}, QStringLiteral("Director:")},
        {form.Label5, {16, 186, 23, 19}, QStringLiteral("CD:")},
        {form.Label6, {16, 224, 34, 19}, QStringLiteral("Info:")}};
    for (const auto& [label, bounds, text] : labels) {
        EXPECT_EQ(label->geometry(), bounds);
        EXPECT_EQ(label->text(), text);
        EXPECT_EQ(label->font().pixelSize(), 13);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0x00));
    }
    const std::vector<std::pair<TEditBox*, int>> edits = {
        {form.Edit1, 56}, {form.Edit2, 88}, {form.Edit3, 120}, {form.Edit4, 152}, {form.Edit5, 184}};
    for (const auto& [edit, top] : edits) {
        EXPECT_EQ(edit->geometry(), QRect(112, top, 185, 23));
        // The edits are disabled, yet their Disabled-group palette keeps them black with lime
        // text.
        EXPECT_FALSE(edit->isEnabled());
        // Disabled, yet black and lime, not greyed.
        EXPECT_EQ(edit->palette().color(QPalette::Disabled, QPalette::Base), QColor(0, 0, 0));
        EXPECT_EQ(edit->palette().color(QPalette::Disabled, QPalette::Text), QColor(0, 0xFF, 0));
    }
    QPlainTextEdit* box = form.DescriptionBox();
    EXPECT_EQ(box, form.RichEdit1);
    EXPECT_EQ(box->geometry(), QRect(16, 256, 281, 161));
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(box->palette().color(QPalette::Text), QColor(0, 0xFF, 0));
    EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // Above every other control, as the last one created.
    EXPECT_EQ(form.children().last(), box);
    EXPECT_EQ(form.Label7->geometry(), QRect(32, 19, 249, 17));
    EXPECT_EQ(form.Label7->palette().color(QPalette::WindowText), QColor(0, 0xFF, 0));
    EXPECT_EQ(form.SpeedButton1->geometry(), QRect(16, 416, 281, 33));
    EXPECT_EQ(form.SpeedButton1->text(), QStringLiteral("Close"));
    EXPECT_EQ(form.SpeedButton1->TextColor(), QColor(0xFF, 0, 0));
    EXPECT_TRUE(form.SpeedButton1->font().italic());
}

// The description exists but cannot be read; runs unprivileged (root reads anything).
TEST(MovieInfoPermission, UnreadableDescriptionKeepsTheFieldsAndDoesNotShow) {
    // A file with mode 0 is still readable by root, so the check is meaningful only for another
    // user.
    if (::geteuid() == 0) GTEST_SKIP() << "root can read any file";
    DiscFixture f;
    f.InstallCodec();
    f.WriteDescriptor(SixteenLines());
    f.Write("info.txt", "secret\r\n");
    ::chmod((f.disc / "info.txt").c_str(), 0);
    auto launcher = f.Start();
    launcher->Form1->EzRgnBtn2->Click();
    EXPECT_EQ(f.fake.BoxTexts(), std::vector<QString>{QStringLiteral("File access denied.")});
    // The fields are already filled when the read fails. The description error only produces the
    // box and keeps the window hidden.
    EXPECT_EQ(launcher->Form4->Edit4->text(), QStringLiteral("Someone"));
    EXPECT_FALSE(launcher->Form4->isVisible());
}

}  // namespace
