// Backups in the running program: the menu commands of an administrator, the
// restore with its confirmation, and the daily backup at the first sign-in.

#include "BackupFixture.h"
#include "ShopFixture.h"
#include "WidgetDriver.h"
#include "app/WindowRegistry.h"
#include "app/ui/TLoginForm.h"
#include "app/ui/TMain.h"
#include "backup/BackgroundBackup.h"
#include "backup/FileBackup.h"
#include "backup/ui/TBackupForm.h"
#include "data/Query.h"
#include "data/Texts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

using namespace vxr;
using namespace vxr::test;

namespace {

// Fixed clock for each Program; a backup made at this time is stamped 20260314-100000.
const QDateTime kMorning(QDate(2026, 3, 14), QTime(10, 0));

// The running program on the sample shop, its backups in a folder of their own
// (the installation's VXR_BACKUP_DIR) and the daily backup on or off.
struct Program : ShopFixture
{
    // Members are initialized in declaration order. folder needs dir, and both environment
    // variables are set before reg is constructed.
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("backups"));
    // Points the program's backup folder at folder, which does not exist until a backup is made.
    ScopedEnvironment backupDir { "VXR_BACKUP_DIR", QFile::encodeName(folder) };
    // Set in the constructor: VXR_BACKUP_AUTO is 1 when the daily backup is on, otherwise 0.
    ScopedEnvironment automatic;
    WindowRegistry reg { ctx, [](int) {}, [](const QUrl &) { return true; } };

    explicit Program(bool dailyBackup = false)
        : ShopFixture(Shop::Sample, kMorning), automatic("VXR_BACKUP_AUTO", dailyBackup ? "1" : "0")
    {
        // Starts from a default LoginContext, so each test signs in through the form.
        login = LoginContext();
    }

    void signIn(const QString &name, const QString &password)
    {
        // After MnuLocked the form may already be showing, so it is shown only when hidden.
        TLoginForm &form = reg.login();
        if (!form.isVisible())
            form.show();
        QTest::keyClicks(child<QLineEdit>(form, "edtUserName"), name);
        QTest::keyClicks(child<QLineEdit>(form, "edtUserPWD"), password);
        // Return in the password field submits the form.
        QTest::keyClick(child<QLineEdit>(form, "edtUserPWD"), Qt::Key_Return);
    }
    void lockAndSignIn(const QString &name, const QString &password)
    {
        // Locking returns to the sign-in form, so a different user can sign in without restarting
        // the program.
        child<QAction>(reg.mainWindow(), "MnuLocked")->trigger();
        signIn(name, password);
    }

    QString extension() const
    {
        return t.settings().kind == DatabaseKind::File ? QStringLiteral(".vxr")
                                                       : QStringLiteral(".dump");
    }
    QString backupPath(const char *stamp) const
    {
        // Expected path for a stamp. For example, "20260314-100000" gives
        // <folder>/VXR_Member-20260314-100000.vxr for a file database.
        return QDir(folder).filePath(QStringLiteral("VXR_Member-%1").arg(QLatin1String(stamp))
                                     + extension());
    }
    // The backups in the folder with their verification results, newest first.
    QStringList backups() const
    {
        QStringList names;
        for (const BackupEntry &entry : BackupFolder(folder, t.settings().kind).list())
            names << entry.fileName + QLatin1Char('=') + entry.statusText();
        return names;
    }
    BackgroundBackup &worker() const
    {
        // The background worker is the main window's child named BackupWorker.
        return *child<BackgroundBackup>(reg.mainWindow(), "BackupWorker");
    }
    QLabel *statusPanel(int i) const
    {
        // The status bar labels are named StatusPanel0 to StatusPanel3.
        return child<QLabel>(reg.mainWindow(), qPrintable(QStringLiteral("StatusPanel%1").arg(i)));
    }
};

qint64 salesIn(const Database &db)
{
    // Sales count; it tells the live database apart from a restored or kept one.
    return number(db, QStringLiteral("SELECT COUNT(*) AS n FROM S_Sale"));
}

} // namespace

class TestBackupUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void backupFromTheMenu();
    void backupWindowShowsProgress();
    void restoreFromTheMenu();
    void dailyBackupAtTheFirstSignInOfEachDay();
    void noDailyBackupWhenTurnedOff();
    void aFailedDailyBackupIsReported();
};

