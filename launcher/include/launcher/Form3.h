#pragma once
// The about window: a borderless picture with the credit lines and Close.
#include <QWidget>

class QLabel;

namespace rvt::launcher {

class TFlatSpeedButton;
class TImage;
class TLauncher;

inline constexpr const char* kContactAddress = "rvt@example.org";

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(TLauncher& launcher);

    void SpeedButton2Click();

    TImage* Image1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    TFlatSpeedButton* SpeedButton2 = nullptr;

protected:
    // However the window is closed, the main window is enabled again first.
    void closeEvent(QCloseEvent* event) override;

private:
    void EnableMainWindow();

    TLauncher& launcher_;
};

}  // namespace rvt::launcher
