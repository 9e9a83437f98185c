// The launcher in German, chosen by the locale; English where there is no
// translation; the disc's own texts never translated.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QPushButton>

#include "Support.h"
#include "launcher/Controls.h"
#include "launcher/Form1.h"
#include "launcher/Form2.h"
#include "launcher/Form3.h"
#include "launcher/Form4.h"
#include "platform/Translations.h"
#include "regionbutton/EzRgnBtn.h"

using namespace rvt::launcher;
using namespace rvt::launcher::test;
using rvt::platform::BoxKind;

namespace {

// Installs the "platform" and "launcher" catalogues for the given locale. Each test keeps the
// returned object in a local for the whole test.
std::unique_ptr<rvt::platform::TTranslations> Speak(const char* locale) {
    return rvt::platform::InstallTranslations({QStringLiteral("platform"), QStringLiteral("launcher")},
                                              QLocale(QString::fromLatin1(locale)));
}

TEST(German, MissingDescriptorAndCodecAskInGerman) {
    const auto german = Speak("de_DE");
    // Loaded() names the catalogues that were found; requiring both German ones keeps a missing
    // file from passing as a wrong text.
    ASSERT_TRUE(german->Loaded().contains(QStringLiteral("launcher_de")));
    ASSERT_TRUE(german->Loaded().contains(QStringLiteral("platform_de")));
    DiscFixture f;
    // The fake dialogs answer boxes in the order they appear: OK to the missing-descriptor error,
    // then No to the codec question.
    f.fake.dialogs.boxAnswers = {rvt::platform::mrOk, rvt::platform::mrNo};
    auto launcher = f.Start();
    const auto& boxes = f.fake.dialogs.boxes;
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Fehler"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("RvT.INI nicht gefunden!"));
    EXPECT_EQ(boxes[0].buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(boxes[1].kind, BoxKind::Confirmation);
    EXPECT_EQ(boxes[1].caption, QStringLiteral("Bestätigung"));
    EXPECT_EQ(boxes[1].buttons, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
    EXPECT_EQ(boxes[1].text,
              QStringLiteral("Kelpa ist anscheinend nicht installiert!\rMöchten Sie den Kelpa-Codec installieren?"));
    // Declining the codec question must leave the shell with nothing opened.
    EXPECT_TRUE(f.fake.shell.opened.empty());
}

TEST(German, ANumberLineThatIsNoIntegerIsReportedInGerman) {
    // An encoding suffix on the locale must still select the German catalogues.
    const auto german = Speak("de_DE.UTF-8");
    DiscFixture f;
    f.InstallCodec();
    f.WriteDescriptor([] {
        auto lines = SixteenLines();
        // A decimal point makes the line fail to parse as an integer, which raises the exception
        // box checked below.
        lines[7] = "3.0";  // the player kind
        return lines;
    }());
    auto launcher = f.Start();
    ASSERT_EQ(f.fake.dialogs.boxes.size(), 1u);
    EXPECT_EQ(f.fake.dialogs.boxes[0].kind, BoxKind::Exception);
    // The exception box's caption is the application name, which is not translated.
    EXPECT_EQ(f.fake.dialogs.boxes[0].caption, QStringLiteral("RVTLauncher"));
    EXPECT_EQ(f.fake.dialogs.boxes[0].text, QStringLiteral("Ungültige numerische Eingabe."));
    // The title stays the placeholder, in German.
    EXPECT_EQ(launcher->Form1->Label1->text(), QStringLiteral("Filmtitel"));
}

TEST(German, WindowsSpeakGermanButTheDiscsTextsStayAsWritten) {
    const auto german = Speak("de_DE");
    DiscFixture f;
    f.InstallCodec();
    auto lines = SixteenLines();
    lines[0] = "Play";    // a title that is also one of our texts
    lines[11] = "Close";  // and a language
    f.WriteDescriptor(lines);
    auto launcher = f.Start();
    TForm1& main = *launcher->Form1;
    // Window titles and accessible names come from the catalogues. Lines from the disc are shown
    // verbatim, even when they match English source texts such as "Play" or "Close".
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Kelpa-Startsystem V1.1"));
    EXPECT_EQ(main.Label1->text(), QStringLiteral("Play"));
    // The accessibility interface must also report the title exactly as the disc wrote it.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(main.Label1)->text(QAccessible::Name), QStringLiteral("Play"));
    EXPECT_EQ(main.EzRgnBtn6->accessibleName(), QStringLiteral("Abspielen"));
    EXPECT_EQ(main.EzRgnBtn5->accessibleName(), QStringLiteral("Beenden"));
    EXPECT_EQ(main.Image1->accessibleName(), QStringLiteral("Vorschaubild"));

    EXPECT_EQ(launcher->Form2->windowTitle(), QStringLiteral("Cover"));
    EXPECT_EQ(launcher->Form2->BitBtn1->text(), QStringLiteral("Vorderseite"));
    EXPECT_EQ(launcher->Form2->BitBtn3->text(), QStringLiteral("&Schließen"));
    EXPECT_EQ(launcher->Form3->SpeedButton2->text(), QStringLiteral("Schließen"));

    main.EzRgnBtn2Click();
    TForm4& info = *launcher->Form4;
    EXPECT_EQ(info.windowTitle(), QStringLiteral("Film-Info"));
    EXPECT_EQ(info.Label1->text(), QStringLiteral("Spieldauer:"));
    EXPECT_EQ(info.Label7->text(), QStringLiteral("Play"));
    EXPECT_EQ(info.Edit2->text(), QStringLiteral("Close"));
    info.close();
}

TEST(German, ALocaleWithoutATranslationShowsEnglish) {
    // No catalogue exists for fr_FR, so nothing is loaded and every text falls back to its English
    // source string.
    const auto french = Speak("fr_FR");
    EXPECT_TRUE(french->Loaded().isEmpty());
    DiscFixture f;
    f.fake.dialogs.boxAnswers = {rvt::platform::mrOk, rvt::platform::mrNo};
    auto launcher = f.Start();
    ASSERT_EQ(f.fake.dialogs.boxes.size(), 2u);
    EXPECT_EQ(f.fake.dialogs.boxes[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(f.fake.dialogs.boxes[0].text, QStringLiteral("RvT.INI not found!"));
    EXPECT_EQ(f.fake.dialogs.boxes[1].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(f.fake.dialogs.boxes[1].buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
    EXPECT_EQ(launcher->Form1->windowTitle(), QStringLiteral("Kelpa launching system V1.1"));
    EXPECT_EQ(launcher->Form1->EzRgnBtn6->accessibleName(), QStringLiteral("Play"));
}

}  // namespace
