// The program's shell, driven as an operator would: the start-up picture, the
// connection, sign-in, the main window and its commands, lock, password change
// and About.

#include "AuditRows.h"
#include "ShopFixture.h"
#include "WidgetDriver.h"
#include "admin/ui/TModiPwdForm.h"
#include "app/ShopHardware.h"
#include "app/WindowRegistry.h"
#include "app/ui/TLoginForm.h"
#include "app/ui/TMain.h"
#include "app/ui/Tzephlon.h"
#include "data/AppContext.h"
#include "data/Clock.h"
#include "data/LoginContext.h"
#include "data/PasswordHash.h"
#include "data/Query.h"
#include "data/ShopSettings.h"
#include "data/Texts.h"
#include "retail/ui/TFrmRetailInputBill.h"
#include "sales/ui/TSale3Form.h"
#include "sales/ui/TSaleForm.h"
#include "till/CashDrawer.h"
#include "widgets/DialogKeys.h"
#include "widgets/QtMessages.h"
#include "widgets/Translations.h"
#include "widgets/WindowFrames.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vxr;
using namespace vxr::test;

namespace {

// Exercises the program's shell the way an operator would, through real windows plus a few free
// functions called directly. Program derives from ShopFixture and gives each test a fresh sample
// shop with a fixed clock. It clears the login so nobody is signed in, and builds a WindowRegistry
// whose exit and web-page callbacks record into exits and pages; browser decides whether a page
// counts as opened. Most tests sign in through the login form, then trigger buttons and menu
// actions found by object name. They compare what the fixture's message recorder collected, what
// the callbacks recorded and the state of the login context. Modal dialogs are handled with
// withModal or with a zero-interval timer that closes whatever modal is active. NotingWindow
// records close requests so the order in which work windows close can be checked.
// consumptionWindowFor, screenFillingClientArea and centredOnVisible are checked directly with
// worked numbers.
QLineEdit *edit(const QObject &parent, const char *name)
{
    return child<QLineEdit>(parent, name);
}

// One running program on a fresh demo shop, with its exits and web pages recorded.
struct Program : ShopFixture
{
    // One entry per exit request, in order. The tests expect code 0 for each way of ending the
    // program.
    QList<int> exits;
    QList<QUrl> pages;
    bool browser = true; // whether a web browser takes the pages
    // reg is declared after the base class and the fields above, so ctx already refers to the
    // fixture's context when it is built. Its lambdas record into exits and pages, and returning
    // browser lets a test make every page opening fail.
    WindowRegistry reg { ctx, [this](int code) { exits << code; },
                         [this](const QUrl &url) {
                             pages << url;
                             return browser;
                         } };

    // Every Program starts at the same fixed moment, so stored sale dates and audit rows do not
    // depend on the real clock.
    Program() : ShopFixture(Shop::Sample, QDateTime(QDate(2026, 12, 15), QTime(10, 0)))
    {
        // Nobody has signed in yet.
        login = LoginContext();
    }

    // Returns the Admin_ID of the row whose stored name matches exactly, or an empty string when
    // there is none. Tests compare it with MyAdminID to see who signed in, or whether a renamed
    // row kept its ID.
    QString adminId(const QString &storedName)
    {
        Query q(t.db(), QStringLiteral("select Admin_ID from Admin where Admin_Name = :n"));
        q.bind(QStringLiteral(":n"), storedName).exec();
        return q.next() ? q.text(QStringLiteral("Admin_ID")) : QString();
    }

    // Types into the login window (showing it first, which reconnects) and
    // presses Enter in the password field.
    void signIn(const QString &name, const QString &password)
    {
        TLoginForm &form = reg.login();
        if (!form.isVisible())
            form.show();
        // Both fields are cleared first, because a refusal of a blank field leaves the typed text
        // in place and a later call must start from empty fields. keyClicks types character by
        // character, so the fields' typing limits apply.
        edit(form, "edtUserName")->clear();
        edit(form, "edtUserPWD")->clear();
        QTest::keyClicks(edit(form, "edtUserName"), name);
        QTest::keyClicks(edit(form, "edtUserPWD"), password);
        QTest::keyClick(edit(form, "edtUserPWD"), Qt::Key_Return);
    }
};

// A work window that notes when it is asked to close.
class NotingWindow final : public QWidget
{
public:
    // Only a reference to the log is kept, so the list must outlive the window.
    NotingWindow(const QString &name, QStringList &log) : m_log(log) { setObjectName(name); }

protected:
    // The name is recorded for every close request, whether or not the window was ever shown. The
    // base handler then accepts the event.
    void closeEvent(QCloseEvent *event) override
    {
        m_log << objectName();
        QWidget::closeEvent(event);
    }

private:
    QStringList &m_log;
};

// A password edit that shows "*" for each character.
bool showsStars(const QLineEdit *field)
{
    // Both the echo mode and the style's password character for this field must match. A password
    // field in a style that draws another character fails.
    return field->echoMode() == QLineEdit::Password
            && field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field)
            == '*';
}

} // namespace

class TestShell : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void splashShowsOnceThenLogin();
    void missingDatabaseEndsProgram();
    void signIn_data();
    void signIn();
    void mainWindowLayout();
    void lockThenSalespersonIsRefusedSettings();
    void salespersonOpensTheDrawerOnDemand();
    void tagsOfAnEmptyListAreRefused();
    void closeWorkWindowsInOrder();
    void consumptionWindowBySalesMode_data();
    void consumptionWindowBySalesMode();
    void consumeCommandOpensWindowOfSalesMode();
    void catalogueReadsSalesModeAfresh();
    void f10OpensTheMenuBar();
    void webPagesAndExits();
    void passwordChangeChecks_data();
    void passwordChangeChecks();
    void passwordChangeSignsInWithNewValues();
    void passwordChangeCancelEmptiesPasswordsOnly();
    void dialogsFromMainWindow();
    void standardButtonsSpeakChinese();
    void enterOnAFocusedButtonPressesIt();
    void fixedWindowsHaveNoMaximiseAndAreCentred();
    void operatorNameKeepsWholeCharacters();
    void loginHintOnlyWhileTheDefaultOperatorSignsIn();
    void mainWindowKeepsToTheAvailableArea_data();
    void mainWindowKeepsToTheAvailableArea();
    void messageBoxesCentreOnWhatIsVisible();
};