void TestBackupUi::backupFromTheMenu()
{
    Program p;
    p.signIn(QStringLiteral("sales"), QStringLiteral("sales"));
    QVERIFY(p.reg.mainWindow().isVisible());
    QAction *backup = child<QAction>(p.reg.mainWindow(), "MnuBackup");
    QVERIFY(backup->isVisible());
    QCOMPARE(backup->text(), QStringLiteral("【备份】"));
    backup->trigger();
    // A non-administrator sees the menu item but gets only the refusal, and no backup folder is
    // created.
    QCOMPARE(p.messages.shown(), QStringList { texts::NotAdministrator });
    QVERIFY(!QFileInfo::exists(p.folder));

    p.messages.clear();
    p.lockAndSignIn(QStringLiteral("admin"), QStringLiteral("admin"));
    backup->trigger();
    // The stamp in the name comes from the fixture clock, kMorning.
    const QString made = p.backupPath("20260314-100000");
    QCOMPARE(p.messages.shown(),
             QStringList { QStringLiteral("备份完成，已通过验证：\n")
                           + QDir::toNativeSeparators(made) });
    QCOMPARE(p.backups(), QStringList { QFileInfo(made).fileName() + QStringLiteral("=已验证") });

    // A folder that cannot be made: the failure is reported, nothing is kept.
    const QString blocked = p.dir.filePath(QStringLiteral("blocked"));
    // A plain file at blocked makes creating a folder there fail.
    QVERIFY(QFile(blocked).open(QIODevice::WriteOnly));
    // The override lasts to the end of the test. The next backup picks it up at once, as the
    // message naming blocked shows.
    const ScopedEnvironment elsewhere("VXR_BACKUP_DIR", QFile::encodeName(blocked));
    p.messages.clear();
    backup->trigger();
    QCOMPARE(p.messages.shown(),
             QStringList { QStringLiteral("备份失败：无法创建备份文件夹：") + blocked });
}

void TestBackupUi::backupWindowShowsProgress()
{
    BackupShop shop;
    BackgroundBackup worker;
    QList<int> percents;
    connect(&worker, &BackgroundBackup::progress, this,
            [&percents](int percent) { percents << percent; });
    // The form drives the given worker; exec() returns Accepted, and by then the worker has
    // stopped.
    TBackupForm form(worker, shop.service());
    QCOMPARE(form.objectName(), QStringLiteral("TBackupForm"));
    QCOMPARE(form.windowTitle(), QStringLiteral("备份"));
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    QCOMPARE(child<QProgressBar>(form, "ProgressBar1")->value(), 100);
    // The label keeps the text of the last stage, the verification.
    QCOMPARE(child<QLabel>(form, "LabelStatus")->text(), QStringLiteral("正在验证备份……"));
    QVERIFY(!percents.isEmpty());
    QCOMPARE(percents.last(), 100);
    // Progress never goes back, and it ends at 100.
    QVERIFY(std::is_sorted(percents.cbegin(), percents.cend()));
    QVERIFY(form.outcome().startsWith(QStringLiteral("备份完成，已通过验证：\n")));
    QVERIFY(!worker.isRunning());
}

