/*
 * Fixture for the region button tests: SetUp puts one ProbeBtn at (10, 10) on a large shown form
 * and waits until the form is exposed. Helpers build solid pictures, read the colour at the
 * button's centre, and deliver enter, leave, mouse and double-click events straight to the button
 * with sendEvent, skipping the window system's hit test. Record installs handlers that append each
 * event's name to log and its message to msgs, so tests can compare whole sequences. Looks gives
 * four pictures that differ both in colour and in size, so a grab shows which picture was drawn
 * and the button's size shows which picture sized it.
 */
#pragma once
// A shown form with one region button, and synthetic mouse messages for it.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Pictures.h"
#include "regionbutton/EzRgnBtn.h"

using namespace rvt::regionbutton;

// Counts the paints that reach the widget.
class ProbeBtn : public TEzRgnBtn {
public:
    using TEzRgnBtn::TEzRgnBtn;
    // Number of paint events that reached this widget.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* e) override {
        // Counted before the base class runs, so a paint event counts even when it draws nothing.
        ++paints;
        TEzRgnBtn::paintEvent(e);
    }
};

// Four pictures that tell apart by colour and by size.
struct Looks {
    // Opaque and pairwise distinct, so the centre pixel names the picture drawn.
    static constexpr QRgb idle = 0xffaa0000, up = 0xff0000aa, down = 0xffaaaa00, dsbld = 0xff555555;
    // All four sizes differ, so the button's size names the picture that set it.
    static QSize IdleSize() { return {40, 30}; }
    static QSize UpSize() { return {50, 35}; }
    static QSize DownSize() { return {45, 32}; }
    static QSize DsbldSize() { return {42, 31}; }
};

class ButtonTest : public ::testing::Test {
public:
    void SetUp() override {
        // Large enough for the far pointer moves some tests make across the form.
        form.resize(1500, 1500);
        // Owned by the form and deleted with it; the fixture keeps only a raw pointer.
        btn = new ProbeBtn(&form);
        btn->move(10, 10);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // A plain rectangle in one colour, with no key-coloured corner to cut.
    static TPicture Pic(QSize s, QRgb c) { return TPicture(testpics::Solid(s.width(), s.height(), c)); }
    void SetAllFour() {
        btn->SetPicIdle(Pic(Looks::IdleSize(), Looks::idle));
        btn->SetPicUp(Pic(Looks::UpSize(), Looks::up));
        btn->SetPicDown(Pic(Looks::DownSize(), Looks::down));
        btn->SetPicDsbld(Pic(Looks::DsbldSize(), Looks::dsbld));
    }
    // What the button shows at its centre when drawn.
    QRgb Shown() {
        // Renders the widget through its own paint path.
        const QImage img = btn->grab().toImage();
        // Alpha is forced to opaque so the result can be compared directly with the Looks
        // constants.
        return img.pixel(img.width() / 2, img.height() / 2) | 0xff000000u;
    }

    // Delivered synchronously, so the button's state can be checked on the very next line.
    void Send(QEvent& e) { QApplication::sendEvent(btn, &e); }
    void Enter() {
        // The window position is the local one shifted by the button's (10, 10) offset in the
        // form.
        QEnterEvent e(QPointF(2, 2), QPointF(12, 12), btn->mapToGlobal(QPointF(2, 2)));
        Send(e);
    }
    void Leave() {
        QEvent e(QEvent::Leave);
        Send(e);
    }
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods = {}) {
        QMouseEvent e(type, QPointF(p), btn->mapToGlobal(QPointF(p)), button, held, mods);
        Send(e);
    }
    // The default (5, 5) lies inside every rectangular picture the tests use.
    void Press(QPoint p = {5, 5}, Qt::KeyboardModifiers mods = {}) {
        Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
    }
    // No button changes during a move, but the left one stays held.
    void Move(QPoint p) { Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void Release(QPoint p = {5, 5}, Qt::KeyboardModifiers mods = {}) {
        // Held is empty because the left button is the one just released.
        Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
    }
    // What Qt delivers for the second press of a double click.
    void DoubleClickPress(QPoint p = {5, 5}) { Mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton); }

    // Records the four mouse events and the click, in order.
    void Record() {
        // Each handler records both the event's name and the message it received.
        btn->SetOnMouseEnter([this](const TWMMouse& m) {
            log.push_back("enter");
            msgs.push_back(m);
        });
        btn->SetOnMouseLeave([this](const TWMMouse& m) {
            log.push_back("leave");
            msgs.push_back(m);
        });
        btn->SetOnMouseDown([this](const TWMMouse& m) {
            log.push_back("down");
            msgs.push_back(m);
        });
        btn->SetOnMouseUp([this](const TWMMouse& m) {
            log.push_back("up");
            msgs.push_back(m);
        });
        btn->SetOnClick([this](QObject* sender) {
            // The click handler's sender must be the button itself.
            EXPECT_EQ(sender, btn);
            log.push_back("click");
        });
    }
    // How often the given event name appears in the log.
    int Count(const std::string& what) const { return static_cast<int>(std::count(log.begin(), log.end(), what)); }

    QWidget form;
    ProbeBtn* btn = nullptr;
    std::vector<std::string> log;
    std::vector<TWMMouse> msgs;
};