void TestShell::splashShowsOnceThenLogin()
{
    Program p;
    // Setting the shop ID here lets the test see it reset to "0" once the login window shows.
    p.login.MyDianMianID = QStringLiteral("3");
    // start shows the splash first. Its 1800 ms timer is what later hides it and brings up the
    // login window.
    p.reg.start();
    Tzephlon &splash = p.reg.splash();
    auto *timer = splash.findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(timer);
    QVERIFY(splash.isVisible());
    QCOMPARE(splash.size(), QSize(580, 432));
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(timer->interval(), 1800);
    QVERIFY(timer->isActive());
    QVERIFY(!p.reg.login().isVisible());

    // Waits up to 5000 ms, well beyond the 1800 ms interval, for the hand-over to the login
    // window.
    QTRY_VERIFY_WITH_TIMEOUT(p.reg.login().isVisible(), 5000);
    QVERIFY(!splash.isVisible());
    QVERIFY(!timer->isActive());
    QVERIFY(!p.reg.mainWindow().isVisible());
    // Showing the login window connected and read the shop's settings.
    QCOMPARE(p.settings.SaoMaYes, readSalesMode(p.t.db()));
    QVERIFY(!p.settings.SaoMaYes.isEmpty());
    QCOMPARE(p.login.MyDianMianID, QStringLiteral("0"));
    QCOMPARE(p.reg.login().windowTitle(), texts::ProductTitle);
    QCOMPARE(child<QLabel>(p.reg.login(), "Label1")->text(), texts::ProductTitle);
    QCOMPARE(p.reg.login().size(), QSize(566, 341));
    // typingLimit reports the characters each field accepts, here 20 for both name and password.
    for (const char *name : { "edtUserName", "edtUserPWD" })
        QCOMPARE(typingLimit(edit(p.reg.login(), name)), 20);
    QCOMPARE(edit(p.reg.login(), "edtUserName")->echoMode(), QLineEdit::Normal);
    QVERIFY(showsStars(edit(p.reg.login(), "edtUserPWD")));
    QVERIFY(p.messages.shown().isEmpty());
    QVERIFY(p.exits.isEmpty());
}

void TestShell::missingDatabaseEndsProgram()
{
    // The temporary directory is empty, so the database path below does not exist.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VXR_Member.vxr"));
    ConnectionSettings missing;
    missing.filePath = path;
    // A bare database, settings, login and recording message sink are wired into a context by
    // hand. A ShopFixture would create the file this test needs to be absent.
    Database db(missing, QStringLiteral("missing"));
    ShopSettings settings;
    LoginContext login;
    MessageRecorder messages;
    SystemClock clock;
    AppContext ctx { db, settings, login, messages, clock };
    QList<int> exits;
    // No web-page callback is given; only exits are recorded.
    WindowRegistry reg(ctx, [&exits](int code) { exits << code; });

    // Showing the login window attempts the connection. The failure is reported as one message,
    // with the unreachable file as detail, and is followed by exit code 0.
    reg.login().show();
    // The error number, and why as its detail.
    const QString file = QDir::toNativeSeparators(path);
    QCOMPARE(messages.shown(),
             QStringList { Messages::withDetail(texts::ConnectionError,
                                                texts::fileUnreachable(file) + QLatin1Char('\n')
                                                        + QStringLiteral("数据库文件不存在：")
                                                        + file) });
    QVERIFY(messages.last().startsWith(
            QStringLiteral("程序出现错误，错误号0503，请与Vexaro软件联系。")));
    QCOMPARE(exits, QList<int> { 0 });
    // The failed attempt does not create the database file.
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!reg.mainWindow().isVisible());
}

void TestShell::signIn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // storedName is the name held in the Admin table, which can differ from what was typed. focus
    // is the widget expected to hold focus afterwards, and group is the expected MyAdminGroup.
    QTest::addColumn<QString>("storedName"); // the operator who signs in, empty when refused
    QTest::addColumn<QString>("group");

    const QString refused = QStringLiteral("操作员或密码输入不正确，请重试！");
    // A name of blanks counts as empty, so the name check comes first and focus goes to the name
    // field.
    QTest::newRow("name of blanks") << QStringLiteral("   ") << QStringLiteral("admin")
                                    << QStringLiteral("操作员不能为空！")
                                    << QStringLiteral("edtUserName") << QString() << QString();
    QTest::newRow("no password") << QStringLiteral("admin") << QString()
                                 << QStringLiteral("密码不能为空！") << QStringLiteral("edtUserPWD")
                                 << QString() << QString();
    QTest::newRow("password of blanks")
            << QStringLiteral("admin") << QStringLiteral("  ") << QStringLiteral("密码不能为空！")
            << QStringLiteral("edtUserPWD") << QString() << QString();
    // A wrong password gets the same message as an unknown name, with focus back on the name
    // field.
    QTest::newRow("wrong password") << QStringLiteral("admin") << QStringLiteral("sales") << refused
                                    << QStringLiteral("edtUserName") << QString() << QString();
    QTest::newRow("unknown name") << QStringLiteral("nobody") << QStringLiteral("admin") << refused
                                  << QStringLiteral("edtUserName") << QString() << QString();
    // Passwords are compared case-sensitively.
    QTest::newRow("password differs in case")
            << QStringLiteral("sales") << QStringLiteral("Sales") << refused
            << QStringLiteral("edtUserName") << QString() << QString();
    QTest::newRow("administrator")
            << QStringLiteral("admin") << QStringLiteral("admin") << QString()
            << QStringLiteral("edtUserName") << QStringLiteral("admin") << QStringLiteral("99");
    // Blanks around both name and password are ignored for the lookup. MyAdminName still keeps
    // them, as checked further down.
    QTest::newRow("surrounding blanks")
            << QStringLiteral("  sales ") << QStringLiteral(" sales") << QString()
            << QStringLiteral("edtUserName") << QStringLiteral("sales") << QStringLiteral("1");
    // The row inserted below holds a typographic apostrophe in both name and hashed password. This
    // row passes only if a typed straight apostrophe is matched to it for the lookup and the hash.
    QTest::newRow("apostrophe") << QStringLiteral("o'neil") << QStringLiteral("it's") << QString()
                                << QStringLiteral("edtUserName") << QStringLiteral("o’neil")
                                << QStringLiteral("1");
}

void TestShell::signIn()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, storedName);
    QFETCH(QString, group);

    Program p;
    // Names and passwords are stored the way the password change stores them.
    Query(p.t.db(),
          QStringLiteral(
                  "insert into Admin (Admin_Name, Admin_Pwd, Admin_Group) values (:n, :p, 1)"))
            .bind(QStringLiteral(":n"), QStringLiteral("o’neil"))
            .bind(QStringLiteral(":p"), hashPassword(QStringLiteral("it’s")))
            .exec();
    // Copied before signing in, so a refusal can be shown to leave the operator fields untouched.
    const LoginContext before = p.login;

    p.signIn(name, password);
    TLoginForm &form = p.reg.login();
    // Focus is checked for refusals and successes alike, finding the expected widget by name.
    QCOMPARE(form.focusWidget(), child(form, qPrintable(focus)));
    if (storedName.isEmpty()) {
        QCOMPARE(p.messages.shown(), QStringList { message });
        QVERIFY(form.isVisible());
        QVERIFY(!p.reg.mainWindow().isVisible());
        QCOMPARE(p.login.MyAdminName, before.MyAdminName);
        QCOMPARE(p.login.MyAdminID, before.MyAdminID);
        QCOMPARE(p.login.MyAdminGroup, before.MyAdminGroup);
        // Only the refusal after the lookup empties both fields; the blank-field checks leave the
        // text for correction.
        if (message == QStringLiteral("操作员或密码输入不正确，请重试！")) {
            // Both fields are emptied, even a correct name.
            QCOMPARE(edit(form, "edtUserName")->text(), QString());
            QCOMPARE(edit(form, "edtUserPWD")->text(), QString());
        }
        return;
    }
    // On failure, the message that was shown becomes the test's diagnostic.
    QVERIFY2(p.messages.shown().isEmpty(), qPrintable(p.messages.last()));
    QVERIFY(!form.isVisible());
    QVERIFY(p.reg.mainWindow().isVisible());
    // The name as typed, blanks and apostrophe included.
    QCOMPARE(p.login.MyAdminName, name);
    QCOMPARE(p.login.MyAdminID, p.adminId(storedName));
    QCOMPARE(p.login.MyAdminGroup, group);
    // A successful sign-in also empties both fields, so the next lock starts from a clean form.
    QCOMPARE(edit(form, "edtUserName")->text(), QString());
    QCOMPARE(edit(form, "edtUserPWD")->text(), QString());
}

