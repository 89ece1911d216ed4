// How vxr-member starts: its command line, where it finds the shop database,
// the offer of a new shop in an empty data folder, and the dialog that makes it.

#include "FileModes.h"
#include "MessageRecorder.h"
#include "WidgetDriver.h"
#include "admin/Operators.h"
#include "admin/ui/TAboutUS.h"
#include "app/StartOptions.h"
#include "app/WindowRegistry.h"
#include "app/ui/TLoginForm.h"
#include "app/ui/TNewShopForm.h"
#include "data/AppContext.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/InputChecks.h"
#include "data/LoginContext.h"
#include "data/NewShop.h"
#include "data/Query.h"
#include "data/ShopLists.h"
#include "data/ShopSettings.h"
#include "data/Texts.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace vxr;
using namespace vxr::test;

// Checks how vxr-member reads its command line, picks a database from --data and the environment,
// offers a new shop where none exists, and how the new-shop dialog checks input and writes the
// file. readCommandLine and chooseDatabase are called directly, with an offer callback that
// records the path and returns a scripted answer. The dialog is driven through NewShopDialog, and
// its results are checked by reopening the written file with signInGroup, countRows and ShopLists.
// Two cases run the built program as a child process with the display variables removed. Most
// cases work inside a QTemporaryDir and compare SHA-256 digests or folder listings before and
// after, to show that nothing was written.
Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

// The file name the program looks for inside a data folder. prepareFolder uses it to place the
// real shop, the damaged file and the directory obstacle.
const QString ShopFile = QStringLiteral("VXR_Member.vxr");

// The folder the data-folder cases start from, inside a temporary folder.
enum class Folder {
    None, // no --data
    Missing, // --data names a folder that does not exist (two levels deep)
    Empty, // an existing, empty folder
    WithShop, // a folder holding a real shop database
    WithDamagedFile, // VXR_Member.vxr that is no database
    WithDirectory, // a folder called VXR_Member.vxr where the file should be
};

// Hashes the whole file with SHA-256 so that callers can compare its contents before and after. A
// path that cannot be opened yields an empty array, so an absent file compares equal before and
// after, and a file that appears in between shows up as a difference.
QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Replaces any earlier content. The QVERIFY and QCOMPARE fail the current test when the open fails
// or the write is short, but they only return from this helper, so the caller keeps running.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Makes the folder of the case in base; returns the --data value ("" for none).
QString prepareFolder(const QString &base, Folder folder)
{
    // Every case except None and Missing uses base/shop. Missing returns base/new/shop without
    // creating anything, so neither of its two levels exists.
    const QString dir = base + QStringLiteral("/shop");
    switch (folder) {
    case Folder::None:
        return {};
    case Folder::Missing:
        return base + QStringLiteral("/new/shop");
    case Folder::Empty:
        QDir().mkpath(dir);
        break;
    case Folder::WithShop:
        QDir().mkpath(dir);
        // Builds a working shop database under the standard name, so chooseDatabase finds an
        // existing shop and makes no offer.
        createShopFile(dir + u'/' + ShopFile,
                       { QStringLiteral("admin"), QStringLiteral("admin"), false });
        break;
    case Folder::WithDamagedFile:
        QDir().mkpath(dir);
        // The 20-byte line repeated 100 times gives a 2000-byte file. It is not empty, but it is
        // not a database either.
        writeFile(dir + u'/' + ShopFile, QByteArray("this is no database\n").repeated(100));
        break;
    case Folder::WithDirectory:
        // A directory carrying the database file's name, so that nothing can be opened or created
        // as a file at that path.
        QDir().mkpath(dir + u'/' + ShopFile);
        break;
    }
    // For Empty, WithShop, WithDamagedFile and WithDirectory, the --data value is base/shop.
    return dir;
}

// The login window of a program started on these settings: what it said and
// how it ended.
struct LoginOutcome
{
    // The texts the MessageRecorder received while the window was being shown, in order.
    QStringList messages;
    // The codes passed to the registry's exit callback. It stays empty when the program was not
    // asked to end.
    QList<int> exits;
};

// Builds the context from a Database on the given settings plus shop, login, message and clock
// objects, then shows the login window from a WindowRegistry. Messages are read straight after
// show(), so only what showing the window reports is collected.
LoginOutcome showLogin(const ConnectionSettings &settings)
{
    Database db(settings, QStringLiteral("start"));
    ShopSettings shop;
    LoginContext login;
    MessageRecorder messages;
    SystemClock clock;
    AppContext ctx { db, shop, login, messages, clock };
    LoginOutcome outcome;
    WindowRegistry reg(ctx, [&outcome](int code) { outcome.exits << code; });
    reg.login().show();
    outcome.messages = messages.shown();
    return outcome;
}

