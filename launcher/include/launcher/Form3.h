#pragma once
// The about window: a borderless picture with the credit lines and Close.
#include <QWidget>

class QLabel;

namespace rvt::launcher {

class TFlatSpeedButton;
class TImage;

inline constexpr const char* kContactAddress = "rvt@example.org";

class TForm3 : public QWidget {
    Q_OBJECT
public:
    TForm3();

    void SpeedButton2Click();

    TImage* Image1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    TFlatSpeedButton* SpeedButton2 = nullptr;

signals:
    // The window is closing, however that was asked for; it hides right after.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape closes as Close does.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

}  // namespace rvt::launcher
