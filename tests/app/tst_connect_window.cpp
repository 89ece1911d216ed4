// The first start of a till on the shop's server, through the new-shop window
// alone: a refused password, an empty server database made ready, a second till
// joining it, and the next start going straight to the server, where the first
// sign-in makes the day's backup unasked and the backup restores.

#include "FileModes.h"
#include "MessageRecorder.h"
#include "PasswordServer.h"
#include "WidgetDriver.h"
#include "app/StartOptions.h"
#include "app/WindowRegistry.h"
#include "app/ui/TLoginForm.h"
#include "app/ui/TMain.h"
#include "app/ui/TNewShopForm.h"
#include "backup/BackupService.h"
#include "data/AppContext.h"
#include "data/Clock.h"
#include "data/ConnectionFile.h"
#include "data/Database.h"
#include "data/LoginContext.h"
#include "data/PasswordFile.h"
#include "data/Query.h"
#include "data/ShopLists.h"
#include "data/ShopSettings.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace vxr;
using namespace vxr::test;

namespace {

QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void typeServer(QWidget &form, int port, const QString &password)
{
    QTest::mouseClick(child<QRadioButton>(form, "rbServer"), Qt::LeftButton);
    type(child<QLineEdit>(form, "edtHost"), QStringLiteral("127.0.0.1"));
    child<QLineEdit>(form, "edtPort")->clear();
    type(child<QLineEdit>(form, "edtPort"), QString::number(port));
    type(child<QLineEdit>(form, "edtDatabase"), QStringLiteral("shop"));
    type(child<QLineEdit>(form, "edtUser"), QStringLiteral("till"));
    type(child<QLineEdit>(form, "edtServerPassword"), password);
}

} // namespace

class TestConnectWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tillsJoinTheServerThroughTheWindow();

private:
    void firstTill(TNewShopForm &form, MessageRecorder &messages, const PasswordServer &server,
                   const QString &folder);
    void secondTill(TNewShopForm &form, MessageRecorder &messages, const PasswordServer &server);
};

void TestConnectWindow::firstTill(TNewShopForm &form, MessageRecorder &messages,
                                  const PasswordServer &server, const QString &folder)
{
    typeServer(form, server.port(), QStringLiteral("wrong"));
    QTest::mouseClick(child<QPushButton>(form, "BtnOk"), Qt::LeftButton);
    // Said plainly, and the password is there to be typed again.
    QCOMPARE(messages.shown().size(), 1);
    QVERIFY(messages.last().startsWith(
            QStringLiteral("服务器不接受这个用户名和密码，请检查后重新输入。")));
    QCOMPARE(focusName(form), QStringLiteral("edtServerPassword"));
    QVERIFY(form.isVisible());
    QVERIFY(!QFile::exists(server.passwordFile()));

    type(child<QLineEdit>(form, "edtServerPassword"), PasswordServer::tillPassword());
    QTest::mouseClick(child<QPushButton>(form, "BtnOk"), Qt::LeftButton);
    // The server's database is empty: it needs its first administrator.
    QCOMPARE(messages.last(), QStringLiteral("请输入操作员！"));
    QCOMPARE(focusName(form), QStringLiteral("edtAdminName"));
    QVERIFY(!QFile::exists(connectionfile::path(folder)));

    type(child<QLineEdit>(form, "edtAdminName"), QStringLiteral("boss"));
    type(child<QLineEdit>(form, "edtPassword"), QStringLiteral("pw"));
    type(child<QLineEdit>(form, "edtRepeat"), QStringLiteral("pw"));
    type(child<QLineEdit>(form, "edtShopName"), QStringLiteral("东街店"));
    QTest::mouseClick(child<QPushButton>(form, "BtnOk"), Qt::LeftButton);
    QCOMPARE(messages.last(),
             QStringLiteral("已在服务器上创建新店铺，请用操作员 boss 和刚才输入的密码登录。"));
}

void TestConnectWindow::secondTill(TNewShopForm &form, MessageRecorder &messages,
                                   const PasswordServer &server)
{
    typeServer(form, server.port(), QString()); // the password file has it now
    QTest::mouseClick(child<QPushButton>(form, "BtnOk"), Qt::LeftButton);
    QCOMPARE(messages.shown(),
             QStringList { QStringLiteral("已连接到服务器 till@127.0.0.1:%1/shop 上的店铺，"
                                          "以后启动时都使用它。")
                                   .arg(server.port()) });
}