// The first-start dialog for a database file, shown and ready for typing.
struct NewShopDialog
{
    // Declared before form, so it is constructed first and destroyed last. The form is handed it
    // at construction.
    MessageRecorder messages;
    TNewShopForm form;

    // The dialog is shown and made the active window before any typing, so that key events reach
    // its fields. A failing QVERIFY here only ends the constructor early, not the test.
    explicit NewShopDialog(const QString &filePath) : form(messages, filePath)
    {
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }

    // Types into each field through the type helper and sets the sample box directly. shopName
    // defaults to 东街店, so cases that do not test the shop name need not give one.
    void fill(const QString &name, const QString &password, const QString &repeated, bool sample,
              const QString &shopName = QStringLiteral("东街店"))
    {
        type(child<QLineEdit>(form, "edtAdminName"), name);
        type(child<QLineEdit>(form, "edtPassword"), password);
        type(child<QLineEdit>(form, "edtRepeat"), repeated);
        type(child<QLineEdit>(form, "edtShopName"), shopName);
        child<QCheckBox>(form, "chkSample")->setChecked(sample);
    }
};

// The signed-in operator's group when name and password, typed as at the
// login window, sign in to the shop at path; empty when they do not.
QString signInGroup(const QString &path, const QString &name, const QString &password)
{
    // Opens the file as a database of its own. Both values pass through cleanTyped before signIn,
    // so the check compares what the dialog stored with what retyping the same keys yields, as in
    // the ' o'neil ' row of newShopIsCreated.
    ConnectionSettings settings;
    settings.filePath = path;
    Database db(settings, QStringLiteral("check"));
    db.open();
    const auto op = Operators(db).signIn(cleanTyped(name), cleanTyped(password));
    // When no operator signs in, the group is empty. The sample case relies on this for the sales
    // account of a plain shop.
    return op ? op->group : QString();
}

// Runs a one-row query on the database at path and reads the column named n, so the SQL must alias
// its value as n. A result of -1 means no row came back.
qint64 countRows(const QString &path, const QString &sql)
{
    ConnectionSettings settings;
    settings.filePath = path;
    Database db(settings, QStringLiteral("count"));
    db.open();
    Query q(db, sql);
    q.exec();
    return q.next() ? q.integer(QStringLiteral("n")) : -1;
}

struct ProcessResult
{
    // Stays -1 when the program timed out or did not exit normally, so such a run never matches an
    // expected code.
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the program named by VXR_MEMBER_PATH with the given environment and waits up to 60
// seconds. On timeout it kills the process, waits for it to end and returns the default result
// with empty output, so the test fails on the exit code. Output is read only after the process has
// finished, and it is decoded as UTF-8.
ProcessResult runProgram(const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VXR_MEMBER_PATH), args);
    ProcessResult r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash counts as -1, whatever exitCode() would report.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

// Q_DECLARE_METATYPE has to appear at global scope, so it follows the closing brace of the
// anonymous namespace. It lets Folder serve as a QTest data column.
Q_DECLARE_METATYPE(Folder)

class TestStartOptions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each slot ending in _data fills the table for the slot that follows it, and QtTest runs that
    // slot once per row.
    void commandLine_data();
    void commandLine();
    void versionAndHelpNeedNoDisplay_data();
    void versionAndHelpNeedNoDisplay();
    void aboutShowsTheVersion();
    void databaseChoice_data();
    void databaseChoice();
    void unopenableDatabaseGives0503_data();
    void unopenableDatabaseGives0503();
    void newShopChecks_data();
    void newShopChecks();
    void newShopIsCreated_data();
    void newShopIsCreated();
    void newShopFailureKeepsDialogOpen_data();
    void newShopFailureKeepsDialogOpen();
    void declinedOfferCreatesNothing_data();
    void declinedOfferCreatesNothing();
    // Has no data table. It answers the offer through the real modal dialog and then signs in.
    void offeredShopStartsTheProgram();
};

