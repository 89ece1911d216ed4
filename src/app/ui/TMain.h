#pragma once

#include <QMainWindow>
#include <QUrl>
#include <array>
#include <memory>

class QLabel;

namespace Ui {
class TMain;
}

namespace vxr {

class WindowRegistry;

// The window a signed-in operator works from: one button and one menu item per
// command, over the shop's backdrop. It fills the screen each time it is shown.
class TMain final : public QMainWindow
{
    Q_OBJECT
public:
    // The web pages of the publishing and upgrade commands.
    static const QUrl PublishSite;
    static const QUrl UpgradePage;

    explicit TMain(WindowRegistry &registry, QWidget *parent = nullptr);
    ~TMain() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void MainOnShow();
    void MainClose();

    void BtnConsumeClick();
    void BtnModiPwdClick();
    void BtnLockedClick();
    void AddInternetInfoClick();
    void UpdateSoftClick();
    void AboutUSInfo();
    void ExitOnClick();

    std::unique_ptr<Ui::TMain> ui;
    WindowRegistry &m_registry;
    // The four panels of StatusBar1, left to right.
    std::array<QLabel *, 4> m_panels {};
};

} // namespace vxr
