#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

namespace vxr {

struct AppContext;
class Tzephlon;
class TMain;
class TLoginForm;
class TSale3Form;
class TPayType_Frm;

// The three consumption windows; the sales mode picks one.
enum class ConsumptionWindow {
    CodeScanning, // consumption in the shop's own catalogue
    RetailBill, // till of the stock system
    ManualEntry, // every item typed in
};

// Sales mode "1" scans codes, "2" is the stock system's till, anything else
// (also "0", "3" and nothing) enters items by hand. Blanks around it do not count.
ConsumptionWindow consumptionWindowFor(const QString &saoMaYes);

namespace texts {
inline const QString NotAdministrator = QStringLiteral("你不是管理员，无此权限！");
inline const QString SalesModeNotAvailable
    = QStringLiteral("本版本的消费窗口只支持扫码销售方式（销售方式“1”），请联系管理员修改设置。");
inline const QString CatalogueNeedsScanning
    = QStringLiteral("对不起,此功能只能在系统支持扫描并做为独立软件时才可以使用!");
} // namespace texts

// The program's long-lived windows, created once in start-up order and kept for
// the whole run, and the operations that act on several of them.
class WindowRegistry final
{
public:
    // Ends the process with the exit code; the program closes the connection and
    // leaves its event loop, tests record the call.
    using EndProgram = std::function<void(int exitCode)>;
    // Hands a web address to the desktop; failures are not reported.
    using UrlOpener = std::function<void(const QUrl &)>;

    WindowRegistry(AppContext &context, EndProgram endProgram, UrlOpener urlOpener = {});
    ~WindowRegistry();
    WindowRegistry(const WindowRegistry &) = delete;
    WindowRegistry &operator=(const WindowRegistry &) = delete;

    AppContext &context() const { return m_context; }
    Tzephlon &splash() const { return *m_splash; }
    TMain &mainWindow() const { return *m_main; }
    TLoginForm &login() const { return *m_login; }
    TSale3Form &codeScanningSale() const { return *m_sale3; }
    TPayType_Frm &paymentDialog() const { return *m_payment; }

    // Shows the start-up picture; the login window follows when it is done.
    void start();

    // A window that the commands close before they open theirs. Windows join in
    // the order they are closed: card creation, manual-entry consumption, member
    // list, member edit, points redemption, settings, member query.
    void addWorkWindow(QWidget *window);
    // Asks each work window to close, in order, whether it is showing or not, so
    // each runs its close handler and ends hidden.
    void CloseWorkWindows();

    // The consumption window built for a sales mode.
    void setConsumptionWindow(ConsumptionWindow kind, QWidget *window);
    // The window the consumption command opens under the current shop settings;
    // nullptr while that window is not part of the program.
    QWidget *consumptionWindow() const;
    // Opens that window modally; tells the operator when the sales mode has none.
    void openConsumptionWindow() const;

    // The settings command is for administrators only: group exactly "99".
    // Otherwise tells the operator and returns false.
    bool mayOpenSettings() const;
    // The product catalogue needs code-scanning mode, read afresh from the
    // database. Otherwise tells the operator and returns false. Throws DbError.
    bool mayOpenCatalogue() const;

    void openUrl(const QUrl &url) const;
    void endProgram(int exitCode) const;

private:
    AppContext &m_context;
    EndProgram m_endProgram;
    UrlOpener m_urlOpener;
    std::unique_ptr<Tzephlon> m_splash;
    std::unique_ptr<TMain> m_main;
    std::unique_ptr<TLoginForm> m_login;
    std::unique_ptr<TSale3Form> m_sale3;
    std::unique_ptr<TPayType_Frm> m_payment;
    QList<QPointer<QWidget>> m_workWindows;
    std::map<ConsumptionWindow, QPointer<QWidget>> m_consumptionWindows;
};

} // namespace vxr