void TestBackupUi::restoreFromTheMenu()
{
    Program p;
    p.signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    if (p.t.settings().kind == DatabaseKind::Server) {
        // A server database is restored into a new, empty database with vxr-backup.
        QVERIFY(!p.reg.mainWindow().findChild<QAction *>(QStringLiteral("MnuRestore")));
        return;
    }
    QAction *restore = child<QAction>(p.reg.mainWindow(), "MnuRestore");
    QVERIFY(restore->isVisible());
    QCOMPARE(restore->text(), QStringLiteral("【恢复】"));

    // A backup at kMorning first, so the restore window has exactly one row.
    child<QAction>(p.reg.mainWindow(), "MnuBackup")->trigger();
    const QString made = p.backupPath("20260314-100000");
    QVERIFY(QFileInfo::exists(made));
    // A sale after the backup.
    p.t.exec(QStringLiteral("INSERT INTO S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, "
                            "NumAll) VALUES (3, 1, 1, 99, 1, 1)"));
    QCOMPARE(salesIn(p.db()), 1);
    // Restoring at 16:45 gives the kept copy the stamp 20260314-164500.
    p.clock.set(QDateTime(QDate(2026, 3, 14), QTime(16, 45)));

    const QString confirm =
            QStringLiteral("确定要用 2026-03-14 10:00:00 的备份恢复数据库吗？\n\n"
                           "这个备份之后录入的数据都不在恢复后的数据库中；"
                           "当前的数据库会另存为“VXR_Member.vxr.before-restore-…”。");
    // Clears the messages, queues the answer to the confirmation, opens the restore window, checks
    // its single row and presses BtnRestore. It returns what withModal reports.
    auto restoreFirstRow = [&](bool answer) {
        p.messages.clear();
        p.messages.queueAnswer(answer);
        return withModal([&] { restore->trigger(); },
                         [&](QWidget &window) {
                             QCOMPARE(window.objectName(), QStringLiteral("TRestoreForm"));
                             QCOMPARE(window.windowTitle(), QStringLiteral("恢复备份"));
                             auto *grid = child<QTableWidget>(window, "GridBackups");
                             QCOMPARE(grid->rowCount(), 1);
                             // Column 0 is the time, column 2 the status and column 3 the file
                             // name.
                             QCOMPARE(grid->item(0, 0)->text(),
                                      QStringLiteral("2026-03-14 10:00:00"));
                             QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("已验证"));
                             QCOMPARE(grid->item(0, 3)->text(), QFileInfo(made).fileName());
                             child<QPushButton>(window, "BtnRestore")->click();
                         });
    };

    // Not confirmed: nothing happens.
    QVERIFY(restoreFirstRow(false));
    // Only the question is shown, and an answer of no restores nothing.
    QCOMPARE(p.messages.shown(), QStringList { confirm });
    QCOMPARE(salesIn(p.db()), 1);

    // Another till has the database open: refused, and the program works on.
    {
        // A second connection stands for another till. It goes away when the block ends, so the
        // next attempt can succeed.
        const std::unique_ptr<Database> otherTill = p.t.connectAgain(QStringLiteral("other till"));
        QVERIFY(restoreFirstRow(true));
        // The question is asked, then the refusal follows, and the database is not replaced.
        QCOMPARE(p.messages.shown(), (QStringList { confirm, filebackup::inUseMessage() }));
        QVERIFY(p.reg.mainWindow().isVisible());
        QCOMPARE(salesIn(p.db()), 1);
    }

    QVERIFY(restoreFirstRow(true));
    const QString live = p.t.settings().filePath;
    // The old live file is kept beside the new one, stamped with the time of the restore.
    const QString kept = live + QStringLiteral(".before-restore-20260314-164500");
    QCOMPARE(p.messages.shown(),
             (QStringList { confirm,
                            QStringLiteral("数据库已用备份 VXR_Member-20260314-100000.vxr 恢复。\n"
                                           "原来的数据库另存为 %1。\n请重新登录。")
                                    .arg(QDir::toNativeSeparators(kept)) }));
    // Back at the sign-in, on the restored database: the sale after the backup is gone.
    QVERIFY(!p.reg.mainWindow().isVisible());
    QVERIFY(p.reg.login().isVisible());
    // The program has reopened the database, which holds the backup's zero sales.
    QVERIFY(p.db().isOpen());
    QCOMPARE(salesIn(p.db()), 0);
    ConnectionSettings keptSettings = p.t.settings();
    keptSettings.filePath = kept;
    // A separate connection to the kept file shows that it still has the sale made after the
    // backup.
    Database old(keptSettings, QStringLiteral("kept"));
    old.open();
    QCOMPARE(salesIn(old), 1);

    p.signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    // The restored database accepts the admin sign-in.
    QVERIFY(p.reg.mainWindow().isVisible());
}