// Each row gives the arguments after the program name, the action and data folder that
// readCommandLine must produce, and pieces that its text must contain.
void TestStartOptions::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<QStringList>("textHas"); // pieces the printed text must hold

    using A = CommandLine::Action;
    // Expected folders are absolute: a relative --data is resolved against the working folder, and
    // ~ against the home folder.
    const QString home = QDir::homePath();
    const QString here = QDir::currentPath();
    const QString usage = QStringLiteral("--data <DIR>");
    // The version line must match exactly, trailing newline included. VXR_EXPECTED_VERSION is a
    // string-literal macro joined at compile time.
    const QString version = QStringLiteral("vxr-member " VXR_EXPECTED_VERSION "\n");

    QTest::newRow("no options") << QStringList() << A::Start << QString() << QStringList();
    QTest::newRow("data folder") << QStringList { QStringLiteral("--data"),
                                                  QStringLiteral("/srv/shop") }
                                 << A::Start << QStringLiteral("/srv/shop") << QStringList();
    // Both the --data=DIR form and a trailing slash are accepted, and the slash is dropped from
    // the result.
    QTest::newRow("data with equals and slash")
            << QStringList { QStringLiteral("--data=/srv/shop/") } << A::Start
            << QStringLiteral("/srv/shop") << QStringList();
    QTest::newRow("relative folder")
            << QStringList { QStringLiteral("--data"), QStringLiteral("shop") } << A::Start
            << here + QStringLiteral("/shop") << QStringList();
    QTest::newRow("home") << QStringList { QStringLiteral("--data"), QStringLiteral("~") }
                          << A::Start << home << QStringList();
    QTest::newRow("under home, as the desktop entry passes it")
            << QStringList { QStringLiteral("--data"), QStringLiteral("~/.local/share/vexaro") }
            << A::Start << home + QStringLiteral("/.local/share/vexaro") << QStringList();
    // Only ~ and ~/ are expanded. ~bob stays a literal name under the working folder.
    QTest::newRow("another user's home is a plain name")
            << QStringList { QStringLiteral("--data"), QStringLiteral("~bob/x") } << A::Start
            << here + QStringLiteral("/~bob/x") << QStringList();
    QTest::newRow("version") << QStringList { QStringLiteral("--version") } << A::ShowVersion
                             << QString() << QStringList { version };
    QTest::newRow("short version") << QStringList { QStringLiteral("-v") } << A::ShowVersion
                                   << QString() << QStringList { version };
    QTest::newRow("help") << QStringList { QStringLiteral("--help") } << A::ShowHelp << QString()
                          << QStringList { usage, QStringLiteral("--version") };
    // Once -h is present, the unknown option is not refused: help takes precedence.
    QTest::newRow("help wins over a wrong option")
            << QStringList { QStringLiteral("--bogus"), QStringLiteral("-h") } << A::ShowHelp
            << QString() << QStringList { usage };
    QTest::newRow("unknown option") << QStringList { QStringLiteral("--bogus") } << A::Refuse
                                    << QString() << QStringList { QStringLiteral("bogus"), usage };
    // --data with nothing after it is refused, and the message quotes the option.
    QTest::newRow("data without folder")
            << QStringList { QStringLiteral("--data") } << A::Refuse << QString()
            << QStringList { QStringLiteral("'--data'"), usage };
    // A folder made only of a blank counts as empty and is refused.
    QTest::newRow("empty folder") << QStringList { QStringLiteral("--data"), QStringLiteral(" ") }
                                  << A::Refuse << QString()
                                  << QStringList { QStringLiteral("--data 需要一个文件夹。"),
                                                   usage };
    // A bare argument is not taken as a data file. It is refused as an extra argument, and the
    // message names it.
    QTest::newRow("a file instead of an option")
            << QStringList { QStringLiteral("VXR_Member.vxr") } << A::Refuse << QString()
            << QStringList { QStringLiteral("多余的参数：VXR_Member.vxr"), usage };
}

void TestStartOptions::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, dataFolder);
    QFETCH(QStringList, textHas);

    // readCommandLine takes the whole argument list, so the program name is put first, where argv
    // holds it.
    const CommandLine read = readCommandLine(QStringList { QStringLiteral("vxr-member") } + args);
    QCOMPARE(read.action, action);
    QCOMPARE(read.dataFolder, dataFolder);
    // Only containment is checked, so the wording around the pieces may change.
    for (const QString &piece : textHas)
        QVERIFY2(read.text.contains(piece), qPrintable(read.text));
    // A start prints nothing: any text at all would be a message on a normal launch.
    if (action == CommandLine::Action::Start)
        QVERIFY(read.text.isEmpty());
}

// Rows with exit code 0 expect stdout to match exactly and stderr to be empty. The refused row
// expects exit code 2 and a fragment on stderr.
void TestStartOptions::versionAndHelpNeedNoDisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("errHas");

    QTest::newRow("version") << QStringList { QStringLiteral("--version") } << 0
                             << QStringLiteral("vxr-member " VXR_EXPECTED_VERSION "\n")
                             << QString();
    // Help output is checked in the test only for its usage line, so out is left empty here.
    QTest::newRow("help") << QStringList { QStringLiteral("--help") } << 0 << QString()
                          << QString();
    // Refused only once Qt has taken its own options, so on the offscreen platform.
    QTest::newRow("wrong option") << QStringList { QStringLiteral("--bogus") } << 2 << QString()
                                  << QStringLiteral("参数不正确");
}

