/*
 * Tests the error guard and the dialog layer behind it. Guarded and the connect helpers run a
 * handler, catch whatever escapes, and report it through the IDialogs installed in Platform(), so
 * most tests swap in FakeDialogs, which records each box and file dialog and answers from queues.
 * Helper functions decide the exception box's full stop, the captions and buttons per kind, and
 * the Qt filter strings. The QtDialogs tests then open real message boxes and file dialogs and
 * answer them from a zero-delay timer that fires inside the modal loop. SetApplicationTitle is
 * process-wide state, so each test that sets it clears it again afterwards.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include "TestSupport.h"
#include "descriptor/InOutError.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/Pictures.h"
#include "platform/Services.h"
#include "testsupport/Fakes.h"

using namespace rvt::platform;

namespace {

// The fixture puts the fake into the process-wide Platform() and restores the previous dialogs in
// TearDown, so later tests see what was there before. The fixed title makes exception box captions
// predictable.
struct FakeDialogsInstalled : ::testing::Test {
    FakeDialogs fake;
    IDialogs* previous = nullptr;
    void SetUp() override {
        previous = Platform().dialogs;
        Platform().dialogs = &fake;
        SetApplicationTitle(QStringLiteral("RVTLauncher"));
    }
    void TearDown() override {
        Platform().dialogs = previous;
        SetApplicationTitle(QString());
    }
};

// A full stop is added only when the last byte sorts above '.', so letters, digits and '/' gain
// one, while '.', '-', '!' and the empty string do not. For example, 'digit 7' ends in '7', which
// sorts above '.', so it becomes 'digit 7.'.
TEST(ExceptionBoxText, AppendsFullStopOnlyAfterBytesAboveFullStop) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Invalid numeric input", "Invalid numeric input."},
        {"Unknown picture file extension (.tif)", "Unknown picture file extension (.tif)"},
        {"Already ends.", "Already ends."},
        {"", ""},
        {"dash-", "dash-"},     // '-' sorts below '.'
        {"slash/", "slash/."},  // '/' sorts above '.'
        {"bang!", "bang!"},
        {"digit 7", "digit 7."},
        {"umlaut \xC3\xBC", "umlaut \xC3\xBC."},  // non-ASCII bytes sort above
    };
    for (const Case& c : cases) EXPECT_EQ(ExceptionBoxText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Each thrower covers one kind of escape: the in/out error, a picture error, a standard exception
// with an empty message, and a thrown int, which gets a fixed text. The counter proves the handler
// stops at the throw.
TEST_F(FakeDialogsInstalled, GuardShowsEscapingErrorsInTheExceptionBoxAndRunsOn) {
    struct Case {
        std::function<void()> thrower;
        QString text;
    } cases[] = {
        {[] { throw rvt::EInOutError(rvt::ioerr::InvalidNumericInput); }, "Invalid numeric input."},
        {[] { throw EInvalidGraphic("Unknown picture file extension (.tif)"); },
         "Unknown picture file extension (.tif)"},
        {[] { throw std::runtime_error(""); }, ""},
        {[] { throw 42; }, "Unknown exception."},
    };
    // Because child has owner as its parent, the guard must walk from the widget it is given up to
    // the window that owns it.
    QWidget owner;
    QWidget child(&owner);
    for (const Case& c : cases) {
        fake.boxes.clear();
        int stepsAfterThrow = 0;
        Guarded(&child, [&] {
            c.thrower();
            ++stepsAfterThrow;
        });
        EXPECT_EQ(stepsAfterThrow, 0);
        ASSERT_EQ(fake.boxes.size(), 1u) << c.text.toStdString();
        const FakeDialogs::Box& b = fake.boxes[0];
        EXPECT_EQ(b.kind, BoxKind::Exception);
        EXPECT_EQ(b.text, c.text);
        EXPECT_EQ(b.caption, QStringLiteral("RVTLauncher"));
        EXPECT_EQ(b.buttons, QStringList{"OK"});
        EXPECT_EQ(b.parent, &owner) << "boxes belong to the owner's window";
    }
}

TEST_F(FakeDialogsInstalled, GuardShowsNothingWhenTheHandlerSucceeds) {
    bool ran = false;
    // A null widget is accepted here, and a handler that returns normally must produce no box at
    // all.
    Guarded(nullptr, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(fake.boxes.empty());
}

// A handler connected through the guard, to a signal (whose arguments it
// ignores) or to a callback, reports its error in a box over its window.
TEST_F(FakeDialogsInstalled, ConnectedHandlersRunThroughTheGuard) {
    // Handler takes no arguments, while toggled carries a bool and the callback an int, so both
    // helpers must drop the extra argument.
    struct Window : QWidget {
        int runs = 0;
        void Handler() {
            ++runs;
            throw std::runtime_error("handler failed");
        }
    } window;
    QCheckBox box(&window);
    ConnectGuarded(&box, &QCheckBox::toggled, &window, &Window::Handler);
    box.toggle();
    const std::function<void(int)> callback = GuardedHandler(&window, &Window::Handler);
    callback(7);
    // The two routes run the same throwing member once each, giving two runs and two boxes. Each
    // box gets the added full stop and is parented to the window itself, since the window has no
    // parent.
    EXPECT_EQ(window.runs, 2);
    ASSERT_EQ(fake.boxes.size(), 2u);
    for (const FakeDialogs::Box& b : fake.boxes) {
        EXPECT_EQ(b.text, QStringLiteral("handler failed."));
        EXPECT_EQ(b.parent, &window);
    }
}

TEST_F(FakeDialogsInstalled, GuardSwallowsAFailingBox) {
    fake.onBox = [](const FakeDialogs::Box&) { throw std::runtime_error("box failed"); };
    EXPECT_NO_THROW(Guarded(nullptr, [] { throw std::runtime_error("first"); }));
    // One recorded box shows the fake stored it before onBox threw; the guard must keep the box's
    // own failure from escaping.
    EXPECT_EQ(fake.boxes.size(), 1u);
}

// Error and Confirmation boxes have fixed captions. Plain and Exception boxes use the application
// title, and with the title cleared they fall back to the Qt application name.
TEST(BoxTexts, CaptionsAndButtonsPerKind) {
    SetApplicationTitle(QStringLiteral("IniCreator"));
    struct Case {
        BoxKind kind;
        QString caption;
        QStringList buttons;
    } cases[] = {
        {BoxKind::Error, "Error", {"OK"}},
        {BoxKind::Confirmation, "Confirm", {"&Yes", "&No"}},
        {BoxKind::Plain, "IniCreator", {"OK"}},
        {BoxKind::Exception, "IniCreator", {"OK"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoxCaption(c.kind), c.caption);
        EXPECT_EQ(BoxButtons(c.kind), c.buttons);
    }
    SetApplicationTitle(QString());
    EXPECT_EQ(BoxCaption(BoxKind::Plain), QCoreApplication::applicationName());
}

// boxAnswers holds one answer, which the first box uses; later Confirmation boxes default to Yes
// and Error boxes to OK. File answers are taken in order across Open and Save calls, and an empty
// queue cancels. Every call is recorded, along with whether it was a save and the options passed.
TEST(FakeDialogsQueues, AnswersFrontFirstThenDefaultsAndRecordsEverything) {
    FakeDialogs fake;
    fake.boxAnswers = {mrNo};
    std::vector<BoxKind> seenInsideBox;
    fake.onBox = [&](const FakeDialogs::Box& b) { seenInsideBox.push_back(b.kind); };
    EXPECT_EQ(fake.ShowBox(nullptr, BoxKind::Confirmation, "q1"), mrNo);
    EXPECT_EQ(fake.ShowBox(nullptr, BoxKind::Confirmation, "q2"), mrYes);
    EXPECT_EQ(fake.ShowBox(nullptr, BoxKind::Error, "e"), mrOk);
    ASSERT_EQ(fake.boxes.size(), 3u);
    EXPECT_EQ(fake.boxes[1].text, "q2");
    EXPECT_EQ(fake.boxes[2].caption, "Error");
    EXPECT_EQ(seenInsideBox, (std::vector<BoxKind>{BoxKind::Confirmation, BoxKind::Confirmation, BoxKind::Error}));

    fake.fileAnswers = {QString("/a/rvt.ini"), std::nullopt};
    FileDialogOptions o;
    o.filter = "ini|*.ini";
    EXPECT_EQ(fake.OpenFileName(nullptr, o), std::optional<QString>("/a/rvt.ini"));
    EXPECT_EQ(fake.SaveFileName(nullptr, o), std::nullopt);
    EXPECT_EQ(fake.OpenFileName(nullptr, o), std::nullopt) << "an empty queue cancels";
    ASSERT_EQ(fake.fileDialogs.size(), 3u);
    EXPECT_FALSE(fake.fileDialogs[0].save);
    EXPECT_TRUE(fake.fileDialogs[1].save);
    EXPECT_EQ(fake.fileDialogs[1].options.filter, "ini|*.ini");
}

// Design filters are pipe-separated pairs of a label and its patterns. Semicolons between patterns
// become spaces, *.* becomes *, an empty string gives no filters, and a lone label gets *. For
// example, 'ini|*.ini|all|*.*' yields 'ini (*.ini)' and 'all (*)'.
TEST(QtNameFilters, DesignFiltersBecomeQtFilters) {
    struct Case {
        QString design;
        QStringList qt;
    } cases[] = {
        {"ini|*.ini|all|*.*", {"ini (*.ini)", "all (*)"}},
        {"avi|*.avi|mpeg|*.mpg", {"avi (*.avi)", "mpeg (*.mpg)"}},
        {"Images|*.gif;*.jpg;*.bmp;*.tif", {"Images (*.gif *.jpg *.bmp *.tif)"}},
        {"Executable files|*.exe", {"Executable files (*.exe)"}},
        {"", {}},
        {"odd", {"odd (*)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(QtNameFilters(c.design), c.qt) << c.design.toStdString();
}

// The real boxes, answered by a timer inside their modal loop.
QMessageBox* OpenMessageBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

// Each case opens a real box over a shown parent at the screen's corner and answers it by a click
// or a key. Escape on a confirmation must give No and Enter must give Yes, so No is the escape
// button and Yes the default.
TEST(QtDialogsBoxes, ShowTheDesignedBoxAndReportTheAnswer) {
    SetApplicationTitle(QStringLiteral("RVTLauncher"));
    enum Action { ClickFirst, ClickSecond, Escape, Enter };
    struct Case {
        BoxKind kind;
        Action action;
        BoxResult expected;
        QString caption;
        QMessageBox::Icon icon;
        QStringList buttons;
    } cases[] = {
        {BoxKind::Confirmation, ClickFirst, mrYes, "Confirm", QMessageBox::Question, {"&Yes", "&No"}},
        {BoxKind::Confirmation, ClickSecond, mrNo, "Confirm", QMessageBox::Question, {"&Yes", "&No"}},
        {BoxKind::Confirmation, Escape, mrNo, "Confirm", QMessageBox::Question, {"&Yes", "&No"}},
        {BoxKind::Confirmation, Enter, mrYes, "Confirm", QMessageBox::Question, {"&Yes", "&No"}},
        {BoxKind::Error, Enter, mrOk, "Error", QMessageBox::Critical, {"OK"}},
        {BoxKind::Plain, Escape, mrOk, "RVTLauncher", QMessageBox::NoIcon, {"OK"}},
        {BoxKind::Exception, ClickFirst, mrOk, "RVTLauncher", QMessageBox::Critical, {"OK"}},
    };
    QWidget parent;
    parent.setGeometry(0, 0, 100, 80);  // off the screen's middle
    parent.show();
    for (const Case& c : cases) {
        QString caption, text;
        QMessageBox::Icon icon{};
        QStringList buttons;
        QPoint centreOffset;
        // The timer fires once ShowBox's modal loop is running, so the lambda writes its findings
        // through references and the checks run after ShowBox returns. A failed ASSERT_NE leaves
        // only the lambda.
        QTimer::singleShot(0, [&] {
            QMessageBox* box = OpenMessageBox();
            ASSERT_NE(box, nullptr);
            // This is the offset of the box's centre from the centre of the available screen area;
            // two pixels or less counts as centred.
            centreOffset = box->geometry().center() - box->screen()->availableGeometry().center();
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
            auto button = [&](const QString& t) -> QAbstractButton* {
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == t) return b;
                return nullptr;
            };
            switch (c.action) {
            // ClickFirst and ClickSecond use the first and last expected texts, so on a one-button
            // box both click OK.
            case ClickFirst: button(c.buttons.first())->click(); break;
            case ClickSecond: button(c.buttons.last())->click(); break;
            case Escape: QTest::keyClick(box, Qt::Key_Escape); break;
            case Enter: QTest::keyClick(box, Qt::Key_Return); break;
            }
        });
        QtDialogs real;
        // The carriage return is passed through as given, and the box must show the text
        // unchanged.
        EXPECT_EQ(real.ShowBox(&parent, c.kind, "I think Kelpa is not installed!\rDo you want?"), c.expected);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(text, "I think Kelpa is not installed!\rDo you want?");
        EXPECT_EQ(icon, c.icon);
        if (c.kind != BoxKind::Exception) {
            EXPECT_LE(centreOffset.manhattanLength(), 2) << "centred on the screen";
        } else {
            EXPECT_GT(centreOffset.manhattanLength(), 2) << "placed over its window";
        }
        // Both lists are sorted, so only the set of button texts is compared, not the order.
        buttons.sort();
        QStringList want = c.buttons;
        want.sort();
        EXPECT_EQ(buttons, want);
    }
    SetApplicationTitle(QString());
}

// At start-up the exception box's window is not shown yet: the box then opens
// in the middle of the screen like the others. However short its text, a box
// leaves its caption room beside the window manager's icon and buttons.
TEST(QtDialogsBoxes, ExceptionBoxBeforeItsWindowIsShownAndNarrowBoxes) {
    // With a hidden parent, even the exception box must be centred. Every box must be at least
    // MinimumBoxWidth of its caption wide, and that minimum must exceed the caption's text width
    // by more than 100 pixels.
    SetApplicationTitle(QStringLiteral("RVTLauncher"));
    struct Case {
        BoxKind kind;
        bool parentShown;
        bool centred;
    } cases[] = {
        {BoxKind::Exception, false, true},
        {BoxKind::Exception, true, false},
        {BoxKind::Plain, false, true},
        {BoxKind::Error, true, true},
    };
    for (const Case& c : cases) {
        QWidget parent;
        parent.setGeometry(0, 0, 100, 80);  // off the screen's middle
        if (c.parentShown) parent.show();
        QPoint centreOffset;
        int width = 0;
        QString caption;
        QTimer::singleShot(0, [&] {
            QMessageBox* box = OpenMessageBox();
            ASSERT_NE(box, nullptr);
            centreOffset = box->geometry().center() - box->screen()->availableGeometry().center();
            width = box->width();
            caption = box->windowTitle();
            // Any button closes the box, because the answer is not checked here.
            box->buttons().first()->click();
        });
        QtDialogs().ShowBox(&parent, c.kind, "!");
        SCOPED_TRACE(static_cast<int>(c.kind));
        SCOPED_TRACE(c.parentShown);
        EXPECT_EQ(centreOffset.manhattanLength() <= 2, c.centred) << centreOffset.x() << "," << centreOffset.y();
        EXPECT_GE(width, MinimumBoxWidth(caption));
        EXPECT_GT(MinimumBoxWidth(caption), QFontMetrics(QApplication::font()).horizontalAdvance(caption) + 100);
    }
    SetApplicationTitle(QString());
}

// The timer deletes the parent while the confirmation box is modal over it. ShowBox must still
// return normally and report No.
TEST(QtDialogsBoxes, SurviveTheirParentBeingDeleted) {
    auto* parent = new QWidget;
    parent->show();
    QTimer::singleShot(0, [parent] { delete parent; });
    QtDialogs real;
    EXPECT_EQ(real.ShowBox(parent, BoxKind::Confirmation, "gone"), mrNo);
}

QFileDialog* OpenFileDialog() { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }

// Accepting the preset name rvt must append the default extension, giving rvt.ini in the initial
// folder. The single filter must be offered, and the non-native dialog option must be set.
TEST(QtDialogsFiles, SaveAddsTheDefaultExtensionAndOffersTheFilters) {
    rvt::test::TempDir dir;
    FileDialogOptions o;
    o.filter = "ini|*.ini";
    o.fileName = "rvt";
    o.defaultExt = ".ini";
    o.initialDir = QString::fromStdString(dir.path.string());
    QStringList filters;
    bool nativeOff = false;
    QTimer::singleShot(0, [&] {
        QFileDialog* d = OpenFileDialog();
        ASSERT_NE(d, nullptr);
        filters = d->nameFilters();
        nativeOff = d->testOption(QFileDialog::DontUseNativeDialog);
        static_cast<QDialog*>(d)->accept();
    });
    QtDialogs real;
    const auto chosen = real.SaveFileName(nullptr, o);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QString::fromStdString(dir / "rvt.ini"));
    EXPECT_EQ(filters, QStringList{"ini (*.ini)"});
    EXPECT_TRUE(nativeOff);
}

TEST(QtDialogsFiles, OpenPreselectsTheFilterAndAcceptsAMissingName) {
    rvt::test::TempDir dir;
    FileDialogOptions o;
    o.filter = "ini|*.ini|all|*.*";
    // filterIndex counts from one, so 2 preselects the second pair, 'all (*)'.
    o.filterIndex = 2;
    o.fileName = "notthere.ini";
    o.initialDir = QString::fromStdString(dir.path.string());
    QString selectedFilter;
    QTimer::singleShot(0, [&] {
        QFileDialog* d = OpenFileDialog();
        ASSERT_NE(d, nullptr);
        selectedFilter = d->selectedNameFilter();
        static_cast<QDialog*>(d)->accept();
    });
    QtDialogs real;
    const auto chosen = real.OpenFileName(nullptr, o);
    EXPECT_EQ(selectedFilter, "all (*)");
    ASSERT_TRUE(chosen.has_value());
    // An accepted name that does not exist still comes back as a full path in the initial folder.
    EXPECT_EQ(*chosen, QString::fromStdString(dir / "notthere.ini"));

    // The if covers a dialog that is not open; rejecting must make OpenFileName return nullopt.
    QTimer::singleShot(0, [&] {
        if (QFileDialog* d = OpenFileDialog()) d->reject();
    });
    EXPECT_EQ(real.OpenFileName(nullptr, o), std::nullopt);
}

}  // namespace
