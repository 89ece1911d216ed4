// vxr-initdb: makes a new shop database, or brings an older one up to date.
//
//   vxr-initdb [--demo] [--admin-name NAME] [PASSWORD OPTION] [--shop-name NAME] [FILE]
//   vxr-initdb --server [--demo] [--admin-name NAME] [PASSWORD OPTION] [--shop-name NAME]
// where the password option is --ask-admin-password, --admin-password-file FILE
// (- for standard input) or --admin-password PW (seen by every user in ps).
//   vxr-initdb --upgrade [--server | FILE]
//   vxr-initdb --check [--server | FILE]

#include "data/Database.h"
#include "data/DaySummary.h"
#include "data/DayTenders.h"
#include "data/InputChecks.h"
#include "data/Members.h"
#include "data/NewShop.h"
#include "data/OperatorNames.h"
#include "data/PrivateFiles.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/RowCounts.h"
#include "data/Schema.h"
#include "data/UserError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <optional>
#include <termios.h>
#include <unistd.h>

using namespace vxr;

namespace {

// One stdout stream, shared by every report line.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// One stderr stream; readHidden also writes its prompts here, so stdout carries only results.
QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Compares a daily summary with the base tables and builds it again when a day
// disagrees (written around its triggers: a TRUNCATE, triggers dropped). Says
// so when it did, and, when asked, that they agree.
void checkSummary(const Database &db, bool sayWhenRight, QList<QDate> (*check)(const Database &),
                  void (*rebuild)(const Database &), const QString &summary, const QString &records)
{
    // rebuild is called once for the whole database whenever the list is non-empty. The message
    // takes the list's size as the count of days, and its first and last entries as the range; for
    // 3 differing days it names those two dates.
    const QList<QDate> differ = check(db);
    if (differ.isEmpty()) {
        if (sayWhenRight)
            out() << QStringLiteral("%1与%2一致。").arg(summary, records) << Qt::endl;
        return;
    }
    rebuild(db);
    out() << QStringLiteral("%1有 %2 天与%3不符（%4 至 %5），已按%3重建。")
                     .arg(summary)
                     .arg(differ.size())
                     .arg(records, differ.first().toString(QStringLiteral("yyyy-MM-dd")),
                          differ.last().toString(QStringLiteral("yyyy-MM-dd")))
          << Qt::endl;
}

// Sales summary first, then tenders summary; each is checked and rebuilt on its own, so one
// disagreeing leaves the other untouched.
void checkDailyFigures(const Database &db, bool sayWhenRight)
{
    checkSummary(db, sayWhenRight, daysummary::check, daysummary::rebuild,
                 QStringLiteral("每日汇总"), QStringLiteral("销售记录"));
    checkSummary(db, sayWhenRight, daytenders::check, daytenders::rebuild,
                 QStringLiteral("每日收款汇总"), QStringLiteral("收款记录"));
}

// The same for the member register's kept row count.
void checkRowCounts(const Database &db, bool sayWhenRight)
{
    // compare yields the kept count and the actual count. For example, with 120 kept and 118
    // actual the count is rebuilt, and then both numbers are printed.
    const QString table = QString::fromLatin1(rowcounts::MemberTable);
    const rowcounts::Comparison counts = rowcounts::compare(db, table);
    if (counts.agrees()) {
        if (sayWhenRight)
            out() << QStringLiteral("会员人数与会员资料一致（%1人）。").arg(counts.actual)
                  << Qt::endl;
        return;
    }
    rowcounts::rebuild(db, table);
    out() << QStringLiteral("会员人数记为%1人，会员资料中有%2人，已按会员资料重算。")
                     .arg(counts.kept)
                     .arg(counts.actual)
          << Qt::endl;
}

// Members that share a mobile number once it is cleaned, and operators nobody
// can sign in as. Both are the shop's to settle, so they are only said: no
// member and no operator is changed.
void reportRegisterProblems(const Database &db)
{
    // At most this many shared numbers are listed; with 13, ten lines are printed and then "另有3个".
    constexpr int Shown = 10;
    const QList<SharedMobile> shared = Members(db).sharedMobiles();
    if (!shared.isEmpty()) {
        out() << QStringLiteral(
                         "有 %1 个手机号码登记在几个会员名下（去掉空格、短横线和前面的+86或0086后相同），"
                         "会员资料没有改动，请在会员资料中改正：")
                         .arg(shared.size())
              << Qt::endl;
        for (qsizetype i = 0; i < shared.size() && i < Shown; ++i) {
            QStringList members;
            // Each member of a shared number is shown as card（name）, joined with "、".
            for (const auto &[card, name] : shared[i].members)
                members << QStringLiteral("%1（%2）").arg(card, name);
            out() << QStringLiteral("  %1：%2")
                             .arg(shared[i].mobile, members.join(QStringLiteral("、")))
                  << Qt::endl;
        }
        if (shared.size() > Shown)
            out() << QStringLiteral("  另有%1个").arg(shared.size() - Shown) << Qt::endl;
    }
    // Unusable operator names are listed on one line together with the character limit, and
    // nothing is renamed.
    const QStringList names = operatornames::unusable(db);
    if (!names.isEmpty())
        out() << QStringLiteral(
                         "这些操作员无法登录（名称前后有空格、含撇号或控制字符，或超过%1个字）："
                         "%2。请在 设置 → 操作员管理 中改名。")
                         .arg(operatornames::MaxCharacters)
                         .arg(names.join(QStringLiteral("、")))
              << Qt::endl;
}

// sayWhenRight is true, so every check reports even when it agrees. The result is 0 even when a
// summary or count had to be rebuilt; any failure arrives as a UserError in main.
int checkDatabase(const ConnectionSettings &settings)
{
    Database db(settings);
    db.open();
    checkDailyFigures(db, true);
    checkRowCounts(db, true);
    reportRegisterProblems(db);
    return 0;
}

// schema::upgrade returns the version the database had before; when it equals CurrentVersion
// nothing needed upgrading. The checks run after the upgrade, on the current schema, and stay
// silent unless something differs.
int upgradeDatabase(const ConnectionSettings &settings)
{
    Database db(settings);
    db.open();
    const int from = schema::upgrade(db);
    checkDailyFigures(db, false);
    checkRowCounts(db, false);
    reportRegisterProblems(db);
    if (from == schema::CurrentVersion)
        out() << QStringLiteral("数据库已是最新版本 %1。").arg(from) << Qt::endl;
    else
        out() << QStringLiteral("数据库已从版本 %1 升级到 %2。")
                         .arg(from)
                         .arg(schema::CurrentVersion)
              << Qt::endl;
    return 0;
}

// The printed path is made absolute with native separators after createShopFile has returned.
int createFile(const QString &path, const NewShop &shop)
{
    createShopFile(path, shop);
    out() << QStringLiteral("已创建数据库：%1")
                     .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()))
          << Qt::endl;
    return 0;
}