void TestStartOptions::versionAndHelpNeedNoDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, errHas);

    // Starts from the test's own environment and removes both display variables, so the child has
    // no X11 or Wayland display to use.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // For version and help the platform variable is removed too, so those must finish without one.
    // The wrong-option row is given offscreen because, as its row says, it is refused only after
    // Qt has taken its own options.
    if (exitCode == 0)
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    else
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const ProcessResult r = runProgram(args, env);
    QCOMPARE(r.exitCode, exitCode);
    // The help text is long, so only the usage line is looked for. Every other row compares stdout
    // as a whole.
    if (args.first() == QLatin1String("--help"))
        QVERIFY2(r.out.contains(QStringLiteral("--data <DIR>")), qPrintable(r.out));
    else
        QCOMPARE(r.out, out);
    // An empty errHas means stderr must be completely empty.
    if (errHas.isEmpty())
        QCOMPARE(r.err, QString());
    else
        QVERIFY2(r.err.contains(errHas), qPrintable(r.err));
}

// The About window's label and versionText both have to carry VXR_EXPECTED_VERSION, so the GUI and
// the command line show the same version.
void TestStartOptions::aboutShowsTheVersion()
{
    TAboutUS about;
    about.show();
    QCOMPARE(child<QLabel>(about, "Label2")->text(),
             QStringLiteral("单机版  V" VXR_EXPECTED_VERSION));
    QCOMPARE(versionText(), QStringLiteral("vxr-member " VXR_EXPECTED_VERSION));
}

void TestStartOptions::databaseChoice_data()
{
    QTest::addColumn<Folder>("folder");
    QTest::addColumn<bool>("serverFromEnvironment");
    QTest::addColumn<QString>("fileFromEnvironment"); // VXR_DB_FILE, "" when unset
    QTest::addColumn<bool>("answer"); // what the operator says to the offer
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("filePath"); // relative to the case's folder ("" for --data's)

    // Without --data the chooser is expected to return this relative name unchanged; it is not
    // resolved against the working folder.
    const QString standard = QStringLiteral("VXR_Member.vxr");
    const QString other = QStringLiteral("/srv/other.vxr");
    // Without --data the program is as it always was, whatever is on disk.
    QTest::newRow("working folder")
            << Folder::None << false << QString() << true << false << true << standard;
    // VXR_DB_FILE is used only without --data. The "--data over the environment's file" row shows
    // --data winning.
    QTest::newRow("file named by the environment")
            << Folder::None << false << other << true << false << true << other;
    // For Missing and Empty the offer names data/VXR_Member.vxr. Declining means no database is
    // chosen, and accepting starts on that file.
    QTest::newRow("missing folder, offer declined")
            << Folder::Missing << false << QString() << false << true << false << QString();
    QTest::newRow("missing folder, shop created")
            << Folder::Missing << false << QString() << true << true << true << QString();
    QTest::newRow("empty folder, offer declined")
            << Folder::Empty << false << QString() << false << true << false << QString();
    QTest::newRow("empty folder, shop created")
            << Folder::Empty << false << QString() << true << true << true << QString();
    // An existing shop starts directly. The answer is false only to show that no offer is asked
    // for.
    QTest::newRow("folder with its shop")
            << Folder::WithShop << false << QString() << false << false << true << QString();
    QTest::newRow("--data over the environment's file")
            << Folder::WithShop << false << other << false << false << true << QString();
    // Something is there: the login window reports what cannot be opened.
    QTest::newRow("damaged file is never replaced")
            << Folder::WithDamagedFile << false << QString() << true << false << true << QString();
    QTest::newRow("folder in the file's place")
            << Folder::WithDirectory << false << QString() << true << false << true << QString();
    // A server kind from the environment takes precedence over --data, even over a missing folder,
    // and no offer is made.
    QTest::newRow("server from the environment")
            << Folder::Missing << true << QString() << true << false << true << QString();
}

void TestStartOptions::databaseChoice()
{
    QFETCH(Folder, folder);
    QFETCH(bool, serverFromEnvironment);
    QFETCH(QString, fileFromEnvironment);
    QFETCH(bool, answer);
    QFETCH(bool, offered);
    QFETCH(bool, starts);
    QFETCH(QString, filePath);

    // Each row works in a fresh temporary folder, which QTemporaryDir removes when the row ends.
    QTemporaryDir base;
    const QString data = prepareFolder(base.path(), folder);
    // Recorded before choosing, so that the final check can tell whether chooseDatabase created
    // the folder.
    const bool folderExisted = !data.isEmpty() && QFileInfo::exists(data);
    const QStringList before = data.isEmpty()
            ? QStringList()
            : QDir(data).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);

    EnvironmentSettings environment;
    if (serverFromEnvironment)
        environment.kind = DatabaseKind::Server;
    environment.file = fileFromEnvironment;

    QStringList offers;
    // The callback records every path it is asked about and answers from the row, without any
    // window.
    const auto chosen = chooseDatabase(data, environment, [&](const QString &path) {
        offers << path;
        return answer;
    });

    // An empty filePath in a row means the standard file in the --data folder, for example
    // base/shop/VXR_Member.vxr for Empty. Otherwise the row's value is expected unchanged.
    const QString expectedPath =
            filePath.isEmpty() ? data + QStringLiteral("/VXR_Member.vxr") : filePath;
    // When offered, exactly one offer with that path must have been made, and none otherwise, so
    // the chooser must not ask twice.
    QCOMPARE(offers, offered ? QStringList { expectedPath } : QStringList());
    QCOMPARE(chosen.has_value(), starts);
    if (starts) {
        // For a server the file path is not compared.
        QCOMPARE(chosen->kind, serverFromEnvironment ? DatabaseKind::Server : DatabaseKind::File);
        if (!serverFromEnvironment)
            QCOMPARE(chosen->filePath, expectedPath);
    }
    // Choosing creates nothing: no folder, no file.
    if (!data.isEmpty()) {
        QCOMPARE(QFileInfo::exists(data), folderExisted);
        if (folderExisted)
            QCOMPARE(QDir(data).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
    }
}

