/*
 * Builds the program's shell windows and wires the start-up chain: when the start-up picture
 * finishes, the sign-in window shows, and a sign-in shows the main window. The main window's
 * commands are bound here to the registry's own methods. After that, each subsystem's registration
 * function adds its windows and commands through the registry. Work windows and consumption
 * windows are held as QPointers keyed by slot or kind, so a window deleted elsewhere reads as null
 * and is skipped. Locking and reopening the till are written to the audit trail, and the name of
 * whoever locked is carried from one to the other.
 */
#include "WindowRegistry.h"

#include "data/AppContext.h"
#include "data/AuditTrail.h"
#include "data/Database.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/ShopSettings.h"
#include "data/Texts.h"
#include "ui/TLoginForm.h"
#include "ui/TMain.h"
#include "ui/Tzephlon.h"
#include "widgets/HandlerGuard.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>

namespace vxr {

ConsumptionWindow consumptionWindowFor(const QString &saoMaYes)
{
    const QString mode = saoMaYes.trimmed();
    if (mode == QLatin1String("1"))
        return ConsumptionWindow::CodeScanning;
    if (mode == QLatin1String("2"))
        return ConsumptionWindow::RetailBill;
    return ConsumptionWindow::ManualEntry;
}

WindowRegistry::WindowRegistry(AppContext &context, EndProgram endProgram, UrlOpener urlOpener)
    : m_context(context),
      m_endProgram(std::move(endProgram)),
      m_urlOpener(urlOpener ? std::move(urlOpener) : UrlOpener([](const QUrl &url) {
          return QDesktopServices::openUrl(url);
      }))
{
    // Start-up order: the picture, the main window, the login window, then the
    // work windows of each subsystem.
    m_splash = std::make_unique<Tzephlon>();
    m_main = std::make_unique<TMain>();
    // The sign-in window ends the program through the same callback the registry was given, both
    // on a failed connection and on 退出.
    m_login = std::make_unique<TLoginForm>(context, [this](int code) { this->endProgram(code); });

    QObject::connect(m_splash.get(), &Tzephlon::finished, m_login.get(), &QWidget::show);
    // tillOpened runs before the main window shows; the sign-in has already set the new operator
    // as the connection's actor, so the unlock is recorded under that name.
    QObject::connect(m_login.get(), &TLoginForm::signedIn, m_main.get(), [this] {
        tillOpened();
        // Keeps the window's horizontal position but moves it to the top edge of the screen.
        m_main->move(m_main->x(), 0);
        m_main->show();
    });

    TMain &main = *m_main;
    main.setCloseWorkWindows([this] { CloseWorkWindows(); });
    main.setCloseHandler([this] { this->endProgram(0); });
    main.setCommand(MainCommand::Consume, [this] { openConsumptionWindow(); });
    // The lock is recorded while the old operator is still the actor. Then the main window hides
    // and sign-in shows, and its show handler reconnects and reloads the settings.
    main.setCommand(MainCommand::Locked, [this] {
        tillLocked();
        m_main->hide();
        m_login->show();
    });
    main.setCommand(MainCommand::Publish, [this] { openUrl(TMain::PublishSite); });
    main.setCommand(MainCommand::Upgrade, [this] { openUrl(TMain::UpgradePage); });

    // Runs last, after the shell windows exist and the main window's own commands are set, because
    // each function reaches them through the registry.
    registerSalesWindows(*this);
    registerAdminWindows(*this);
    registerMemberWindows(*this);
    registerRetailWindows(*this);
    registerLedgerWindows(*this);
    registerReturnWindows(*this);
    registerBackupWindows(*this);
    registerAuditWindows(*this);
    registerStockWindows(*this);
    registerShopHardware(*this);
    registerConnectionWindows(*this);
}

QString WindowRegistry::dataFolder() const
{
    // An empty folder means none was set, so the process's working folder is read at each call.
    return m_dataFolder.isEmpty() ? QDir::currentPath() : m_dataFolder;
}

WindowRegistry::~WindowRegistry()
{
    // Windows refer to each other; they go before the shell windows, newest first.
    while (!m_windows.empty())
        m_windows.pop_back();
}

void WindowRegistry::start()
{
    m_splash->show();
}

void WindowRegistry::addWorkWindow(WorkWindow slot, QWidget *window)
{
    m_workWindows[slot] = window;
}

void WindowRegistry::tillLocked()
{
    // Recorded while the operator is still signed in on the connection; the
    // till locks whether or not the record could be written.
    const QString who = m_context.db.actor().adminName;
    guarded(m_context.messages, [&] { AuditTrail(m_context.db).record(audit::TillLocked, who); });
    // An empty operator name still counts as a lock, because the optional is set rather than the
    // string tested.
    m_lockedBy = who;
}

void WindowRegistry::tillOpened()
{
    // A sign-in with no lock before it, such as the first one at start-up, records nothing.
    if (!m_lockedBy)
        return;
    // The sign-in that opens a locked till, by whoever it is.
    const QString lockedBy = *m_lockedBy;
    // Cleared before the write, so a failed write is not tried again at the next sign-in; the copy
    // above keeps the name for the note.
    m_lockedBy.reset();
    guarded(m_context.messages, [&] {
        AuditTrail(m_context.db)
                .record(audit::TillUnlocked, m_context.db.actor().adminName,
                        AuditChanges().note(QStringLiteral("锁屏操作员"), lockedBy));
    });
}

void WindowRegistry::CloseWorkWindows()
{
    for (const auto &[slot, window] : m_workWindows) {
        if (window)
            window->close();
    }
}

void WindowRegistry::setConsumptionWindow(ConsumptionWindow kind, QDialog *window)
{
    // A second window for the same kind replaces the first.
    m_consumptionWindows[kind] = window;
}

QList<QDialog *> WindowRegistry::consumptionWindows() const
{
    QList<QDialog *> windows;
    for (const auto &[kind, window] : m_consumptionWindows) {
        // A QPointer turns null when its dialog is deleted, so deleted windows are left out of the
        // list.
        if (window)
            windows << window.data();
    }
    return windows;
}

QDialog *WindowRegistry::consumptionWindow() const
{
    // Uses the sales mode from the settings loaded at the last sign-in; nullptr when no window was
    // set for that kind or it has been deleted.
    const auto it = m_consumptionWindows.find(consumptionWindowFor(m_context.settings.SaoMaYes));
    return it == m_consumptionWindows.end() ? nullptr : it->second.data();
}

void WindowRegistry::openConsumptionWindow() const
{
    if (QDialog *dialog = consumptionWindow())
        dialog->exec();
}

bool WindowRegistry::mayOpenSettings() const
{
    if (m_context.login.isAdministrator())
        return true;
    m_context.messages.info(texts::NotAdministrator);
    return false;
}

bool WindowRegistry::mayOpenCatalogue() const
{
    // Only a mode of "1" passes; the retail mode "2" is refused as well.
    if (readSalesMode(m_context.db) == QLatin1String("1"))
        return true;
    m_context.messages.info(
            QStringLiteral("对不起,此功能只能在系统支持扫描并做为独立软件时才可以使用!"));
    return false;
}

void WindowRegistry::openUrl(const QUrl &url) const
{
    // Without a web browser the command would do nothing at all; the address
    // can still be typed in elsewhere.
    if (!m_urlOpener(url))
        m_context.messages.info(
                QStringLiteral("没有找到可以打开网页的浏览器，请在浏览器中打开：\n%1")
                        .arg(url.toString()));
}

void WindowRegistry::endProgram(int exitCode) const
{
    m_endProgram(exitCode);
}

} // namespace vxr
