// The editor under a German locale: the platform's texts (boxes, buttons,
// dialogs, error texts) in German, the editor's own texts exactly as designed.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include "EditorFixture.h"
#include "editor/Controls.h"

namespace rvt::editor::test {
namespace {

// Every text the three windows show: captions, labels, buttons, fields.
QStringList WindowTexts(EditorProgram& p) {
    QStringList texts;
    for (QWidget* form : {static_cast<QWidget*>(&p.form1), static_cast<QWidget*>(&p.form2),
                          static_cast<QWidget*>(&p.form3)}) {
        texts << form->windowTitle();
        for (const QWidget* w : form->findChildren<QWidget*>()) {
            if (const auto* b = qobject_cast<const QAbstractButton*>(w)) texts << b->text();
            if (const auto* l = qobject_cast<const QLabel*>(w)) texts << l->text();
            if (const auto* g = qobject_cast<const QGroupBox*>(w)) texts << g->title();
            if (const auto* e = qobject_cast<const QLineEdit*>(w)) texts << e->text();
        }
    }
    return texts;
}

TEST_F(EditorTest, GermanLocaleTranslatesThePlatformsTextsAndKeepsTheDesignedOnes) {
    const QStringList english = WindowTexts(*program);
    ASSERT_TRUE(english.contains(QStringLiteral("&Close this shit!")));

    const auto german = InstallEditorTranslations(QLocale(QStringLiteral("de_DE")));
    ASSERT_TRUE(german->Loaded().contains(QStringLiteral("platform_de"))) << german->Loaded().join(' ').toStdString();
    ASSERT_TRUE(german->Loaded().contains(QStringLiteral("editor_de")));
    // Qt's own dialogs (the file dialogs) follow the locale as well.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Speichern unter"));
    program = std::make_unique<EditorProgram>();
    EXPECT_EQ(WindowTexts(*program), english);

    // A designed message keeps its text; the box around it is the platform's.
    ShowText(f3().ComboBox1, QStringLiteral("3"));
    TypeInto(f3().ComboBox3->lineEdit(), QStringLiteral("2"));
    // The platform's conversion error.
    TypeInto(f3().ComboBox1->lineEdit(), QStringLiteral("x"));
    // The platform's input/output error.
    dialogs.fileAnswers.push_back(QString::fromStdString(dir / "missing.ini"));
    f1().BitBtn4->click();

    const struct {
        platform::BoxKind kind;
        const char* text;
    } expected[] = {
        {platform::BoxKind::Error, "I dont belive that you do that!"},
        {platform::BoxKind::Exception, "'x' ist keine gültige ganze Zahl."},
        {platform::BoxKind::Exception, "Datei nicht gefunden."},
    };
    ASSERT_EQ(dialogs.boxes.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(dialogs.boxes[i].kind, expected[i].kind) << i;
        EXPECT_EQ(dialogs.boxes[i].text.toStdString(), expected[i].text) << i;
        EXPECT_EQ(dialogs.boxes[i].buttons, QStringList{QStringLiteral("OK")}) << i;
    }
    // The error box's caption; the exception box's is the program's title.
    EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Fehler"));
}

TEST_F(EditorTest, ALocaleWithoutATranslationKeepsEnglish) {
    const auto french = InstallEditorTranslations(QLocale(QStringLiteral("fr_FR")));
    EXPECT_TRUE(french->Loaded().isEmpty());
    TypeInto(f3().ComboBox1->lineEdit(), QStringLiteral("x"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("'x' is not a valid integer value."));
}

}  // namespace
}  // namespace rvt::editor::test