void TestBackupUi::dailyBackupAtTheFirstSignInOfEachDay()
{
    Program p(true);
    p.signIn(QStringLiteral("sales"), QStringLiteral("sales"));
    QVERIFY(p.reg.mainWindow().isVisible());
    // The operator works on while it is made; a backup by hand waits for it.
    QVERIFY(p.worker().isRunning());
    p.lockAndSignIn(QStringLiteral("admin"), QStringLiteral("admin"));
    child<QAction>(p.reg.mainWindow(), "MnuBackup")->trigger();
    // A backup by hand during the daily one is refused. This is the only message shown in the
    // whole test, as the last check counts.
    QCOMPARE(p.messages.shown(),
             QStringList { QStringLiteral("正在进行每天的自动备份，请稍后再试。") });
    // Allows up to a minute for the backup and its verification.
    QTRY_VERIFY_WITH_TIMEOUT(!p.worker().isRunning(), 60000);
    // The backup is stamped with the time of the sign-in, kMorning.
    QCOMPARE(p.backups(),
             QStringList { QStringLiteral("VXR_Member-20260314-100000") + p.extension()
                           + QStringLiteral("=已验证") });
    // The notice goes into the third panel; the bar keeps its four panels and
    // the greeting, and shows no passing message over them.
    QCOMPARE(p.statusPanel(2)->text(), QStringLiteral("今天的自动备份已完成"));
    QCOMPARE(p.statusPanel(2)->toolTip(),
             QStringLiteral("今天的自动备份已完成，并已通过验证：VXR_Member-20260314-100000")
                     + p.extension());
    QCOMPARE(p.statusPanel(1)->text(),
             QStringLiteral("欢迎使用Vexaro系列软件") + texts::MakerContact);
    for (int i = 0; i < 4; ++i)
        QVERIFY(p.statusPanel(i)->isVisible());
    // No passing status bar message covers the panels.
    QVERIFY(p.reg.mainWindow().statusBar()->currentMessage().isEmpty());

    // Later the same day: no second one.
    p.clock.set(QDateTime(QDate(2026, 3, 14), QTime(19, 0)));
    p.lockAndSignIn(QStringLiteral("sales"), QStringLiteral("sales"));
    // The date is the same, so the worker does not start.
    QVERIFY(!p.worker().isRunning());

    // The next day's first sign-in makes one.
    p.clock.set(QDateTime(QDate(2026, 3, 15), QTime(8, 30)));
    // The first sign-in on 15 March starts a new backup.
    p.lockAndSignIn(QStringLiteral("sales"), QStringLiteral("sales"));
    QVERIFY(p.worker().isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!p.worker().isRunning(), 60000);
    // Both backups are kept, newest first.
    QCOMPARE(p.backups(),
             (QStringList { QStringLiteral("VXR_Member-20260315-083000") + p.extension()
                                    + QStringLiteral("=已验证"),
                            QStringLiteral("VXR_Member-20260314-100000") + p.extension()
                                    + QStringLiteral("=已验证") }));
    p.lockAndSignIn(QStringLiteral("sales"), QStringLiteral("sales"));
    QVERIFY(!p.worker().isRunning());
    // Still only the morning's refusal: a successful daily backup shows no message box.
    QCOMPARE(p.messages.shown().size(), 1);
}

void TestBackupUi::noDailyBackupWhenTurnedOff()
{
    Program p(false);
    p.signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(p.reg.mainWindow().isVisible());
    // With VXR_BACKUP_AUTO=0 a sign-in starts no worker and creates no backup folder.
    QVERIFY(!p.worker().isRunning());
    QVERIFY(!QFileInfo::exists(p.folder));
}

void TestBackupUi::aFailedDailyBackupIsReported()
{
    Program p(true);
    const QString blocked = p.dir.filePath(QStringLiteral("blocked"));
    QVERIFY(QFile(blocked).open(QIODevice::WriteOnly));
    // Set after the Program is built but before the sign-in; the failure message naming blocked
    // shows that the daily backup uses this folder.
    const ScopedEnvironment elsewhere("VXR_BACKUP_DIR", QFile::encodeName(blocked));
    p.signIn(QStringLiteral("sales"), QStringLiteral("sales"));
    QTRY_VERIFY_WITH_TIMEOUT(!p.worker().isRunning(), 60000);
    // The report can arrive after the worker stops, so QTRY_COMPARE waits for it.
    QTRY_COMPARE(p.messages.shown(),
                 QStringList { QStringLiteral("今天的自动备份没有成功：无法创建备份文件夹：")
                               + blocked });
    // A failed daily backup leaves the operator working in the main window.
    QVERIFY(p.reg.mainWindow().isVisible());
}

// QTEST_MAIN rather than the GUI-less form, because these tests create windows and widgets.
QTEST_MAIN(TestBackupUi)
#include "tst_backup_ui.moc"