// Cases where the chosen file is missing without --data, or exists but cannot be opened as a
// database. None of them leads to an offer.
void TestStartOptions::unopenableDatabaseGives0503_data()
{
    QTest::addColumn<Folder>("folder");
    QTest::newRow("no --data, no file in the working folder") << Folder::None;
    QTest::newRow("--data, damaged file") << Folder::WithDamagedFile;
    QTest::newRow("--data, a folder in the file's place") << Folder::WithDirectory;
}

void TestStartOptions::unopenableDatabaseGives0503()
{
    QFETCH(Folder, folder);

    QTemporaryDir base;
    const QString data = prepareFolder(base.path(), folder);
    // Saved so that the working folder can be restored after the login window has run.
    const QString working = QDir::currentPath();
    // Without --data the file is looked up in the working folder.
    QVERIFY(QDir::setCurrent(base.path()));
    // The file the chooser is expected to pick: the standard name in base when there is no --data,
    // otherwise the standard name in the prepared folder.
    const QString file = (data.isEmpty() ? base.path() : data) + QStringLiteral("/VXR_Member.vxr");
    // Empty when nothing readable is there. The comparison at the end still catches a file
    // appearing.
    const QByteArray bytesBefore = digest(file);

    bool offered = false;
    // The callback would answer yes, so the only way to get no offer is that the chooser never
    // asked.
    const auto chosen = chooseDatabase(data, EnvironmentSettings(), [&](const QString &) {
        offered = true;
        return true;
    });
    QVERIFY(!offered);
    QVERIFY(chosen);
    // Showing the login window attempts the connection. This happens before the working folder is
    // restored, so the relative standard name still resolves inside base.
    const LoginOutcome outcome = showLogin(*chosen);
    QVERIFY(QDir::setCurrent(working));

    // The error number, and why as its detail.
    QCOMPARE(outcome.messages.size(), 1);
    // The single message must begin with texts::ConnectionError followed by a detail heading.
    // Whatever follows the heading is not compared.
    QVERIFY2(outcome.messages.first().startsWith(texts::ConnectionError
                                                 + QStringLiteral("\n\n详细信息：")),
             qPrintable(outcome.messages.first()));
    // Exactly one exit request, with code 0, follows the error.
    QCOMPARE(outcome.exits, QList<int> { 0 });
    // Nothing written: no new file, and what was there is as it was.
    QCOMPARE(digest(file), bytesBefore);
    // Without --data nothing at all may appear in base, not even an empty database file.
    if (folder == Folder::None)
        QVERIFY(QDir(base.path()).isEmpty());
}

