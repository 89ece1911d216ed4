// vxr-backup: makes a proven backup of the shop database, lists the backups, or
// restores one.
//
//   vxr-backup [--server] [--dir DIR] [--keep N] [FILE]
//   vxr-backup --list [--server] [--dir DIR] [FILE]
//   vxr-backup --restore BACKUP [--server] [--dir DIR] [FILE]
//
// Exit codes: 0 done, 1 the backup or restore failed or was refused, 2 wrong arguments.

#include "backup/BackupService.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/PrivateFiles.h"
#include "data/Schema.h"
#include "data/UserError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

using namespace vxr;

namespace {

// One stdout stream, made on first use and shared by every message; Qt::endl flushes it after each
// line.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// The same for stderr, which carries the argument errors and the failure messages from main.
QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Makes a possibly relative path absolute and gives it the platform's separators, so a printed
// path can be copied as it stands.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Prints the new backup's path, then one line for each old backup named in made.removed, quoting
// the keep count from the settings; a UserError thrown by make skips all of this and reaches
// main's catch, which returns 1.
int makeBackup(const BackupService &service)
{
    out() << QStringLiteral("正在备份……") << Qt::endl;
    const BackupMade made = service.make();
    out() << QStringLiteral("备份完成，已通过验证：%1").arg(native(made.path)) << Qt::endl;
    for (const QString &name : made.removed)
        out() << QStringLiteral("按保留的份数（%1）删除了旧备份：%2")
                         .arg(service.settings().keep)
                         .arg(name)
              << Qt::endl;
    return 0;
}

// An empty backup folder is not an error: the folder is named and the result is still 0. Otherwise
// each entry is one line of time, size right-justified to 10 characters, status and file name.
int listBackups(const BackupService &service)
{
    const QList<BackupEntry> entries = service.list();
    if (entries.isEmpty()) {
        out() << QStringLiteral("备份文件夹中没有备份：%1").arg(native(service.folder().path()))
              << Qt::endl;
        return 0;
    }
    out() << QStringLiteral("备份文件夹：%1").arg(native(service.folder().path())) << Qt::endl;
    for (const BackupEntry &entry : entries) {
        out() << entry.timeText() << QStringLiteral("  ") << entry.sizeText().rightJustified(10)
              << QStringLiteral("  ") << entry.statusText() << QStringLiteral("  ")
              << entry.fileName << Qt::endl;
    }
    return 0;
}

int restoreBackup(const BackupService &service, const QString &backup)
{
    // keepAs is only printed for a file database, and only when restore returned a non-empty path.
    const QString keptAs = service.restore(backup);
    if (service.database().kind == DatabaseKind::File) {
        out() << QStringLiteral("已用备份 %1 恢复数据库 %2。")
                         .arg(QFileInfo(backup).fileName(), native(service.database().filePath))
              << Qt::endl;
        if (!keptAs.isEmpty())
            out() << QStringLiteral("原来的数据库另存为 %1。").arg(native(keptAs)) << Qt::endl;
    } else {
        out() << QStringLiteral("已把备份 %1 恢复到服务器数据库。")
                         .arg(QFileInfo(backup).fileName())
              << Qt::endl;
    }
    // The backup's record is loaded again after the restore only to warn about an older schema
    // version; the restore still ends with 0, and a record that can't be loaded just leaves the
    // warning out.
    const std::optional<BackupRecord> record = BackupRecord::load(backup);
    if (record && record->snapshot.schemaVersion < schema::CurrentVersion)
        out() << QStringLiteral("备份的数据库版本是 %1，请用 vxr-initdb --upgrade 升级到版本 %2。")
                         .arg(record->snapshot.schemaVersion)
                         .arg(schema::CurrentVersion)
              << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Members' personal data: whatever this process makes is its owner's alone.
    keepNewFilesPrivate();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vxr-backup"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "备份会员管理数据库并验证备份，列出备份，或用一个验证过的备份恢复数据库。\n"
            "不带 --list 或 --restore 时做一个新备份。\n"
            "退出码：0 完成；1 备份或恢复失败或被拒绝；2 参数不正确。"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption list(QStringLiteral("list"),
                                  QStringLiteral("列出备份：时间、大小和验证结果。"));
    const QCommandLineOption restore(
            QStringLiteral("restore"),
            QStringLiteral("验证备份 BACKUP，再用它恢复数据库。数据库文件必须没有被其他程序打开；"
                           "原来的文件另存为 <数据库>.before-restore-<时间>。服务器数据库恢复到 "
                           "PGDATABASE 指向的新建空数据库中。"),
            QStringLiteral("BACKUP"));
    const QCommandLineOption server(
            QStringLiteral("server"),
            QStringLiteral("PostgreSQL 服务器数据库（按 libpq 的 PGHOST 等设置连接；"
                           "也可设置 VXR_DB_KIND=server）。"));
    const QCommandLineOption dir(QStringLiteral("dir"),
                                 QStringLiteral("备份文件夹（默认 VXR_BACKUP_DIR，或数据库文件旁的 "
                                                "backups 文件夹）。"),
                                 QStringLiteral("DIR"));
    const QCommandLineOption keep(
            QStringLiteral("keep"),
            QStringLiteral("保留最近的几个验证过的备份（默认 VXR_BACKUP_KEEP，或 30）。"),
            QStringLiteral("N"));
    parser.addOptions({ list, restore, server, dir, keep });
    parser.addPositionalArgument(
            QStringLiteral("FILE"),
            QStringLiteral("数据库文件（默认 VXR_DB_FILE，或当前文件夹中的 VXR_Member.vxr）。"));
    // parse is used rather than process so that a bad option ends with exit code 2 and the help
    // text, instead of the parser ending the program on its own.
    if (!parser.parse(QCoreApplication::arguments())) {
        err() << parser.errorText() << Qt::endl << parser.helpText();
        return 2;
    }
    // showHelp prints the help and ends the process with exit code 0.
    if (parser.isSet(help))
        parser.showHelp(0);

    // The environment is read first, so --server and FILE override it.
    ConnectionSettings database = ConnectionSettings::fromEnvironment();
    if (parser.isSet(server))
        database.kind = DatabaseKind::Server;
    const QStringList files = parser.positionalArguments();
    // Refused here: more than one FILE; a FILE with a server database, whether --server or the
    // environment chose it; and --list together with --restore.
    if (files.size() > 1 || (database.kind == DatabaseKind::Server && !files.isEmpty())
        || (parser.isSet(list) && parser.isSet(restore))) {
        err() << QStringLiteral("参数不正确。") << Qt::endl << parser.helpText();
        return 2;
    }
    if (!files.isEmpty())
        database.filePath = files.first();

    BackupSettings settings = BackupSettings::fromEnvironment(database);
    // A relative --dir is resolved against the current folder.
    if (parser.isSet(dir))
        settings.folder = QDir(parser.value(dir)).absolutePath();
    if (parser.isSet(keep)) {
        // An empty result means the value was refused; that ends with exit code 2, as an argument
        // error, before any backup work starts.
        const std::optional<int> n = BackupSettings::parseKeep(parser.value(keep));
        if (!n) {
            err() << QStringLiteral("--keep 必须是不小于 1 的整数。") << Qt::endl;
            return 2;
        }
        settings.keep = *n;
    }

    SystemClock clock;
    const BackupService service(database, settings, clock);
    // Since --list with --restore was refused above, at most one branch applies, and with neither
    // set a new backup is made. Only UserError is caught, giving exit code 1 with its message and
    // any detail.
    try {
        if (parser.isSet(list))
            return listBackups(service);
        if (parser.isSet(restore))
            return restoreBackup(service, parser.value(restore));
        return makeBackup(service);
    } catch (const UserError &e) {
        err() << e.message() << Qt::endl;
        if (!e.detail().isEmpty())
            err() << QStringLiteral("详细信息：") << e.detail() << Qt::endl;
        return 1;
    }
}