// Only the kind is set on default settings; unlike --upgrade and --check, no file path is
// involved.
int createServer(const NewShop &shop)
{
    ConnectionSettings settings;
    settings.kind = DatabaseKind::Server;
    createServerShop(settings, shop);
    out() << QStringLiteral("已在服务器上创建数据库。") << Qt::endl;
    return 0;
}

// The first line of a file, or of standard input for "-": a password that
// never appears on a command line.
std::optional<QString> passwordFromFile(const QString &path)
{
    // "-" opens standard input through QFile; any other path is opened by name. The comma
    // expression keeps both in one initializer so opened can stay const.
    QFile file;
    const bool opened = path == QLatin1String("-")
            ? file.open(stdin, QIODevice::ReadOnly)
            : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened)
        return std::nullopt;
    // Only the first line is used. Trailing CR and LF are removed, so a file with Windows line
    // ends gives the same password, and an empty file gives an empty password.
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// One line read from the terminal without showing it.
std::optional<QString> readHidden(FILE *tty, const QString &prompt)
{
    // The prompt goes to stderr and is flushed before reading, so it shows even while stdout is
    // redirected.
    err() << prompt << Qt::flush;
    termios before {};
    const int fd = fileno(tty);
    // tcgetattr fails when the stream isn't a terminal; echo is then left alone, but a line is
    // still read.
    const bool terminal = tcgetattr(fd, &before) == 0;
    if (terminal) {
        termios quiet = before;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH throws away input typed before the switch, so nothing typed ahead becomes part
        // of the password.
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    // fgets reads at most 255 bytes; anything longer is cut there, and the rest of the line stays
    // unread.
    char buffer[256];
    const bool read = std::fgets(buffer, sizeof buffer, tty) != nullptr;
    // Echo is restored before the result is checked, so a failed read doesn't leave the terminal
    // silent.
    if (terminal)
        tcsetattr(fd, TCSAFLUSH, &before);
    // Ends the prompt's line, since the user's Enter was not echoed.
    err() << Qt::endl;
    if (!read)
        return std::nullopt;
    QByteArray line(buffer);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// Asked at the terminal twice, without echo; nothing when there is no terminal
// or the two differ.
std::optional<QString> askPassword()
{
    // /dev/tty is opened instead of standard input, so the prompt works even when standard input
    // is redirected.
    FILE *tty = std::fopen("/dev/tty", "r+");
    if (!tty) {
        err() << QStringLiteral("没有终端，无法询问密码：请用 --admin-password-file。") << Qt::endl;
        return std::nullopt;
    }
    const std::optional<QString> first = readHidden(tty, QStringLiteral("第一个管理员的密码："));
    // The second prompt only comes when the first read succeeded.
    const std::optional<QString> second =
            first ? readHidden(tty, QStringLiteral("再输入一次：")) : std::nullopt;
    // The terminal is closed before the two answers are compared, on every path after it was
    // opened.
    std::fclose(tty);
    if (!first || !second)
        return std::nullopt;
    if (*first != *second) {
        err() << QStringLiteral("两次输入的密码不一样。") << Qt::endl;
        return std::nullopt;
    }
    return first;
}

} // namespace

int main(int argc, char *argv[])
{
    // Members' personal data: whatever this process makes is its owner's alone.
    keepNewFilesPrivate();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vxr-initdb"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("创建新的会员管理数据库，或升级已有的数据库。"));
    parser.addHelpOption();
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("加入示例店铺的数据。"));
    const QCommandLineOption server(
            QStringLiteral("server"),
            QStringLiteral("在 PostgreSQL 服务器上创建（按 libpq 的 PGHOST 等设置连接）。"));
    const QCommandLineOption upgrade(QStringLiteral("upgrade"),
                                     QStringLiteral("把已有的数据库升级到当前版本。"));
    const QCommandLineOption adminName(QStringLiteral("admin-name"),
                                       QStringLiteral("第一个管理员的名称（默认 admin）。"),
                                       QStringLiteral("NAME"), QStringLiteral("admin"));
    const QCommandLineOption adminPassword(
            QStringLiteral("admin-password"),
            QStringLiteral("第一个管理员的密码（默认 admin）。命令行上的密码别的用户也能看到"
                           "（ps），请改用 --ask-admin-password 或 --admin-password-file。"),
            QStringLiteral("PW"), QStringLiteral("admin"));
    const QCommandLineOption adminPasswordFile(
            QStringLiteral("admin-password-file"),
            QStringLiteral("从文件的第一行读取第一个管理员的密码（- 为标准输入）。"),
            QStringLiteral("FILE"));
    const QCommandLineOption askAdminPassword(
            QStringLiteral("ask-admin-password"),
            QStringLiteral("在终端上询问第一个管理员的密码（不显示，输入两次）。"));
    const QCommandLineOption shopName(
            QStringLiteral("shop-name"),
            QStringLiteral(
                    "本店的店名，作为店名管理中的第一家店（不加 --demo 时，没有它就没有店名，"
                    "消费前要先在 设置 → 店名管理 中添加）。"),
            QStringLiteral("NAME"));
    const QCommandLineOption check(
            QStringLiteral("check"),
            QStringLiteral("核对每日汇总、每日收款汇总与销售、收款记录，不符时重建；"
                           "报告重复的会员手机号码和无法登录的操作员名称（不改动）。"));
    parser.addOptions({ demo, server, upgrade, check, adminName, adminPassword, adminPasswordFile,
                        askAdminPassword, shopName });
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("数据库文件（默认 VXR_Member.vxr）。"));
    // process prints the help or an option error and ends the program by itself; exit code 2 is
    // used only by the checks below.
    parser.process(app);

    const QStringList files = parser.positionalArguments();
    // Here only --server selects the server, so FILE is refused only together with that flag.
    if (files.size() > 1 || (parser.isSet(server) && !files.isEmpty())) {
        err() << QStringLiteral("参数不正确。") << Qt::endl << parser.helpText();
        return 2;
    }
    // Without FILE the database file is looked for in the current folder.
    const QString path = files.isEmpty() ? QStringLiteral("VXR_Member.vxr") : files.first();
    // Each password option counts once; giving two or three is exit code 2.
    const int passwordOptions = int(parser.isSet(adminPassword))
            + int(parser.isSet(adminPasswordFile)) + int(parser.isSet(askAdminPassword));
    if (passwordOptions > 1) {
        err() << QStringLiteral("密码只能用一种方式给出。") << Qt::endl << parser.helpText();
        return 2;
    }
    // Starts as --admin-password's value, which defaults to "admin", so password has a value here
    // and *password below is filled. The file and the prompt replace it only when a database is
    // being created.
    std::optional<QString> password = parser.value(adminPassword);
    // With both --upgrade and --check set, nothing is created, and --upgrade wins.
    const bool creating = !parser.isSet(upgrade) && !parser.isSet(check);
    if (creating && parser.isSet(adminPasswordFile)) {
        password = passwordFromFile(parser.value(adminPasswordFile));
        if (!password) {
            err() << QStringLiteral("无法读取密码文件：%1").arg(parser.value(adminPasswordFile))
                  << Qt::endl;
            return 2;
        }
    } else if (creating && parser.isSet(askAdminPassword)) {
        password = askPassword();
        if (!password)
            return 2;
    }
    // Stored in the form the sign-in compares: trimmed, apostrophes replaced.
    const NewShop shop { cleanTyped(parser.value(adminName)), cleanTyped(*password),
                         parser.isSet(demo), cleanTyped(parser.value(shopName)) };
    // The first operator and shop name are checked in every mode, including --upgrade and --check,
    // before any database is opened. A Refusal is exit code 2.
    try {
        checkFirstOperator(shop);
        checkStoreName(shop);
    } catch (const Refusal &e) {
        err() << e.message() << Qt::endl;
        return 2;
    }

    try {
        // --upgrade takes precedence when --check is also set.
        if (parser.isSet(upgrade) || parser.isSet(check)) {
            // The settings start empty; a server database gets its kind, and a file database gets
            // the path chosen above.
            ConnectionSettings settings;
            if (parser.isSet(server))
                settings.kind = DatabaseKind::Server;
            else
                settings.filePath = path;
            return parser.isSet(upgrade) ? upgradeDatabase(settings) : checkDatabase(settings);
        }
        if (parser.isSet(server))
            return createServer(shop);
        return createFile(path, shop);
    } catch (const UserError &e) {
        err() << e.message() << Qt::endl;
        if (!e.detail().isEmpty())
            err() << QStringLiteral("详细信息：") << e.detail() << Qt::endl;
        return 1;
    }
}
