#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QMenu>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QToolButton;

namespace Ui {
class TMain;
}

namespace vxr {

// The commands of the main window, in the order of its tool bar and menu.
enum class MainCommand {
    CreateCard,
    Consume,
    Query,
    Member,
    TopUp,
    Redeem,
    Products,
    Statistics,
    Settings,
    ModiPwd,
    Locked,
    Publish,
    Upgrade,
    About,
    Exit,
};
inline constexpr int MainCommandCount = int(MainCommand::Exit) + 1;

// The window a signed-in operator works from: one button and one menu item per
// command, over the shop's backdrop. It fills the screen each time it is shown.
// A command shows its button and menu item once the program gives it a handler,
// so a command whose window is not part of the program is not on offer.
class TMain final : public QMainWindow
{
    Q_OBJECT
public:
    // The web pages of the publishing and upgrade commands.
    static const QUrl PublishSite;
    static const QUrl UpgradePage;

    explicit TMain(QWidget *parent = nullptr);
    ~TMain() override;

    // What the command does. Commands that close the work windows first do so
    // before the handler runs (closeWorkWindows below).
    void setCommand(MainCommand command, std::function<void()> handler);
    // Runs before each command that closes the work windows.
    void setCloseWorkWindows(std::function<void()> closeWorkWindows);
    // Runs when the window is closed (close box, system menu, 退出): ends the program.
    void setCloseHandler(std::function<void()> handler);
    // A command of the menu alone. The described commands fill the menu bar, so
    // ours go into one drop-down menu, 【工具】, before 【退出】.
    QAction *addMenuCommand(const QString &objectName, const QString &caption,
                            std::function<void()> handler);
    // A command of the stock's own drop-down menu, 【库存】, before 【工具】.
    QAction *addStockCommand(const QString &objectName, const QString &caption,
                             std::function<void()> handler);

    // Whether the command closes the work windows before it runs.
    static bool closesWorkWindows(MainCommand command);

    // A notice of the program's own (the day's backup) in the third panel of the
    // status bar; the greeting and the other panels stay. The detail is its tip.
    void showNotice(const QString &text, const QString &detail);
    // Which database the program uses, at the right end of the status bar.
    void showDatabase(const QString &text, const QString &detail);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void MainOnShow();
    void placeOnScreen();
    // What the window manager puts around the client area, as far as known.
    QMargins frameAround() const;
    void MainClose();

    void BtnCreateMemCardClick() { run(MainCommand::CreateCard); }
    void BtnConsumeClick() { run(MainCommand::Consume); }
    void BtnQueryClick() { run(MainCommand::Query); }
    void BtnAddMoneyClick() { run(MainCommand::Member); }
    void BtnAddClick() { run(MainCommand::TopUp); }
    void N1Click() { run(MainCommand::TopUp); }
    void BtnDuiFenClick() { run(MainCommand::Redeem); }
    void ProOnClick() { run(MainCommand::Products); }
    void BtnStatisticsClick() { run(MainCommand::Statistics); }
    void BtnSettingClick() { run(MainCommand::Settings); }
    void BtnModiPwdClick() { run(MainCommand::ModiPwd); }
    void BtnLockedClick() { run(MainCommand::Locked); }
    void AddInternetInfoClick() { run(MainCommand::Publish); }
    void UpdateSoftClick() { run(MainCommand::Upgrade); }
    void AboutUSInfo() { run(MainCommand::About); }
    void ExitOnClick();

    void run(MainCommand command);
    QToolButton *button(MainCommand command) const;
    QAction *menuItem(MainCommand command) const;

    std::unique_ptr<Ui::TMain> ui;
    std::array<std::function<void()>, MainCommandCount> m_handlers;
    std::function<void()> m_closeWorkWindows;
    std::function<void()> m_closeHandler;
    bool m_placeWhenActive = false;
    // The frame the window was last placed with, and how many times more it is
    // placed again when the window manager's frame turns out otherwise.
    QMargins m_placedFrame;
    int m_placingsLeft = 0;
    QMenu *m_tools = nullptr;
    QMenu *m_stock = nullptr;
    // The four panels of StatusBar1, left to right.
    std::array<QLabel *, 4> m_panels {};
    QLabel *m_database = nullptr;
};

} // namespace vxr
