// The platform's texts in the user's language: German where the locale asks
// for it, English (the source texts) where we have no translation.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "descriptor/InOutError.h"
#include "platform/Dialogs.h"
#include "platform/Pictures.h"
#include "platform/Translations.h"

using namespace rvt::platform;

namespace {

// Forwards to ErrorText, so each expectation compares what the platform would show for the
// exception.
QString Shown(const std::exception& e) { return ErrorText(e); }

// Holding the object returned by InstallTranslations keeps the German catalogue in force for the
// whole test; every lookup below goes through it.
TEST(Translations, GermanLocaleGivesTheGermanBoxesAndErrorTexts) {
    const auto german = InstallTranslations({QStringLiteral("platform")}, QLocale(QStringLiteral("de_DE")));
    // Stops here if the German catalogue did not load, since each later expectation would then
    // fail for that reason alone.
    ASSERT_TRUE(german->Loaded().contains(QStringLiteral("platform_de")));
    EXPECT_EQ(BoxCaption(BoxKind::Error), QStringLiteral("Fehler"));
    EXPECT_EQ(BoxCaption(BoxKind::Confirmation), QStringLiteral("Bestätigung"));
    // The extra parentheses keep the braced list's comma from splitting the macro's arguments.
    EXPECT_EQ(BoxButtons(BoxKind::Confirmation), (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
    EXPECT_EQ(BoxButtons(BoxKind::Error), QStringList{QStringLiteral("OK")});

    // Each row pairs an input/output error code with its German text; code 40 has no wording of
    // its own and comes out in the generic numbered form.
    const struct {
        int code;
        const char* text;
    } io[] = {{rvt::ioerr::FileNotFound, "Datei nicht gefunden"},
              {rvt::ioerr::PathNotFound, "Ungültiger Dateiname"},
              {rvt::ioerr::TooManyOpenFiles, "Zu viele geöffnete Dateien"},
              {rvt::ioerr::AccessDenied, "Dateizugriff verweigert"},
              {rvt::ioerr::InvalidNumericInput, "Ungültige numerische Eingabe"},
              {40, "E/A-Fehler 40"}};
    // Streaming the code names the failing row in the message.
    for (const auto& c : io) EXPECT_EQ(Shown(rvt::EInOutError(c.code)), QString::fromUtf8(c.text)) << c.code;
    // The source text is only marked for translation in the Pictures context; ErrorText translates
    // it and then fills %1, so "tif" lands inside the German sentence.
    EXPECT_EQ(
        Shown(EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Unknown picture file extension (.%1)"),
                              {QStringLiteral("tif")})),
        QStringLiteral("Unbekannte Bilddateierweiterung (.tif)"));
    // The English text stays what the error says of itself.
    EXPECT_STREQ(rvt::EInOutError(rvt::ioerr::InvalidNumericInput).what(), "Invalid numeric input");
}

// Each pass installs the catalogue for a locale that has none; the returned object dies at the end
// of the pass.
TEST(Translations, ALocaleWithoutATranslationKeepsEnglish) {
    for (const char* name : {"fr_FR", "en_US", "C"}) {
        const auto none = InstallTranslations({QStringLiteral("platform")}, QLocale(QString::fromLatin1(name)));
        EXPECT_TRUE(none->Loaded().isEmpty()) << name;
        EXPECT_EQ(BoxCaption(BoxKind::Confirmation), QStringLiteral("Confirm")) << name;
        EXPECT_EQ(BoxButtons(BoxKind::Confirmation), (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
        // Every input/output text is the one the error carries.
        for (int code : {2, 3, 4, 5, 32, 106, 112, 40}) {
            const rvt::EInOutError e(code);
            // With no catalogue, the shown text is the error's own what() read as Latin-1.
            EXPECT_EQ(Shown(e), QString::fromLatin1(e.what())) << code;
        }
    }
    // Gone with the object: English again.
    {
        // The braces end this object's life before the check below.
        const auto german = InstallTranslations({QStringLiteral("platform")}, QLocale(QStringLiteral("de_DE")));
        EXPECT_EQ(BoxCaption(BoxKind::Error), QStringLiteral("Fehler"));
    }
    EXPECT_EQ(BoxCaption(BoxKind::Error), QStringLiteral("Error"));
}

TEST(Translations, TheRealConfirmationBoxSpeaksGerman) {
    const auto german = InstallTranslations({QStringLiteral("platform")}, QLocale(QStringLiteral("de_DE")));
    QString caption;
    QStringList buttons;
    // ShowBox blocks in the box's own event loop, so the zero-delay timer fires only once that
    // loop runs and the box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        for (QAbstractButton* b : box->buttons()) buttons << b->text();
        // Clicking the German yes-button closes the box, and ShowBox then returns mrYes.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("&Ja")) b->click();
    });
    QtDialogs real;
    EXPECT_EQ(real.ShowBox(nullptr, BoxKind::Confirmation, QStringLiteral("?")), mrYes);
    EXPECT_EQ(caption, QStringLiteral("Bestätigung"));
    // Sorted so the comparison does not depend on the order in which the box lays out its buttons.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
}

}  // namespace
