#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QDialog;

namespace vxr {

struct AppContext;
class Tzephlon;
class TMain;
class TLoginForm;

// The three consumption windows; the sales mode picks one.
enum class ConsumptionWindow {
    CodeScanning, // consumption in the shop's own catalogue
    RetailBill, // till of the stock system
    ManualEntry, // every item typed in
};

// Sales mode "1" scans codes, "2" is the stock system's till, anything else
// (also "0", "3" and nothing) enters items by hand. Blanks around it do not count.
ConsumptionWindow consumptionWindowFor(const QString &saoMaYes);

// The work windows that the main window's commands close first, in the order
// they are closed.
enum class WorkWindow {
    CreateCard,
    ManualSale,
    MemberList,
    MemberEdit,
    Redemption,
    Settings,
    MemberQuery,
};

// The program's windows: the long-lived ones are created once and kept for the
// whole run; each subsystem's registration function (in this folder) creates its
// windows, wires them to each other and gives the main window its commands.
class WindowRegistry final
{
public:
    // Ends the process with the exit code; the program closes the connection and
    // leaves its event loop, tests record the call.
    using EndProgram = std::function<void(int exitCode)>;
    // Hands a web address to the desktop; false when nothing could open it.
    using UrlOpener = std::function<bool(const QUrl &)>;

    WindowRegistry(AppContext &context, EndProgram endProgram, UrlOpener urlOpener = {});
    ~WindowRegistry();
    WindowRegistry(const WindowRegistry &) = delete;
    WindowRegistry &operator=(const WindowRegistry &) = delete;

    AppContext &context() const { return m_context; }
    Tzephlon &splash() const { return *m_splash; }
    TMain &mainWindow() const { return *m_main; }
    TLoginForm &login() const { return *m_login; }

    // Shows the start-up picture; the login window follows when it is done.
    void start();

    // Takes a long-lived window into the registry's keeping, for the whole run.
    template<class W>
    W &keep(std::unique_ptr<W> window)
    {
        W &kept = *window;
        m_windows.emplace_back(std::move(window));
        return kept;
    }
    // The long-lived window of that class, if the program has one.
    template<class W>
    W *find() const
    {
        for (const auto &window : m_windows) {
            if (auto *found = qobject_cast<W *>(window.get()))
                return found;
        }
        return nullptr;
    }

    void addWorkWindow(WorkWindow slot, QWidget *window);
    // Asks each work window to close, in order, whether it is showing or not, so
    // each runs its close handler and ends hidden.
    void CloseWorkWindows();

    // The consumption window built for a sales mode.
    void setConsumptionWindow(ConsumptionWindow kind, QDialog *window);
    // Every consumption window built, whichever the sales mode picks.
    QList<QDialog *> consumptionWindows() const;
    // The window the consumption command opens under the current shop settings;
    // nullptr while that window is not part of the program.
    QDialog *consumptionWindow() const;
    // Opens that window modally.
    void openConsumptionWindow() const;

    // The settings command is for administrators only: group exactly "99".
    // Otherwise tells the operator and returns false.
    bool mayOpenSettings() const;
    // The product catalogue needs code-scanning mode, read afresh from the
    // database. Otherwise tells the operator and returns false. Throws DbError.
    bool mayOpenCatalogue() const;

    void openUrl(const QUrl &url) const;
    void endProgram(int exitCode) const;

    // The folder whose settings file holds the connection: --data, or the
    // working folder when empty.
    void setDataFolder(const QString &folder) { m_dataFolder = folder; }
    QString dataFolder() const;

private:
    // The lock command and the sign-in after it, as the audit trail records them.
    void tillLocked();
    void tillOpened();

    AppContext &m_context;
    EndProgram m_endProgram;
    UrlOpener m_urlOpener;
    std::unique_ptr<Tzephlon> m_splash;
    std::unique_ptr<TMain> m_main;
    std::unique_ptr<TLoginForm> m_login;
    std::vector<std::unique_ptr<QWidget>> m_windows;
    std::map<WorkWindow, QPointer<QWidget>> m_workWindows;
    std::map<ConsumptionWindow, QPointer<QDialog>> m_consumptionWindows;
    QString m_dataFolder;
    // Who locked the till, until the sign-in that opens it again.
    std::optional<QString> m_lockedBy;
};

// The registration of each subsystem's windows; the registry calls them in turn.
void registerSalesWindows(WindowRegistry &registry);
void registerAdminWindows(WindowRegistry &registry);
void registerMemberWindows(WindowRegistry &registry);
void registerRetailWindows(WindowRegistry &registry);
void registerLedgerWindows(WindowRegistry &registry);
void registerReturnWindows(WindowRegistry &registry);
void registerBackupWindows(WindowRegistry &registry);
void registerAuditWindows(WindowRegistry &registry);
void registerStockWindows(WindowRegistry &registry);
void registerShopHardware(WindowRegistry &registry);
void registerConnectionWindows(WindowRegistry &registry);

} // namespace vxr