// Each row leaves one input wrong and names both the expected message and the field that must
// receive focus.
void TestStartOptions::newShopChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("shopName");

    QTest::newRow("no name") << QString() << QStringLiteral("pw") << QStringLiteral("pw")
                             << QStringLiteral("请输入操作员！") << QStringLiteral("edtAdminName")
                             << QStringLiteral("东街店");
    // A name made only of blanks counts as empty, as do the password and shop name of blanks in
    // the rows below.
    QTest::newRow("name of blanks") << QStringLiteral("   ") << QStringLiteral("pw")
                                    << QStringLiteral("pw") << QStringLiteral("请输入操作员！")
                                    << QStringLiteral("edtAdminName") << QStringLiteral("东街店");
    QTest::newRow("no password") << QStringLiteral("boss") << QString() << QStringLiteral("pw")
                                 << QStringLiteral("请输入密码！") << QStringLiteral("edtPassword")
                                 << QStringLiteral("东街店");
    QTest::newRow("password of blanks")
            << QStringLiteral("boss") << QStringLiteral("  ") << QStringLiteral("  ")
            << QStringLiteral("请输入密码！") << QStringLiteral("edtPassword")
            << QStringLiteral("东街店");
    QTest::newRow("not repeated") << QStringLiteral("boss") << QStringLiteral("pw") << QString()
                                  << QStringLiteral("请重复输入密码！")
                                  << QStringLiteral("edtRepeat") << QStringLiteral("东街店");
    // Passwords that differ only in case count as different. Focus goes back to the password
    // field, not to the repeat field.
    QTest::newRow("repeated differently")
            << QStringLiteral("boss") << QStringLiteral("secret") << QStringLiteral("secreT")
            << QStringLiteral("两次输入密码不一样！") << QStringLiteral("edtPassword")
            << QStringLiteral("东街店");
    // Name and both passwords are valid here, so the shop-name check is reached.
    QTest::newRow("no shop name") << QStringLiteral("boss") << QStringLiteral("pw")
                                  << QStringLiteral("pw") << QStringLiteral("请输入店名！")
                                  << QStringLiteral("edtShopName") << QString();
    QTest::newRow("shop name of blanks") << QStringLiteral("boss") << QStringLiteral("pw")
                                         << QStringLiteral("pw") << QStringLiteral("请输入店名！")
                                         << QStringLiteral("edtShopName") << QStringLiteral("   ");
}

void TestStartOptions::newShopChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, repeated);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, shopName);

    QTemporaryDir base;
    // The test never creates this folder, so its absence at the end shows that the dialog wrote
    // nothing.
    const QString folder = base.filePath(QStringLiteral("shop"));
    NewShopDialog d(folder + QStringLiteral("/VXR_Member.vxr"));
    d.fill(name, password, repeated, true, shopName);
    // Pressing Enter in the repeat field submits the dialog.
    pressEnter(child<QLineEdit>(d.form, "edtRepeat"));

    // Exactly one message per attempt: the first failing check stops the others.
    QCOMPARE(d.messages.shown(), QStringList { message });
    QCOMPARE(focusName(d.form), focus);
    QVERIFY(d.form.isVisible());
    // QDialog's result stays Rejected, its value before any accept, while the dialog remains open.
    QCOMPARE(d.form.result(), int(QDialog::Rejected));
    // What was typed stays, and nothing is on disk.
    QCOMPARE(child<QLineEdit>(d.form, "edtPassword")->text(), password);
    QVERIFY(!QFileInfo::exists(folder));
}

void TestStartOptions::newShopIsCreated_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<bool>("sample");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<qint64>("operators");
    QTest::addColumn<QString>("shopName");
    QTest::addColumn<QStringList>("stores");

    // The sample shop brings its salesperson: two operators instead of one.
    // Without the sample the shop's store is the one named here; the sample
    // brings its own two before it.
    QTest::newRow("plain shop") << QStringLiteral("boss") << QStringLiteral("s3cret")
                                << QStringLiteral("s3cret") << false << QStringLiteral("boss")
                                << qint64(1) << QStringLiteral("东街店")
                                << QStringList { QStringLiteral("东街店") };
    QTest::newRow("with the sample shop")
            << QStringLiteral("店长") << QStringLiteral("pw") << QStringLiteral("pw") << true
            << QStringLiteral("店长") << qint64(2) << QStringLiteral("东街店")
            << QStringList { QStringLiteral("总店"), QStringLiteral("东门分店"),
                             QStringLiteral("东街店") };
    // Blanks around the name, password and shop name are trimmed, and the straight apostrophe is
    // stored as ’. The repeat "it's" matches " it's " once trimmed.
    QTest::newRow("blanks around, apostrophes")
            << QStringLiteral(" o'neil ") << QStringLiteral(" it's ") << QStringLiteral("it's")
            << false << QStringLiteral("o’neil") << qint64(1) << QStringLiteral(" Anne's ")
            << QStringList { QStringLiteral("Anne’s") };
}