void TestShell::mainWindowLayout()
{
    Program p;
    p.signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    TMain &main = p.reg.mainWindow();
    QVERIFY(main.isVisible());

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The frame fills the primary screen's width at its top left and is 30 pixels shorter. On a
    // 1920 × 1080 screen that is 1920 × 1050.
    const QRect expected(screen.topLeft(), QSize(screen.width(), screen.height() - 30));
    QCOMPARE(main.frameGeometry(), expected);
    QCOMPARE(main.windowTitle(), texts::ProductTitle);
    QVERIFY(!(main.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(main.windowFlags() & Qt::WindowMinimizeButtonHint);

    const QStringList panels { QStringLiteral("StatusPanel0"), QStringLiteral("StatusPanel1"),
                               QStringLiteral("StatusPanel2"), QStringLiteral("StatusPanel3") };
    // The four status panels are 50, 500, 200 and 50 pixels wide, in the order of the names above.
    const int widths[] = { 50, 500, 200, 50 };
    for (int i = 0; i < 4; ++i)
        QCOMPARE(child<QLabel>(main, qPrintable(panels[i]))->width(), widths[i]);
    QCOMPARE(child<QLabel>(main, "StatusPanel1")->text(),
             QStringLiteral("欢迎使用Vexaro系列软件") + texts::MakerContact);

    QCOMPARE(child(main, "ToolBar1")->height(), 73);
    // BtnPublish is hidden, but its menu action stays visible, as checked further down.
    QVERIFY(!child(main, "BtnPublish")->isVisible());
    // The visible buttons close up from the separator on, each 62 × 63.
    // The commands of windows not yet part of the program are not on offer.
    const QList<std::pair<const char *, QString>> buttons {
        { "BtnCreateMemCard", QStringLiteral("建卡") },
        { "BtnConsume", QStringLiteral("消费") },
        { "BtnQuery", QStringLiteral("查询") },
        { "BitBtn1", QStringLiteral("会员") },
        { "BtnAdd", QStringLiteral("充值") },
        { "BtnDuiFen", QStringLiteral("兑分") },
        { "BtnProducts", QStringLiteral("产品") },
        { "BtnStatistics", QStringLiteral("统计") },
        { "BtnSetting", QStringLiteral("设置") },
        { "BtnModiPwd", QStringLiteral("修改密码") },
        { "BtnLocked", QStringLiteral("锁定") },
        { "BtnUpgrade", QStringLiteral("升级信息") },
        { "BtnAbout", QStringLiteral("关于") },
        { "BtnExit", QStringLiteral("退出") },
    };
    // The first visible button starts at x 9 and each one follows 62 further on. The fourteenth,
    // 退出, starts at 9 + 13 × 62 = 815.
    int left = 9;
    for (const auto &[name, caption] : buttons) {
        auto *button = child<QToolButton>(main, name);
        QVERIFY2(button->isVisible(), name);
        QCOMPARE(button->geometry().topLeft().x(), left);
        QCOMPARE(button->size(), QSize(62, 63));
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(!button->icon().isNull());
        left += 62;
    }
    // A server database is restored with vxr-backup into a new database, not from the menu.
    const QStringList backupMenu = engineUnderTest() == DatabaseKind::File
            ? QStringList { QStringLiteral("MnuBackup=【备份】"),
                            QStringLiteral("MnuRestore=【恢复】") }
            : QStringList { QStringLiteral("MnuBackup=【备份】") };
    // Lists only visible actions as objectName=text, so hidden commands are left out of the
    // comparisons.
    auto visibleActions = [](const QList<QAction *> &actions) {
        QStringList shown;
        for (const QAction *action : actions) {
            if (action->isVisible())
                shown << action->objectName() + QLatin1Char('=') + action->text();
        }
        return shown;
    };
    auto *bar = child<QMenuBar>(main, "MainMenu1");
    QCOMPARE(
            visibleActions(bar->actions()),
            (QStringList {
                    QStringLiteral("MnuCreateMemCard=【建卡】"),
                    QStringLiteral("MnuConsume=【消费】"), QStringLiteral("MnuQuery=【查询】"),
                    QStringLiteral("MnuMember=【会员】"), QStringLiteral("N1=【充值】"),
                    QStringLiteral("MnuDuiFen=【兑分】"), QStringLiteral("MnuProducts=【产品】"),
                    QStringLiteral("MnuStatistics=【统计】"), QStringLiteral("MnuSetting=【设置】"),
                    QStringLiteral("MnuModiPwd=【修改密码】"), QStringLiteral("MnuLocked=【锁定】"),
                    QStringLiteral("MnuPublish=【发布信息】"),
                    QStringLiteral("MnuUpgrade=【升级信息】"), QStringLiteral("MnuAbout=【关于】"),
                    QStringLiteral("MnuStock=【库存】"), QStringLiteral("MnuTools=【工具】"),
                    QStringLiteral("MnuExit=【退出】") }));
    QCOMPARE(visibleActions(child<QMenu>(main, "MnuStockMenu")->actions()),
             (QStringList { QStringLiteral("MnuArticles=【货品资料】"),
                            QStringLiteral("MnuGoodsIn=【进货单】"),
                            QStringLiteral("MnuColours=【颜色】"),
                            QStringLiteral("MnuSizes=【尺码】") }));
    // Our own commands wait in one drop-down menu, so the whole bar, 【退出】
    // included, fits the screen instead of hiding behind an overflow arrow.
    QCOMPARE(visibleActions(child<QMenu>(main, "MnuToolsMenu")->actions()),
             (QStringList { QStringLiteral("MnuStoredValueReport=【储值报表】"),
                            QStringLiteral("MnuShiftReport=【交班报表】"),
                            QStringLiteral("MnuReturn=【退货】") }
              + backupMenu
              + QStringList { QStringLiteral("MnuAuditLog=【操作日志】"),
                              QStringLiteral("MnuOpenDrawer=【开钱箱】"),
                              QStringLiteral("MnuConnection=【连接设置】") }));
    // The status bar names the database in use; a server by where libpq reached it.
    const QString database = child<QLabel>(main, "StatusDatabase")->text();
    if (engineUnderTest() == DatabaseKind::File)
        QCOMPARE(database, QStringLiteral("本机数据库"));
    else
        QCOMPARE(database,
                 QStringLiteral("服务器：postgres@%1:5432/postgres")
                         .arg(qEnvironmentVariable("VXR_TEST_PG")));
    // The exit item has a real geometry and ends inside the bar's width, so it is laid out in the
    // bar rather than in an overflow.
    const QRect exitItem = bar->actionGeometry(child<QAction>(main, "MnuExit"));
    QVERIFY(!exitItem.isEmpty());
    QVERIFY(exitItem.right() < bar->width());
    QVERIFY(child<QAction>(main, "MnuPublish")->isVisible());

    // Moved and locked, it comes back filling the screen at the top left.
    main.move(120, 80);
    child<QToolButton>(main, "BtnLocked")->click();
    QVERIFY(!main.isVisible());
    p.signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(main.isVisible());
    QCOMPARE(main.frameGeometry(), expected);
}

void TestShell::salespersonOpensTheDrawerOnDemand()
{
    QTemporaryDir dir;
    // VXR_TILL_SETTINGS must be set before Program builds the registry. It names a file in an
    // empty directory, so the till has no drawer configured.
    qputenv("VXR_TILL_SETTINGS", dir.filePath(QStringLiteral("till.ini")).toUtf8());
    Program p;
    p.signIn(QStringLiteral("sales"), QStringLiteral("sales"));
    QAction *open = child<QAction>(p.reg.mainWindow(), "MnuOpenDrawer");
    QVERIFY(open->isVisible());
    QVERIFY(open->isEnabled());
    // A till whose drawer is not on the receipt printer says where to set it.
    open->trigger();
    QCOMPARE(p.messages.shown(), QStringList { CashDrawer::NotAttached });
}

void TestShell::tagsOfAnEmptyListAreRefused()
{
    Program p;
    p.signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    // Clearing first ensures that only messages raised by the tag call are compared.
    p.messages.clear();
    // Were the tag window to open, it is closed again and noted, so the test
    // fails instead of waiting on it.
    bool opened = false;
    QTimer watch; // ends with the test, so it never fires into another one
    watch.setSingleShot(true);
    connect(&watch, &QTimer::timeout, [&opened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    // A zero-interval timer fires only once an event loop runs, so it catches a modal that
    // openTagPrinting might open and run.
    watch.start(0);
    // An empty product list with -1 must be refused with a message before any window appears.
    openTagPrinting(p.ctx, &p.reg.mainWindow(), {}, -1);
    QCOMPARE(p.messages.shown(),
             QStringList { QStringLiteral("列表中没有产品，没有标签可打印！") });
    QVERIFY(!opened);
}

void TestShell::lockThenSalespersonIsRefusedSettings()
{
    Program p;
    QStringList closed;
    NotingWindow cardWindow(QStringLiteral("TCreateCard"), closed);
    // Work windows are registered before sign-in. Locking must then close them even though the
    // registry did not create them.
    p.reg.addWorkWindow(WorkWindow::CreateCard, &cardWindow);

    p.signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    QCOMPARE(p.login.MyAdminGroup, QStringLiteral("99"));
    // Group 99 may open the settings without any message.
    QVERIFY(p.reg.mayOpenSettings());
    QVERIFY(p.messages.shown().isEmpty());

    cardWindow.show();
    // The shop ID and the settings table are changed before the lock, so the reread done when the
    // login window shows again can be seen.
    p.login.MyDianMianID = QStringLiteral("2");
    p.t.exec(QStringLiteral("update DataSeting set JifenSeting = 7, SaoMaYes = '3'"));
    child<QAction>(p.reg.mainWindow(), "MnuLocked")->trigger();
    QVERIFY(!p.reg.mainWindow().isVisible());
    QVERIFY(p.reg.login().isVisible());
    // Locking closed the registered work window as well as hiding the main window.
    QCOMPARE(closed, QStringList { QStringLiteral("TCreateCard") });
    QVERIFY(!cardWindow.isVisible());
    // Showing the login window again reconnected and reread the settings.
    QCOMPARE(p.settings.JifenSeting, 7);
    QCOMPARE(p.settings.SaoMaYes, QStringLiteral("3"));
    QCOMPARE(p.login.MyDianMianID, QStringLiteral("0"));

    p.signIn(QStringLiteral("sales"), QStringLiteral("sales"));
    QVERIFY(p.reg.mainWindow().isVisible());
    QCOMPARE(p.login.MyAdminName, QStringLiteral("sales"));
    QCOMPARE(p.login.MyAdminID, p.adminId(QStringLiteral("sales")));
    QCOMPARE(p.login.MyAdminGroup, QStringLiteral("1"));
    // A salesperson of group 1 is refused, and the refusal is shown as a message.
    QVERIFY(!p.reg.mayOpenSettings());
    QCOMPARE(p.messages.shown(), QStringList { QStringLiteral("你不是管理员，无此权限！") });
    // The lock, and the sign-in that opened the till again, are in the trail;
    // the first sign-in of the day opened no lock.
    QCOMPARE(auditRows(p.db(), QStringLiteral("锁屏")),
             QList<AuditRow>({ { QStringLiteral("锁屏"), QStringLiteral("admin"), QString(),
                                 QStringLiteral("admin") } }));
    QCOMPARE(auditRows(p.db(), QStringLiteral("解锁")),
             QList<AuditRow>({ { QStringLiteral("解锁"), QStringLiteral("sales"),
                                 QStringLiteral("锁屏操作员：admin"), QStringLiteral("sales") } }));

    // Only exactly "99" is an administrator here.
    p.login.MyAdminGroup = QStringLiteral("99 ");
    QVERIFY(!p.reg.mayOpenSettings());
    // The second refusal adds one more message, making two in all.
    QCOMPARE(p.messages.shown().size(), 2);
}

void TestShell::closeWorkWindowsInOrder()
{
    Program p;
    QStringList closed;
    NotingWindow shown(QStringLiteral("first"), closed);
    NotingWindow neverShown(QStringLiteral("second"), closed);
    NotingWindow hiddenAgain(QStringLiteral("third"), closed);
    // The order of closing is fixed, whatever the order the windows joined in.
    p.reg.addWorkWindow(WorkWindow::MemberQuery, &hiddenAgain);
    p.reg.addWorkWindow(WorkWindow::CreateCard, &shown);
    p.reg.addWorkWindow(WorkWindow::MemberEdit, &neverShown);
    // One window is shown, one never shown, and one shown then hidden. All three still receive a
    // close request.
    shown.show();
    hiddenAgain.show();
    hiddenAgain.hide();

    // The closing order follows the kinds CreateCard, MemberEdit and MemberQuery, which gives
    // first, second and third.
    p.reg.CloseWorkWindows();
    QCOMPARE(closed,
             (QStringList { QStringLiteral("first"), QStringLiteral("second"),
                            QStringLiteral("third") }));
    QVERIFY(!shown.isVisible());
    QVERIFY(!neverShown.isVisible());
    QVERIFY(!hiddenAgain.isVisible());
}

void TestShell::consumptionWindowBySalesMode_data()
{
    QTest::addColumn<QString>("saoMaYes");
    QTest::addColumn<ConsumptionWindow>("expected");
    QTest::newRow("1") << QStringLiteral("1") << ConsumptionWindow::CodeScanning;
    // Surrounding blanks are ignored when the mode is read.
    QTest::newRow("1 with blanks") << QStringLiteral(" 1 ") << ConsumptionWindow::CodeScanning;
    QTest::newRow("2") << QStringLiteral("2") << ConsumptionWindow::RetailBill;
    QTest::newRow("0") << QStringLiteral("0") << ConsumptionWindow::ManualEntry;
    QTest::newRow("3") << QStringLiteral("3") << ConsumptionWindow::ManualEntry;
    QTest::newRow("empty") << QString() << ConsumptionWindow::ManualEntry;
    // "12" is not "1", so only an exact mode after trimming picks code scanning.
    QTest::newRow("12") << QStringLiteral("12") << ConsumptionWindow::ManualEntry;
}

void TestShell::consumptionWindowBySalesMode()
{
    QFETCH(QString, saoMaYes);
    QFETCH(ConsumptionWindow, expected);
    // The pure mapping is checked first, then the registry's choice, which reads p.settings at the
    // time of the call.
    QCOMPARE(consumptionWindowFor(saoMaYes), expected);

    Program p;
    // These plain dialogs replace the registry's built windows below, so the choice can be seen as
    // pointer identity.
    QDialog scanning, retail, manual;
    p.settings.SaoMaYes = saoMaYes;
    // The three windows are part of the program.
    const QDialog *built = expected == ConsumptionWindow::CodeScanning
            ? static_cast<QDialog *>(p.reg.find<TSale3Form>())
            : expected == ConsumptionWindow::ManualEntry
            ? static_cast<QDialog *>(p.reg.find<TSaleForm>())
            : p.reg.find<TFrmRetailInputBill>();
    QVERIFY(built);
    QCOMPARE(p.reg.consumptionWindow(), built);
    // Once all three kinds are replaced, the same setting must select the dialog registered for
    // its kind.
    p.reg.setConsumptionWindow(ConsumptionWindow::CodeScanning, &scanning);
    p.reg.setConsumptionWindow(ConsumptionWindow::RetailBill, &retail);
    p.reg.setConsumptionWindow(ConsumptionWindow::ManualEntry, &manual);
    const QDialog *chosen = expected == ConsumptionWindow::CodeScanning ? &scanning
            : expected == ConsumptionWindow::RetailBill                 ? &retail
                                                                        : &manual;
    QCOMPARE(p.reg.consumptionWindow(), chosen);
}

void TestShell::consumeCommandOpensWindowOfSalesMode()
{
    Program p;
    QStringList closed;
    NotingWindow memberList(QStringLiteral("TMemberForm"), closed);
    p.reg.addWorkWindow(WorkWindow::MemberList, &memberList);
    p.signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    TMain &main = p.reg.mainWindow();

    // Code scanning (the sample shop's mode): the work windows close, then the
    // consumption window opens modally.
    QCOMPARE(p.settings.SaoMaYes, QStringLiteral("1"));
    QString opened;
    // withModal returns true only when a modal dialog appeared, and the check inside runs while
    // that dialog is open.
    QVERIFY(withModal([&] { child<QToolButton>(main, "BtnConsume")->click(); },
                      [&](QWidget &dialog) {
                          opened = dialog.objectName() + QLatin1Char('/') + dialog.windowTitle();
                      }));
    QCOMPARE(opened, QStringLiteral("TSale3Form/消费"));
    // The registered work window was closed before the consumption window opened.
    QCOMPARE(closed, QStringList { QStringLiteral("TMemberForm") });

    // Manual entry for "0" (and every mode but "1" and "2").
    p.settings.SaoMaYes = QStringLiteral(" 0");
    closed.clear();
    QVERIFY(withModal([&] { child<QAction>(main, "MnuConsume")->trigger(); },
                      [&](QWidget &dialog) { opened = dialog.objectName(); }));
    QCOMPARE(opened, QStringLiteral("TSaleForm"));
    QCOMPARE(closed, QStringList { QStringLiteral("TMemberForm") });

    // The stock system's till for "2".
    p.settings.SaoMaYes = QStringLiteral("2");
    closed.clear();
    QVERIFY(withModal([&] { child<QAction>(main, "MnuConsume")->trigger(); },
                      [&](QWidget &dialog) {
                          opened = dialog.objectName() + QLatin1Char('/') + dialog.windowTitle();
                      }));
    QCOMPARE(opened, QStringLiteral("TFrmRetailInputBill/零售录单"));
    QCOMPARE(closed, QStringList { QStringLiteral("TMemberForm") });
    // Every consumption window was closed again, so no modal remains active.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestShell::catalogueReadsSalesModeAfresh()
{
    Program p;
    const QString refusal =
            QStringLiteral("对不起,此功能只能在系统支持扫描并做为独立软件时才可以使用!");
    p.settings.SaoMaYes = QStringLiteral("1");
    // The in-memory mode is "1" but the table says "3", and the call refuses. The decision reads
    // the DataSeting table afresh, not p.settings.
    p.t.exec(QStringLiteral("update DataSeting set SaoMaYes = '3'"));
    QVERIFY(!p.reg.mayOpenCatalogue());
    QCOMPARE(p.messages.shown(), QStringList { refusal });

    p.settings.SaoMaYes = QStringLiteral("0");
    // The reverse: memory says "0", the table says "1", and opening is allowed without any new
    // message.
    p.t.exec(QStringLiteral("update DataSeting set SaoMaYes = '1'"));
    QVERIFY(p.reg.mayOpenCatalogue());
    QCOMPARE(p.messages.shown().size(), 1);

    // With no settings row at all the catalogue is refused, adding a second copy of the refusal.
    p.t.exec(QStringLiteral("delete from DataSeting"));
    QVERIFY(!p.reg.mayOpenCatalogue());
    QCOMPARE(p.messages.shown(), (QStringList { refusal, refusal }));
}

void TestShell::f10OpensTheMenuBar()
{
    Program p;
    p.signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    TMain &main = p.reg.mainWindow();
    // The main window must be active for F10 to reach it.
    QVERIFY(showActive(main));
    auto *bar = child<QMenuBar>(main, "MainMenu1");
    const auto active = [bar] {
        return bar->activeAction() ? bar->activeAction()->objectName() : QString();
    };
    // Remembered so the check after Esc can show focus returns to where it was.
    QWidget *before = QApplication::focusWidget();

    // F10 moves focus to the menu bar and highlights its first command.
    QTest::keyClick(&main, Qt::Key_F10);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(bar));
    QCOMPARE(active(), QStringLiteral("MnuCreateMemCard"));
    // Left from the first command wraps round to the last, 退出.
    QTest::keyClick(bar, Qt::Key_Left);
    QCOMPARE(active(), QStringLiteral("MnuExit"));
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(active(), QStringLiteral("MnuCreateMemCard"));
    // Esc goes back where the operator was, running nothing.
    QTest::keyClick(bar, Qt::Key_Escape);
    QCOMPARE(active(), QString());
    QCOMPARE(QApplication::focusWidget(), before);
    QVERIFY(p.pages.isEmpty());

    // The thirteenth command is 【升级信息】: Enter runs it.
    QTest::keyClick(&main, Qt::Key_F10);
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(active(), QStringLiteral("MnuUpgrade"));
    QTest::keyClick(bar, Qt::Key_Return);
    // Return runs the command, which records UpgradePage through the page callback and leaves the
    // bar with no active action.
    QCOMPARE(p.pages, QList<QUrl> { TMain::UpgradePage });
    QCOMPARE(active(), QString());
}

void TestShell::webPagesAndExits()
{
    Program p;
    p.signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    TMain &main = p.reg.mainWindow();
    child<QToolButton>(main, "BtnUpgrade")->click();
    child<QAction>(main, "MnuPublish")->trigger();
    // The toolbar and the menu each open their page in turn, and the upgrade page's path is fixed.
    QCOMPARE(p.pages, (QList<QUrl> { TMain::UpgradePage, TMain::PublishSite }));
    QCOMPARE(TMain::UpgradePage.path(), QStringLiteral("/UpDate/Member.asp"));
    QVERIFY(p.messages.shown().isEmpty());

    // Without a web browser each command says where its page is.
    p.browser = false;
    child<QAction>(main, "MnuUpgrade")->trigger();
    child<QToolButton>(main, "BtnPublish")->click();
    // The two failed openings are still recorded, four pages in all. Each failure adds a message
    // naming the page's address.
    QCOMPARE(p.pages.size(), 4);
    QCOMPARE(p.messages.shown(),
             (QStringList { QStringLiteral("没有找到可以打开网页的浏览器，请在浏览器中打开：\n"
                                           "https://www.vexaro.example/UpDate/Member.asp"),
                            QStringLiteral("没有找到可以打开网页的浏览器，请在浏览器中打开：\n"
                                           "https://info.vexaro.example/") }));
    p.messages.clear();
    QVERIFY(p.exits.isEmpty());

    // Exiting does not hide the main window by itself, so it is shown again before the menu's exit
    // command is tried.
    child<QToolButton>(main, "BtnExit")->click();
    QCOMPARE(p.exits, QList<int> { 0 });
    main.show();
    child<QAction>(main, "MnuExit")->trigger();
    QCOMPARE(p.exits, (QList<int> { 0, 0 }));

    // The login window's button and its close box end the program alike.
    TLoginForm &login = p.reg.login();
    login.show();
    // The login window's exit button both hides the window and requests exit 0.
    child<QPushButton>(login, "BtnExit")->click();
    QCOMPARE(p.exits, (QList<int> { 0, 0, 0 }));
    QVERIFY(!login.isVisible());
    login.show();
    // Closing the login window by its close box requests exit 0 as well.
    login.close();
    QCOMPARE(p.exits, (QList<int> { 0, 0, 0, 0 }));
    QVERIFY(p.messages.shown().isEmpty());
}

void TestShell::passwordChangeChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("message");
    // focus is the field that should hold focus after the refusal.
    QTest::addColumn<QString>("focus");
    // A name of blanks counts as no name, and focus goes to Edit1.
    QTest::newRow("all empty") << QStringLiteral(" ") << QString() << QString()
                               << QStringLiteral("请输入操作员！") << QStringLiteral("Edit1");
    QTest::newRow("passwords empty") << QStringLiteral("admin") << QStringLiteral("  ") << QString()
                                     << QStringLiteral("请输入密码！") << QStringLiteral("Edit2");
    QTest::newRow("password only")
            << QStringLiteral("admin") << QStringLiteral("new") << QStringLiteral(" ")
            << QStringLiteral("请重复输入密码！") << QStringLiteral("Edit3");
    // The passwords are compared case-sensitively, and focus returns to the first password field.
    QTest::newRow("differ") << QStringLiteral("admin") << QStringLiteral("new")
                            << QStringLiteral("New") << QStringLiteral("两次输入密码不一样！")
                            << QStringLiteral("Edit2");
}

void TestShell::passwordChangeChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, repeated);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    Program p;
    p.signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    int ended = 0;
    // The second callback is run on cancel to close the work windows, and the third after a
    // successful change. ended counts successful changes.
    TModiPwdForm form(
            p.ctx, [] {}, [&ended] { ++ended; });
    form.show();
    // Edit1 comes filled with the operator's name, so setText replaces it; the passwords are
    // typed.
    edit(form, "Edit1")->setText(name);
    QTest::keyClicks(edit(form, "Edit2"), password);
    QTest::keyClicks(edit(form, "Edit3"), repeated);
    child<QPushButton>(form, "BtnOk")->click();

    QCOMPARE(p.messages.shown(), QStringList { message });
    QCOMPARE(form.focusWidget(), child(form, qPrintable(focus)));
    QVERIFY(form.isVisible());
    QCOMPARE(ended, 0);
    // A refused change keeps both passwords for correction.
    QCOMPARE(edit(form, "Edit2")->text(), password);
    QCOMPARE(edit(form, "Edit3")->text(), repeated);
    // Nothing written: the old name and password still sign in.
    p.reg.mainWindow().hide();
    // Hiding the main window first makes signIn go through the login window again.
    p.signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(p.reg.mainWindow().isVisible());
}

void TestShell::passwordChangeSignsInWithNewValues()
{
    Program p;
    p.signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    const QString id = p.login.MyAdminID;
    int ended = 0;
    TModiPwdForm form(
            p.ctx, [] {}, [&ended] { ++ended; });
    form.show();
    // The window opens with the signed-in name filled in and focus in the first password field.
    QCOMPARE(edit(form, "Edit1")->text(), QStringLiteral("admin"));
    QCOMPARE(form.focusWidget(), edit(form, "Edit2"));
    QVERIFY(showsStars(edit(form, "Edit2")));
    QVERIFY(showsStars(edit(form, "Edit3")));

    edit(form, "Edit1")->setText(QStringLiteral(" o'neil "));
    // Differing only in surrounding blanks counts as the same password.
    QTest::keyClicks(edit(form, "Edit2"), QStringLiteral(" it's "));
    QTest::keyClicks(edit(form, "Edit3"), QStringLiteral("it's"));
    // Return in the repeat field uses the default button, which is OK here.
    QTest::keyClick(edit(form, "Edit3"), Qt::Key_Return);

    QCOMPARE(p.messages.shown(), QStringList { QStringLiteral("修改密码成功，需要重新登录！") });
    // The success callback ran exactly once, the window hid, and both password fields were
    // emptied.
    QCOMPARE(ended, 1);
    QVERIFY(!form.isVisible());
    QCOMPARE(edit(form, "Edit2")->text(), QString());
    QCOMPARE(edit(form, "Edit3")->text(), QString());
    // The same Admin_ID now has the new name, so the row was renamed, not added.
    QCOMPARE(p.adminId(QStringLiteral("o’neil")), id);

    // The next run: the old values are refused, the new ones sign in.
    p.messages.clear();
    p.reg.mainWindow().hide();
    p.signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    QCOMPARE(p.messages.shown(),
             QStringList { QStringLiteral("操作员或密码输入不正确，请重试！") });
    // The typed name differs from the stored one only by its apostrophe, and MyAdminName keeps it
    // as typed.
    p.signIn(QStringLiteral("o'neil"), QStringLiteral("it's"));
    QVERIFY(p.reg.mainWindow().isVisible());
    QCOMPARE(p.login.MyAdminName, QStringLiteral("o'neil"));
    QCOMPARE(p.login.MyAdminID, id);
    QCOMPARE(p.login.MyAdminGroup, QStringLiteral("99"));
}

void TestShell::passwordChangeCancelEmptiesPasswordsOnly()
{
    Program p;
    p.signIn(QStringLiteral("sales"), QStringLiteral("sales"));
    int workWindowsClosed = 0;
    int ended = 0;
    TModiPwdForm form(
            p.ctx, [&] { ++workWindowsClosed; }, [&ended] { ++ended; });
    form.show();
    QTest::keyClicks(edit(form, "Edit2"), QStringLiteral("abc"));
    QTest::keyClicks(edit(form, "Edit3"), QStringLiteral("abd"));
    // Cancel empties only the passwords and closes the work windows once. It keeps the window
    // open, shows nothing and does not count as a change.
    child<QPushButton>(form, "BtnCancel")->click();

    QCOMPARE(edit(form, "Edit1")->text(), QStringLiteral("sales"));
    QCOMPARE(edit(form, "Edit2")->text(), QString());
    QCOMPARE(edit(form, "Edit3")->text(), QString());
    QVERIFY(form.isVisible());
    QCOMPARE(workWindowsClosed, 1);
    QCOMPARE(ended, 0);
    QVERIFY(p.messages.shown().isEmpty());
}

void TestShell::dialogsFromMainWindow()
{
    Program p;
    QStringList closed;
    NotingWindow memberList(QStringLiteral("TMemberForm"), closed);
    p.reg.addWorkWindow(WorkWindow::MemberList, &memberList);
    // A leading blank is typed on purpose. The password window shows the name as typed, blank
    // included.
    p.signIn(QStringLiteral(" admin"), QStringLiteral("admin"));
    TMain &main = p.reg.mainWindow();

    QString title, shownName, focus;
    bool isPasswordForm = false;
    QVERIFY(withModal([&] { child<QToolButton>(main, "BtnModiPwd")->click(); },
                      [&](QWidget &dialog) {
                          isPasswordForm = dialog.objectName() == QLatin1String("TModiPwdForm");
                          title = dialog.windowTitle();
                          shownName = edit(dialog, "Edit1")->text();
                          focus = focusName(dialog);
                          QTest::keyClicks(edit(dialog, "Edit2"), QStringLiteral("x"));
                          child<QPushButton>(dialog, "BtnCancel")->click();
                      }));
    QVERIFY(isPasswordForm);
    QCOMPARE(title, QStringLiteral("修改密码"));
    QCOMPARE(shownName, QStringLiteral(" admin"));
    // focusName gives the object name of the dialog's focus widget, which is the first password
    // field.
    QCOMPARE(focus, QStringLiteral("Edit2"));
    // Its cancel closes the work windows; the window itself is gone afterwards.
    QCOMPARE(closed, QStringList { QStringLiteral("TMemberForm") });
    // After cancel the dialog is gone from the main window's children, so it is not kept between
    // uses.
    QVERIFY(!main.findChild<QDialog *>(QStringLiteral("TModiPwdForm")));

    QStringList about;
    QSize aboutSize;
    QVERIFY(withModal([&] { child<QAction>(main, "MnuAbout")->trigger(); },
                      [&](QWidget &dialog) {
                          aboutSize = dialog.size();
                          about << dialog.objectName() << dialog.windowTitle()
                                << child<QGroupBox>(dialog, "GroupBox1")->title()
                                << child<QLabel>(dialog, "Label1")->text()
                                << child<QLabel>(dialog, "Label2")->text();
                      }));
    QCOMPARE(about,
             (QStringList { QStringLiteral("TAboutUS"), QStringLiteral("关于我们"),
                            QStringLiteral("   关于我们   "), texts::ProductTitle,
                            QStringLiteral("单机版  V1.0") }));
    // The About dialog has a fixed size of 482 × 313 and is also gone once closed.
    QCOMPARE(aboutSize, QSize(482, 313));
    QVERIFY(!main.findChild<QDialog *>(QStringLiteral("TAboutUS")));
    QVERIFY(main.isVisible());
    QVERIFY(p.exits.isEmpty());
}

void TestShell::standardButtonsSpeakChinese()
{
    // Must succeed before the box is built, so its buttons pick up the translated captions.
    QVERIFY(installChineseTranslations(*QCoreApplication::instance()));
    QMessageBox box(QMessageBox::Question, texts::ApplicationTitle, QStringLiteral("?"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    QStringList captions;
    for (QMessageBox::StandardButton b :
         { QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No })
        captions << box.button(b)->text().remove(QLatin1Char('&'));
    QCOMPARE(captions,
             (QStringList { QStringLiteral("确定"), QStringLiteral("取消"), QStringLiteral("是(Y)"),
                            QStringLiteral("否(N)") }));
}

void TestShell::enterOnAFocusedButtonPressesIt()
{
    Program p;
    TLoginForm &login = p.reg.login();
    login.show();
    QVERIFY(QTest::qWaitForWindowActive(&login));
    QTest::keyClicks(edit(login, "edtUserName"), QStringLiteral("admin"));
    QTest::keyClicks(edit(login, "edtUserPWD"), QStringLiteral("admin"));
    // Tab on to "退  出" and press Enter there: the program ends, nobody signs in.
    child<QPushButton>(login, "BtnExit")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(child<QPushButton>(login, "BtnExit"), Qt::Key_Return);
    QCOMPARE(p.exits, QList<int> { 0 });
    // The exit button won, so nobody was signed in.
    QVERIFY(!p.reg.mainWindow().isVisible());

    // In the password change window Enter on "取消" cancels; nothing is saved.
    p.signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    int ended = 0, closedWork = 0;
    TModiPwdForm form(
            p.ctx, [&] { ++closedWork; }, [&ended] { ++ended; });
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClicks(edit(form, "Edit2"), QStringLiteral("new"));
    QTest::keyClicks(edit(form, "Edit3"), QStringLiteral("new"));
    child<QPushButton>(form, "BtnCancel")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(child<QPushButton>(form, "BtnCancel"), Qt::Key_Return);
    QCOMPARE(ended, 0);
    // Enter on the focused cancel button ran the work-window callback and emptied the password,
    // but saved nothing.
    QCOMPARE(closedWork, 1);
    QCOMPARE(edit(form, "Edit2")->text(), QString());
    // Enter in an edit still answers with the default button.
    QTest::keyClicks(edit(form, "Edit2"), QStringLiteral("x"));
    QTest::keyClick(edit(form, "Edit2"), Qt::Key_Return);
    // Only Edit2 has text, so the default button's check stops at the repeat field.
    QCOMPARE(p.messages.last(), QStringLiteral("请重复输入密码！"));
    p.reg.mainWindow().hide();
    // The old password still signs in, so the cancelled new password was never written.
    p.signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(p.reg.mainWindow().isVisible());
}

void TestShell::fixedWindowsHaveNoMaximiseAndAreCentred()
{
    Program p;
    TModiPwdForm password(
            p.ctx, [] {}, [] {});
    // The login window, the scanning sale window and a password window must all be fixed-size and
    // centred.
    const QList<QWidget *> fixed { &p.reg.login(), p.reg.find<TSale3Form>(), &password };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (QWidget *window : fixed) {
        // Without the customise hint a window manager decorates as it likes.
        QVERIFY2((window->windowFlags() & Qt::CustomizeWindowHint)
                         && !(window->windowFlags() & Qt::WindowMaximizeButtonHint),
                 qPrintable(window->objectName()));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Equal minimum and maximum sizes make the window impossible to resize.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        // Centred, or at the top left when larger than the screen.
        const QRect frame = window->frameGeometry();
        // For example, an available area of 1920 × 1040 at 0,0 and a frame of 566 × 341 give a top
        // left of (677, 349). qMax keeps a larger window at the area's top left.
        const QPoint expected(screen.x() + qMax(0, (screen.width() - frame.width()) / 2),
                              screen.y() + qMax(0, (screen.height() - frame.height()) / 2));
        QCOMPARE(frame.topLeft(), expected);
        window->hide();
    }
    // The main window's status bar offers no size grip.
    QVERIFY(!child<QStatusBar>(p.reg.mainWindow(), "StatusBar1")->isSizeGripEnabled());
}

void TestShell::operatorNameKeepsWholeCharacters()
{
    Program p;
    p.signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    TModiPwdForm form(
            p.ctx, [] {}, [] {});
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QLineEdit *name = edit(form, "Edit1");
    name->clear();
    name->setFocus();
    // Nineteen plain characters, then one character outside the basic plane committed through the
    // input method, then one more key.
    QTest::keyClicks(name, QString(19, QLatin1Char('n')));
    QInputMethodEvent emoji;
    emoji.setCommitString(QStringLiteral("\U0001F451"));
    QCoreApplication::sendEvent(name, &emoji); // the 20th character
    QTest::keyClicks(name, QStringLiteral("x")); // a 21st is refused
    const QString expected = QString(19, QLatin1Char('n')) + QStringLiteral("\U0001F451");
    // The emoji is two UTF-16 units but counts as one character, so the limit of 20 is reached and
    // the final x is refused.
    QCOMPARE(name->text(), expected);
    QTest::keyClicks(edit(form, "Edit2"), QStringLiteral("pw"));
    QTest::keyClicks(edit(form, "Edit3"), QStringLiteral("pw"));
    child<QPushButton>(form, "BtnOk")->click();
    QCOMPARE(p.messages.last(), QStringLiteral("修改密码成功，需要重新登录！"));
    // The stored name holds all twenty characters, emoji included, on the signed-in operator's
    // row.
    QCOMPARE(p.adminId(expected), p.login.MyAdminID);
}

void TestShell::loginHintOnlyWhileTheDefaultOperatorSignsIn()
{
    Program p;
    TLoginForm &form = p.reg.login();
    // Hiding and showing again reruns the check the login window makes each time it is shown.
    const auto hintShown = [&] {
        form.hide();
        form.show();
        auto *hint = child<QLabel>(form, "Label6");
        return hint->isVisible() ? hint->text() : QString();
    };
    QCOMPARE(hintShown(), QStringLiteral("新建数据库的默认操作员：admin，密码：admin"));

    // Rewrites the row that currently bears the name admin, with the given name and a hashed
    // password, keeping its ID.
    const auto setAdmin = [&](const QString &name, const QString &password) {
        Query(p.t.db(),
              QStringLiteral(
                      "update Admin set Admin_Name = :n, Admin_Pwd = :p where Admin_ID = :id"))
                .bind(QStringLiteral(":n"), name)
                .bind(QStringLiteral(":p"), hashPassword(password))
                .bind(QStringLiteral(":id"), p.adminId(QStringLiteral("admin")).toLongLong())
                .exec();
    };
    // The password changed: admin/admin would be refused, so nothing is said.
    setAdmin(QStringLiteral("admin"), QStringLiteral("s3cret"));
    // The hint appears only while the default name and password would actually sign in.
    QCOMPARE(hintShown(), QString());
    setAdmin(QStringLiteral("admin"), QStringLiteral("admin"));
    QCOMPARE(hintShown(), QStringLiteral("新建数据库的默认操作员：admin，密码：admin"));
    // A shop whose first administrator is someone else.
    setAdmin(QStringLiteral("owner"), QStringLiteral("admin"));
    // Renaming the default operator hides the hint, even with the default password, and no message
    // is shown.
    QCOMPARE(hintShown(), QString());
    QVERIFY(p.messages.shown().isEmpty());
}

void TestShell::mainWindowKeepsToTheAvailableArea_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("client");

    // A screen of 1280 × 1024; the window is its width and 30 less than its
    // height, frame included.
    const QRect whole(0, 0, 1280, 1024);
    const QMargins openbox(1, 22, 1, 5);
    QTest::newRow("frame known") << whole << openbox << QRect(1, 22, 1278, 967);
    QTest::newRow("no frame") << whole << QMargins() << QRect(0, 0, 1280, 994);
    // Read before the window manager framed it: a frame of 1 × 1 around a
    // window of 1280 × 994 once made it 2559 × 1987.
    QTest::newRow("frame less than nothing")
            << whole << QMargins(0, 0, -1279, -993) << QRect(0, 0, 1280, 994);
    // A frame larger than the window can bear is also ignored.
    QTest::newRow("frame larger than any")
            << whole << QMargins(0, 400, 0, 0) << QRect(0, 0, 1280, 994);
    // An available height of 984 is less than 994, so the window gets 984 and its client 984 − 27
    // = 957.
    QTest::newRow("a task bar below")
            << QRect(0, 0, 1280, 984) << openbox << QRect(1, 22, 1278, 957);
    // A panel above moves the client down by 40, to y 62, with the same height of 957.
    QTest::newRow("a panel above") << QRect(0, 40, 1280, 984) << openbox << QRect(1, 62, 1278, 957);
    // A side panel at x 60 leaves 1220 of width, so the client starts at 61 and is 1218 wide, at
    // full height 967.
    QTest::newRow("a panel at the side")
            << QRect(60, 0, 1220, 1024) << openbox << QRect(61, 22, 1218, 967);
}

void TestShell::mainWindowKeepsToTheAvailableArea()
{
    QFETCH(QRect, available);
    QFETCH(QMargins, frame);
    QFETCH(QRect, client);

    // Arguments are the whole screen, the available area, the frame margins and the 30 pixels to
    // leave off the height. The result must lie inside the available area.
    const QRect placed = screenFillingClientArea(QRect(0, 0, 1280, 1024), available, frame, 30);
    QCOMPARE(placed, client);
    QVERIFY(available.contains(placed));
}

void TestShell::messageBoxesCentreOnWhatIsVisible()
{
    // A window twice the screen's size: its centre is the screen's corner.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget big;
    big.setGeometry(QRect(screen.topLeft(), screen.size() * 2));
    big.show();
    big.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&big));

    QRect box;
    // The message box runs its own event loop, so this timer fires inside it. It records the box's
    // frame and closes it so info returns.
    QTimer::singleShot(0, [&] {
        if (QWidget *shown = QApplication::activeModalWidget()) {
            box = shown->frameGeometry();
            shown->close();
        }
    });
    QtMessages().info(QStringLiteral("请输入卡号！"));
    QVERIFY(box.isValid());
    QVERIFY(screen.contains(box));
    // Within one pixel of the screen's centre, allowing for integer rounding.
    QVERIFY(qAbs(box.center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(box.center().y() - screen.center().y()) <= 1);

    // Half of a window off the screen's right: centred on the half that shows.
    QCOMPARE(centredOnVisible(QSize(100, 50), QRect(600, 100, 400, 300), QRect(0, 0, 800, 600)),
             QPoint(649, 224));
    // None of it on the screen: centred on the screen.
    QCOMPARE(centredOnVisible(QSize(100, 50), QRect(900, 100, 400, 300), QRect(0, 0, 800, 600)),
             QPoint(349, 274));
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