void TestConnectWindow::tillsJoinTheServerThroughTheWindow()
{
    PasswordServer server;
    QTemporaryDir base;
    const QString backups = base.filePath(QStringLiteral("backups"));
    qputenv("VXR_BACKUP_DIR", backups.toLocal8Bit());
    qputenv("VXR_BACKUP_AUTO", "1");
    const QString first = base.filePath(QStringLiteral("till1"));
    MessageRecorder messages;

    const auto chosen = chooseDatabase(first, EnvironmentSettings(), [&](const QString &path) {
        TNewShopForm form(messages, path);
        form.show();
        firstTill(form, messages, server, first);
        return form.result() == QDialog::Accepted;
    });
    QVERIFY(chosen);
    QCOMPARE(chosen->kind, DatabaseKind::Server);
    QCOMPARE(chosen->server.port, server.port());
    QCOMPARE(modeOf(server.passwordFile()), QStringLiteral("600"));
    QVERIFY(!fileText(connectionfile::path(first)).contains(PasswordServer::tillPassword()));
    QVERIFY(!QFile::exists(first + QStringLiteral("/VXR_Member.vxr")));

    // A second till: the server's shop is there, no administrator is asked for.
    const QString second = base.filePath(QStringLiteral("till2"));
    messages.clear();
    const auto joined = chooseDatabase(second, EnvironmentSettings(), [&](const QString &path) {
        TNewShopForm form(messages, path);
        form.show();
        secondTill(form, messages, server);
        return form.result() == QDialog::Accepted;
    });
    QVERIFY(joined);

    // The next start goes to the server without asking, and the administrator signs in.
    const auto again = chooseDatabase(first, EnvironmentSettings(), [](const QString &) {
        qFatal("the shop's server is known: nothing to offer");
        return false;
    });
    QVERIFY(again);
    Database db(*again, QStringLiteral("first"));
    ShopSettings shop;
    LoginContext login;
    MessageRecorder signIn;
    SystemClock clock;
    AppContext ctx { db, shop, login, signIn, clock };
    WindowRegistry reg(ctx, [](int) {});
    // The first till's data folder, where 【连接设置】 keeps what it saves.
    reg.setDataFolder(first);
    TLoginForm &form = reg.login();
    form.show();
    QTest::keyClicks(child<QLineEdit>(form, "edtUserName"), QStringLiteral("boss"));
    QTest::keyClicks(child<QLineEdit>(form, "edtUserPWD"), QStringLiteral("pw"));
    QTest::keyClick(child<QLineEdit>(form, "edtUserPWD"), Qt::Key_Return);
    QCOMPARE(signIn.shown(), QStringList());
    QCOMPARE(login.MyAdminGroup, QStringLiteral("99"));
    // The server's new shop has the store named in the window.
    const QList<StoreChoice> stores = ShopLists(db).stores(QStringLiteral("0"));
    QCOMPARE(stores.size(), 1);
    QCOMPARE(stores.first().name, QStringLiteral("东街店"));
    QCOMPARE(child<QLabel>(reg.mainWindow(), "StatusDatabase")->text(),
             QStringLiteral("服务器：till@127.0.0.1:%1/shop").arg(server.port()));

    // The first sign-in of the day makes the day's backup, on the server the
    // till reached with the password the window kept: no message, a notice.
    QTRY_VERIFY_WITH_TIMEOUT(!signIn.shown().isEmpty()
                                     || child<QLabel>(reg.mainWindow(), "StatusPanel2")->text()
                                             == QStringLiteral("今天的自动备份已完成"),
                             60000);
    QCOMPARE(signIn.shown(), QStringList());
    const BackupService made(*again, BackupSettings::fromEnvironment(*again), clock);
    const QList<BackupEntry> taken = made.list();
    QCOMPARE(taken.size(), 1);
    QCOMPARE(taken[0].status, BackupStatus::Verified);

    // It restores into a new, empty database of the server, reached as the till
    // reaches its shop.
    server.exec(QStringLiteral("CREATE DATABASE shop2 OWNER till"));
    ConnectionSettings restored = *again;
    restored.server.database = QStringLiteral("shop2");
    passwordfile::store(restored.server, PasswordServer::tillPassword());
    const BackupService into(restored, BackupSettings::fromEnvironment(restored), clock);
    into.restore(taken[0].path);
    Database back(restored, QStringLiteral("restored"));
    back.open();
    Query boss(back, QStringLiteral("select count(*) as n from Admin where Admin_Name = 'boss'"));
    boss.exec();
    QVERIFY(boss.next());
    QCOMPARE(boss.integer(QStringLiteral("n")), 1);

    // 【连接设置】 shows the kept server and takes another only once it was tried.
    const bool shown = withModal(
            [&reg] { child<QAction>(reg.mainWindow(), "MnuConnection")->trigger(); },
            [&](QWidget &dialog) {
                QCOMPARE(dialog.objectName(), QStringLiteral("TConnectForm"));
                auto *database = child<QLineEdit>(dialog, "edtDatabase");
                QCOMPARE(database->text(), QStringLiteral("shop"));
                // Esc does not drop what was typed.
                QTest::keyClick(database, Qt::Key_Escape);
                QVERIFY(dialog.isVisible());
                QCOMPARE(child<QLineEdit>(dialog, "edtPort")->text(),
                         QString::number(server.port()));
                database->clear();
                type(database, QStringLiteral("other"));
                // Kept for the shop's database only: typed again for another.
                type(child<QLineEdit>(dialog, "edtServerPassword"), PasswordServer::tillPassword());
                QTest::mouseClick(child<QPushButton>(dialog, "BtnOk"), Qt::LeftButton);
                QVERIFY(signIn.last().startsWith(QStringLiteral("服务器上没有这个数据库")));
                QCOMPARE(connectionfile::load(first)->server.database, QStringLiteral("shop"));
                QVERIFY(dialog.isVisible());
                database->clear();
                type(database, QStringLiteral("shop"));
                QTest::mouseClick(child<QPushButton>(dialog, "BtnOk"), Qt::LeftButton);
                QCOMPARE(signIn.last(),
                         QStringLiteral("连接设置已保存，下次启动程序时使用服务器 "
                                        "till@127.0.0.1:%1/shop。")
                                 .arg(server.port()));
                QVERIFY(!dialog.isVisible());
            });
    QVERIFY(shown);
}

QTEST_MAIN(TestConnectWindow)
#include "tst_connect_window.moc"