void TestStartOptions::newShopIsCreated()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, repeated);
    QFETCH(bool, sample);
    QFETCH(QString, storedName);
    QFETCH(qint64, operators);
    QFETCH(QString, shopName);
    QFETCH(QStringList, stores);

    // In a session that leaves new files readable by everyone, the shop is the
    // owner's alone all the same.
    const ScopedUmask umask(022);
    QTemporaryDir base;
    // Two levels are missing: both are made.
    const QString path = base.filePath(QStringLiteral("a/b/VXR_Member.vxr"));
    NewShopDialog d(path);
    // The dialog shows the folder it is going to create, base/a/b.
    QVERIFY(child<QLabel>(d.form, "lblFolder")
                    ->text()
                    .contains(base.filePath(QStringLiteral("a/b"))));
    // The name field must have focus as soon as the dialog opens.
    QCOMPARE(focusName(d.form), QStringLiteral("edtAdminName"));
    d.fill(name, password, repeated, sample, shopName);
    // Here OK is clicked with the mouse, whereas the failing checks submit with Enter.
    QTest::mouseClick(child<QPushButton>(d.form, "BtnOk"), Qt::LeftButton);

    // Success is reported once and names the operator as stored, for example o’neil rather than
    // the typed ' o'neil '.
    QCOMPARE(d.messages.shown(),
             QStringList { QStringLiteral("新店铺已创建，请用操作员 %1 和刚才输入的密码登录。")
                                   .arg(storedName) });
    QCOMPARE(d.form.result(), int(QDialog::Accepted));
    QVERIFY(!d.form.isVisible());
    QVERIFY(QFileInfo(path).isFile());
    // QDir::Files lists only plain files, so no other file may lie beside the database.
    QCOMPARE(QDir(base.filePath(QStringLiteral("a/b"))).entryList(QDir::Files),
             QStringList { QStringLiteral("VXR_Member.vxr") });
    // modeOf gives permissions as octal text. Both folders that were made must be 700, and the
    // file 600.
    QCOMPARE(modeOf(base.filePath(QStringLiteral("a"))), QStringLiteral("700"));
    QCOMPARE(modeOf(base.filePath(QStringLiteral("a/b"))), QStringLiteral("700"));
    QCOMPARE(modeOf(path), QStringLiteral("600"));

    // Typed again at the login window as it was typed here, it signs in as administrator.
    QCOMPARE(signInGroup(path, name, password), QStringLiteral("99"));
    QCOMPARE(countRows(path, QStringLiteral("select count(*) as n from Admin")), operators);
    // The sales/sales account exists, with group 1, only when the sample was chosen. Otherwise the
    // sign-in fails and the group is empty.
    QCOMPARE(signInGroup(path, QStringLiteral("sales"), QStringLiteral("sales")),
             sample ? QStringLiteral("1") : QString());
    ConnectionSettings settings;
    settings.filePath = path;
    Database db(settings, QStringLiteral("stores"));
    db.open();
    QStringList names;
    // Lists the stores for the argument "0". In the expected order, the sample's two stores come
    // before the shop's own.
    for (const StoreChoice &store : ShopLists(db).stores(QStringLiteral("0")))
        names << store.name;
    QCOMPARE(names, stores);
}

void TestStartOptions::newShopFailureKeepsDialogOpen_data()
{
    QTest::addColumn<QString>("obstacle"); // "file": the folder's place is a file; "shop": the
                                           // database appeared meanwhile
    QTest::addColumn<QString>("messageStart");
    QTest::newRow("folder cannot be made")
            << QStringLiteral("file") << QStringLiteral("无法创建数据文件夹：");
    QTest::newRow("database appeared meanwhile")
            << QStringLiteral("shop") << QStringLiteral("数据库文件已存在，不会覆盖：");
}

void TestStartOptions::newShopFailureKeepsDialogOpen()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, messageStart);

    QTemporaryDir base;
    QString path;
    QString untouched; // a file that must keep its bytes
    // A plain file called shop makes base/shop/VXR_Member.vxr impossible, because its parent
    // folder cannot be created.
    if (obstacle == QLatin1String("file")) {
        untouched = base.filePath(QStringLiteral("shop"));
        writeFile(untouched, "a plain file");
        path = untouched + QStringLiteral("/VXR_Member.vxr");
    } else {
        // This path is free when the dialog opens. The file is written only after the dialog is
        // up.
        path = base.filePath(QStringLiteral("VXR_Member.vxr"));
        untouched = path;
    }
    NewShopDialog d(path);
    // Another program puts a file in place after the dialog came up.
    if (obstacle == QLatin1String("shop"))
        writeFile(path, "someone else's");
    // The digest is taken after the obstacle is in place, so any change the dialog makes to it is
    // detected.
    const QByteArray before = digest(untouched);

    d.fill(QStringLiteral("boss"), QStringLiteral("pw"), QStringLiteral("pw"), false);
    QTest::mouseClick(child<QPushButton>(d.form, "BtnOk"), Qt::LeftButton);

    QCOMPARE(d.messages.shown().size(), 1);
    // Only the start of the message is compared; the rest is not.
    QVERIFY2(d.messages.last().startsWith(messageStart), qPrintable(d.messages.last()));
    QVERIFY(d.form.isVisible());
    // What was typed survives the failure, so the operator can try again.
    QCOMPARE(child<QLineEdit>(d.form, "edtAdminName")->text(), QStringLiteral("boss"));
    QCOMPARE(digest(untouched), before);
    // base still holds only the obstacle: there is no partial folder and no second file.
    QCOMPARE(QDir(base.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList { QFileInfo(untouched).fileName() });
}

// Three ways to leave the dialog without a shop. The row names are what the test log shows.
void TestStartOptions::declinedOfferCreatesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("退出") << QStringLiteral("button");
    QTest::newRow("close box") << QStringLiteral("close");
    QTest::newRow("Esc is no answer, then 退出") << QStringLiteral("escape");
}

