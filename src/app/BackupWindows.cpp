// Backups: made by hand or at the first sign-in of each day, and restored.

#include "WindowRegistry.h"
#include "backup/BackgroundBackup.h"
#include "backup/BackupService.h"
#include "backup/ui/TBackupForm.h"
#include "backup/ui/TRestoreForm.h"
#include "data/AppContext.h"
#include "data/Database.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/Texts.h"
#include "ui/TLoginForm.h"
#include "ui/TMain.h"
#include "widgets/HandlerGuard.h"

#include <QDir>
#include <QFileInfo>

namespace vxr {

namespace {

BackupService backupService(const AppContext &context)
{
    const ConnectionSettings &database = context.db.settings();
    BackupService service(database, BackupSettings::fromEnvironment(database), context.clock);
    service.setActor(context.db.actor());
    return service;
}

// The backup commands and the daily backup; one backup at a time, on a thread of
// its own. Lives as long as the main window.
class BackupCommands final : public QObject
{
public:
    explicit BackupCommands(WindowRegistry &registry)
        : QObject(&registry.mainWindow()),
          m_registry(registry),
          m_context(registry.context()),
          m_worker(new BackgroundBackup(this))
    {
        m_worker->setObjectName(QStringLiteral("BackupWorker"));
        connect(m_worker, &BackgroundBackup::finished, this, &BackupCommands::automaticDone);
    }

    void backupNow();
    void restore();
    void signedIn();

private:
    bool mayUse() const;
    bool restoreFrom(const QString &backupPath);
    void automaticDone(const QString &path, const QString &error);
    void signOut();

    WindowRegistry &m_registry;
    AppContext &m_context;
    BackgroundBackup *m_worker;
    bool m_automatic = false;
};

bool BackupCommands::mayUse() const
{
    if (!m_context.login.isAdministrator()) {
        m_context.messages.info(texts::NotAdministrator);
        return false;
    }
    if (m_worker->isRunning()) {
        m_context.messages.info(QStringLiteral("正在进行每天的自动备份，请稍后再试。"));
        return false;
    }
    return true;
}

void BackupCommands::backupNow()
{
    if (!mayUse())
        return;
    TBackupForm form(*m_worker, backupService(m_context), &m_registry.mainWindow());
    form.exec();
    m_context.messages.info(form.outcome());
}

void BackupCommands::restore()
{
    if (!mayUse())
        return;
    TRestoreForm form(
            m_context.messages, backupService(m_context),
            [this](const QString &backupPath) { return restoreFrom(backupPath); },
            &m_registry.mainWindow());
    form.exec();
}

bool BackupCommands::restoreFrom(const QString &backupPath)
{
    // The restore needs the database to itself: the work windows let go of their
    // orders and the program closes its connection first.
    m_registry.CloseWorkWindows();
    m_context.db.close();
    QString keptAs;
    const bool restored = guarded(m_context.messages,
                                  [&] { keptAs = backupService(m_context).restore(backupPath); });
    if (!restored) {
        if (!guarded(m_context.messages, [&] { m_context.db.open(); }))
            signOut();
        return false;
    }
    // The restored database says who restored it; the next sign-in opens it anyway.
    guarded(m_context.messages, [&] {
        m_context.db.open();
        BackupService::recordRestore(m_context.db, backupPath, keptAs);
    });
    QString text = QStringLiteral("数据库已用备份 %1 恢复。").arg(QFileInfo(backupPath).fileName());
    if (!keptAs.isEmpty())
        text += QStringLiteral("\n原来的数据库另存为 %1。").arg(QDir::toNativeSeparators(keptAs));
    m_context.messages.info(text + QStringLiteral("\n请重新登录。"));
    // Who may sign in, and the shop settings, are the restored database's now.
    signOut();
    return true;
}

void BackupCommands::signOut()
{
    m_registry.mainWindow().hide();
    m_registry.login().show();
}

void BackupCommands::signedIn()
{
    const BackupService service = backupService(m_context);
    if (!service.settings().automatic || m_worker->isRunning())
        return;
    bool due = false;
    if (!guarded(m_context.messages, [&] { due = service.dailyBackupDue(); }) || !due)
        return;
    // Another program may still take it first: the backup's thread decides.
    m_automatic = m_worker->startDaily(service);
}

void BackupCommands::automaticDone(const QString &path, const QString &error)
{
    if (!m_automatic)
        return; // a backup made from the menu tells the operator itself
    m_automatic = false;
    if (path.isEmpty() && error.isEmpty())
        return; // another till makes today's backup
    // A notice that hides nothing: the status bar keeps its panels and greeting.
    if (error.isEmpty())
        m_registry.mainWindow().showNotice(QStringLiteral("今天的自动备份已完成"),
                                           QStringLiteral("今天的自动备份已完成，并已通过验证：%1")
                                                   .arg(QFileInfo(path).fileName()));
    else
        m_context.messages.info(QStringLiteral("今天的自动备份没有成功：%1").arg(error));
}

} // namespace

void registerBackupWindows(WindowRegistry &registry)
{
    auto *commands = new BackupCommands(registry);
    TMain &main = registry.mainWindow();
    main.addMenuCommand(QStringLiteral("MnuBackup"), QStringLiteral("【备份】"),
                        [commands] { commands->backupNow(); });
    // A server database is restored into a new, empty database with vxr-backup.
    if (registry.context().db.settings().kind == DatabaseKind::File)
        main.addMenuCommand(QStringLiteral("MnuRestore"), QStringLiteral("【恢复】"),
                            [commands] { commands->restore(); });
    QObject::connect(&registry.login(), &TLoginForm::signedIn, commands, &BackupCommands::signedIn);
}

} // namespace vxr