void TestStartOptions::declinedOfferCreatesNothing()
{
    QFETCH(QString, how);

    QTemporaryDir base;
    // Two levels of missing folders, so even a partial creation would leave new behind in base.
    const QString folder = base.filePath(QStringLiteral("new/shop"));
    NewShopDialog d(folder + QStringLiteral("/VXR_Member.vxr"));
    d.fill(QStringLiteral("boss"), QStringLiteral("pw"), QStringLiteral("pw"), true);
    if (how == QLatin1String("close")) {
        // close() sends the same close event that the window's close box does.
        d.form.close();
    } else {
        if (how == QLatin1String("escape")) {
            QTest::keyClick(child<QLineEdit>(d.form, "edtRepeat"), Qt::Key_Escape);
            // Escape normally rejects a QDialog. Here the dialog must stay open, and 退出 is then
            // pressed.
            QVERIFY(d.form.isVisible());
        }
        QTest::mouseClick(child<QPushButton>(d.form, "BtnCancel"), Qt::LeftButton);
    }

    // Whichever way it ends, the dialog must be hidden, rejected and silent, and base must stay
    // empty even though every field was valid.
    QVERIFY(!d.form.isVisible());
    QCOMPARE(d.form.result(), int(QDialog::Rejected));
    QVERIFY(d.messages.shown().isEmpty());
    QVERIFY(QDir(base.path()).isEmpty());
}

void TestStartOptions::offeredShopStartsTheProgram()
{
    // The whole first start: an empty data folder, the offer answered in the
    // real dialog, then the login window signs the new administrator in.
    QTemporaryDir base;
    // vexaro does not exist yet, so chooseDatabase treats it as a missing folder and makes the
    // offer.
    const QString data = base.filePath(QStringLiteral("vexaro"));
    MessageRecorder offerMessages;
    bool answered = false;
    const auto chosen = chooseDatabase(data, EnvironmentSettings(), [&](const QString &path) {
        TNewShopForm form(offerMessages, path);
        // exec() blocks in its own event loop, so the typing happens in the second callback, which
        // withModal runs against the open modal dialog. Its result seen is required, together with
        // Accepted, for a yes.
        const bool seen = withModal(
                [&form] { form.exec(); },
                [&](QWidget &dialog) {
                    // Ensures the modal window found is this very form and not some other dialog.
                    QCOMPARE(&dialog, static_cast<QWidget *>(&form));
                    type(child<QLineEdit>(dialog, "edtAdminName"), QStringLiteral("boss"));
                    type(child<QLineEdit>(dialog, "edtPassword"), QStringLiteral("pw"));
                    type(child<QLineEdit>(dialog, "edtRepeat"), QStringLiteral("pw"));
                    type(child<QLineEdit>(dialog, "edtShopName"), QStringLiteral("东街店"));
                    // Pressing Enter in the shop name field submits the dialog.
                    pressEnter(child<QLineEdit>(dialog, "edtShopName"));
                    answered = true;
                });
        // A yes needs both a seen modal and an accepted dialog. A dialog closed any other way
        // declines the offer.
        return seen && form.result() == QDialog::Accepted;
    });
    QVERIFY(answered);
    QVERIFY(chosen);
    // The chosen file is the one the dialog has just written.
    QCOMPARE(chosen->filePath, data + QStringLiteral("/VXR_Member.vxr"));

    // The same setup as in showLogin, written out inline so the login form itself can be typed
    // into.
    Database db(*chosen, QStringLiteral("first"));
    ShopSettings shop;
    LoginContext login;
    MessageRecorder messages;
    SystemClock clock;
    AppContext ctx { db, shop, login, messages, clock };
    QList<int> exits;
    WindowRegistry reg(ctx, [&exits](int code) { exits << code; });
    TLoginForm &form = reg.login();
    form.show();
    // No admin/admin in this shop: the login window does not offer it.
    QVERIFY(!child<QLabel>(form, "Label6")->isVisible());
    QTest::keyClicks(child<QLineEdit>(form, "edtUserName"), QStringLiteral("boss"));
    QTest::keyClicks(child<QLineEdit>(form, "edtUserPWD"), QStringLiteral("pw"));
    // Pressing Return in the password field submits the login.
    QTest::keyClick(child<QLineEdit>(form, "edtUserPWD"), Qt::Key_Return);
    // A successful sign-in shows no message, requests no exit and records group 99 in the login
    // context.
    QVERIFY(messages.shown().isEmpty());
    QVERIFY(exits.isEmpty());
    QCOMPARE(login.MyAdminGroup, QStringLiteral("99"));
}

QTEST_MAIN(TestStartOptions)
#include "tst_start_options.moc"
