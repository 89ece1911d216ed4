/*
 * Backs up and restores a PostgreSQL database with pg_dump and pg_restore, each started by runTool
 * once toolPath has found it. dump opens a read transaction, exports its snapshot and hands the id
 * to pg_dump, so the archive and the Snapshot returned describe the same moment. inspect proves an
 * archive by running pg_restore twice: first it lists the entries and checks each table's data
 * entry, then it streams the data and counts the rows. restore accepts only an empty database, may
 * filter the entries through a list file, and compares the result with the recorded snapshot.
 */
#include "ServerBackup.h"

#include "BackupError.h"
#include "BackupRecord.h"
#include "data/Database.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/Schema.h"
#include "data/Transaction.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <functional>

namespace vxr::serverbackup {

namespace {

// PostgreSQL's client programs: VXR_PG_BINDIR when set, else the PATH, else the
// newest version Debian installs under /usr/lib/postgresql.
QString toolPath(const QString &name)
{
    // A set VXR_PG_BINDIR wins even when the program is not there; the failed start then throws in
    // runTool.
    const QString dir = qEnvironmentVariable("VXR_PG_BINDIR");
    if (!dir.isEmpty())
        return QDir(dir).filePath(name);
    QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    // Folders are sorted newest first by number, not by text: 16 comes before 9, where a plain
    // text comparison would put 9 first.
    std::sort(versions.begin(), versions.end(),
              [&numeric](const QString &a, const QString &b) { return numeric.compare(a, b) > 0; });
    for (const QString &version : versions) {
        QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(version, name);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return name;
}

struct Finished
{
    // Stays -1 when the program crashed, so each caller's check for exit code 0 treats a crash as
    // a failure.
    int exitCode = -1;
    QString errors;
};

// Runs a client program with an argument list (never through a shell); one that
// connects gets the program's own connection (`access`), one that only reads a
// file the environment of this process. Each line it writes goes to `onLine`.
Finished runTool(const QString &name, const QStringList &arguments,
                 const std::function<void(const QByteArray &line)> &onLine = {},
                 const ClientAccess *access = nullptr)
{
    QProcess process;
    if (access)
        process.setProcessEnvironment(access->environment);
    process.start(toolPath(name), arguments);
    if (!process.waitForStarted(-1))
        throw BackupError(QStringLiteral("无法运行数据库的备份程序 %1。").arg(name),
                          process.errorString());
    for (;;) {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine();
            if (onLine)
                onLine(line);
        }
        if (process.state() == QProcess::NotRunning)
            break;
        // Returns false once the program has ended; if it is still running with nothing to read,
        // this waits for its end before the loop drains the last lines.
        if (!process.waitForReadyRead(-1) && process.state() != QProcess::NotRunning)
            process.waitForFinished(-1);
    }
    const QByteArray rest = process.readAll();
    if (onLine && !rest.isEmpty())
        onLine(rest);

    Finished finished;
    finished.errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (process.exitStatus() == QProcess::NormalExit)
        finished.exitCode = process.exitCode();
    else if (finished.errors.isEmpty())
        finished.errors = QStringLiteral("%1 意外终止。").arg(name);
    return finished;
}

// An identifier as a pg_dump pattern that matches it and nothing else.
QString exactPattern(const QString &name)
{
    QString quoted = name;
    // Doubling the quotes keeps a quote inside the name literal: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The database name as a libpq connection string; everything else (host, user,
// password) still comes from libpq's own settings.
QString databaseConnInfo(const QString &name)
{
    QString escaped = name;
    // Backslashes are escaped before quotes; the other order would double the backslash just added
    // before a quote. O'Neil becomes dbname='O\'Neil'.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QStringLiteral("dbname='%1'").arg(escaped);
}

QString unquoted(const QString &name)
{
    // A quoted name loses its quotes and its doubled quotes, so "Sales" becomes Sales. An unquoted
    // name is lowercased to match the lowercased names it is compared with. The size check keeps a
    // lone quote out of this branch.
    if (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')) && name.size() >= 2)
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name.toLower();
}

const QString kSchemaTable = QStringLiteral("vxrschema");

} // namespace

QString notEmptyMessage()
{
    return QStringLiteral("目标数据库中已有数据表。服务器数据库只能恢复到一个新建的空数据库中，"
                          "请先新建一个空数据库（createdb），再用 PGDATABASE 指向它。");
}

Dump dump(const Database &db, const QString &target)
{
    // The transaction stays open until pg_dump has finished, because an exported snapshot id can
    // be used only while the transaction that exported it lives.
    ReadSnapshot read(db);
    Query q(db, QStringLiteral("SELECT pg_export_snapshot() AS id, current_schema() AS s"));
    q.exec();
    if (!q.next() || q.text(QStringLiteral("s")).isEmpty())
        throw BackupError(QStringLiteral("连接的数据库没有当前模式（search_path），无法备份。"));
    const QString snapshotId = q.text(QStringLiteral("id"));
    // Taken in the same transaction as the export, so these row counts are the ones pg_dump
    // writes.
    Dump result { snapshotOf(db), q.text(QStringLiteral("s")) };

    const ClientAccess access = db.clientAccess();
    // The archive holds only the current schema. The lock timeout is at least 1, even when the
    // busy timeout is set to 0 or less.
    const Finished done =
            runTool(QStringLiteral("pg_dump"),
                    { QStringLiteral("--format=custom"), QStringLiteral("--file=") + target,
                      QStringLiteral("--schema=") + exactPattern(result.schemaName),
                      QStringLiteral("--snapshot=") + snapshotId, QStringLiteral("--no-password"),
                      QStringLiteral("--lock-wait-timeout=%1")
                              .arg(std::max(1, db.settings().busyTimeoutMs)) },
                    {}, &access);
    if (done.exitCode != 0)
        throw BackupError(QStringLiteral("数据库的备份程序（pg_dump）没有完成，没有做成备份。"),
                          done.errors);
    read.end();
    return result;
}

Snapshot inspect(const QString &file, const QString &schemaName)
{
    // The table of contents must name the data of every table.
    QSet<QString> listed;
    const QByteArray dataEntry = QByteArrayLiteral(" TABLE DATA ");
    const Finished list =
            runTool(QStringLiteral("pg_restore"), { QStringLiteral("--list"), file },
                    [&](const QByteArray &line) {
                        // A data entry reads like "5; 0 16400 TABLE DATA public sales owner", and
                        // the first two words after the marker give public.sales. Lines beginning
                        // with ';' are the list's comments.
                        const qsizetype at = line.indexOf(dataEntry);
                        if (line.startsWith(';') || at < 0)
                            return;
                        const QStringList words =
                                QString::fromUtf8(line.mid(at + dataEntry.size()))
                                        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
                        if (words.size() >= 2)
                            listed.insert(words[0] + QLatin1Char('.') + words[1].toLower());
                    });
    if (list.exitCode != 0)
        throw BackupError(QStringLiteral("备份文件无法读取。"), list.errors);
    // Each expected table is looked up in lower case, as schema.table, under the dumped schema's
    // name.
    QStringList expected { kSchemaTable };
    for (const schema::Relation &table : schema::tables())
        expected << table.name.toLower();
    for (const QString &table : std::as_const(expected)) {
        if (!listed.contains(schemaName + QLatin1Char('.') + table))
            throw BackupError(QStringLiteral("备份文件中缺少数据表 %1。").arg(table));
    }

    // Then every table's rows are read back out of the archive and counted: a
    // damaged archive fails to decompress, a short one counts wrong.
    QHash<QString, qint64> counts;
    QString table;
    // The callback below is a small state machine. A COPY line starts a table with rows at 0, and
    // each following line counts as one row. The \. line stores the count and sets rows back to
    // -1.
    qint64 rows = -1; // -1: between tables
    int version = 0;
    const Finished data =
            runTool(QStringLiteral("pg_restore"),
                    { QStringLiteral("--data-only"), QStringLiteral("--file=-"), file },
                    [&](const QByteArray &line) {
                        if (rows < 0) {
                            if (line.startsWith("COPY ")) {
                                // From "COPY public.sales (id, name) FROM stdin;" this takes
                                // public.sales, then keeps sales after the last dot.
                                const QString name =
                                        QString::fromUtf8(line.mid(5, line.indexOf(' ', 5) - 5));
                                table = unquoted(name.mid(name.lastIndexOf(QLatin1Char('.')) + 1));
                                rows = 0;
                            }
                            return;
                        }
                        if (line == "\\.\n" || line == "\\.") {
                            counts.insert(table, rows);
                            rows = -1;
                            return;
                        }
                        // The version is read from vxrschema's first row; it stays 0 when that
                        // table has no rows.
                        if (++rows == 1 && table == kSchemaTable)
                            version = line.trimmed().toInt();
                    });
    if (data.exitCode != 0)
        throw BackupError(QStringLiteral("备份文件中的数据无法读取。"), data.errors);

    Snapshot snapshot;
    snapshot.schemaVersion = version;
    for (const schema::Relation &relation : schema::tables()) {
        const auto found = counts.constFind(relation.name.toLower());
        if (found == counts.cend())
            throw BackupError(
                    QStringLiteral("备份文件中缺少数据表 %1 的数据。").arg(relation.name));
        snapshot.rows.insert(relation.name, found.value());
    }
    return snapshot;
}

void restore(const Database &db, const QString &file, const BackupRecord &record)
{
    Query tables(db,
                 QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.tables "
                                "WHERE table_schema NOT IN ('pg_catalog', 'information_schema')"));
    tables.exec();
    // Any table outside the system schemas refuses the restore, so data is restored only into an
    // empty database.
    if (tables.next() && tables.integer(QStringLiteral("n")) > 0)
        throw Refusal(notEmptyMessage());
    Query name(db, QStringLiteral("SELECT current_database() AS d"));
    name.exec();
    name.next();
    // With --exit-on-error and --single-transaction, the first failing entry rolls back everything
    // pg_restore did. --no-owner gives the objects to the connecting user.
    QStringList arguments { QStringLiteral("--exit-on-error"),
                            QStringLiteral("--single-transaction"), QStringLiteral("--no-owner"),
                            QStringLiteral("--no-password"),
                            QStringLiteral("--dbname=")
                                    + databaseConnInfo(name.text(QStringLiteral("d"))) };

    // A new database has its public schema already, and the dump of the public
    // schema would create it again: the schema's own entries are left out.
    Query schemaExists(db,
                       QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.schemata "
                                      "WHERE schema_name = :s"));
    schemaExists.bind(QStringLiteral(":s"), record.schemaName).exec();
    // When the schema already exists, as public does in a new database, its creation entry must be
    // left out, or creating it again would stop the restore.
    const bool schemaThere = schemaExists.next() && schemaExists.integer(QStringLiteral("n")) > 0;
    // The dump does not carry the trigram extension its name index is built with.
    // Where the server refuses it, the shop is restored without that index.
    const bool trigrams = !schema::addTrigramExtension(db).isEmpty();
    QTemporaryFile entries;
    // A list file is written only when some entry must be left out; otherwise pg_restore restores
    // the whole archive.
    if (schemaThere || !trigrams) {
        const QByteArray schema = record.schemaName.toUtf8();
        // The spaces around each name keep the match exact: for a schema named pub, " SCHEMA - pub
        // " does not match a line for public.
        const QByteArray create = " SCHEMA - " + schema + ' ';
        const QByteArray comment = " COMMENT - SCHEMA " + schema + ' ';
        const QByteArray nameIndex =
                QByteArray(" INDEX ") + schema + ' ' + schema::NameTrigramIndex + ' ';
        QByteArray kept;
        const Finished list =
                runTool(QStringLiteral("pg_restore"), { QStringLiteral("--list"), file },
                        [&](const QByteArray &line) {
                            const bool left = (schemaThere
                                               && (line.contains(create) || line.contains(comment)))
                                    || (!trigrams && line.contains(nameIndex));
                            if (!left)
                                kept += line;
                        });
        // The list file stays open until the function returns, so it still exists while pg_restore
        // reads it. A short write or a failed flush throws like an unreadable archive.
        if (list.exitCode != 0 || !entries.open() || entries.write(kept) != kept.size()
            || !entries.flush())
            throw BackupError(QStringLiteral("备份文件无法读取。"), list.errors);
        arguments << QStringLiteral("--use-list=") + entries.fileName();
    }
    arguments << file;

    const ClientAccess access = db.clientAccess();
    const Finished done = runTool(QStringLiteral("pg_restore"), arguments, {}, &access);
    if (done.exitCode != 0)
        throw BackupError(
                QStringLiteral("数据库的恢复程序（pg_restore）没有完成，数据库没有改变。"),
                done.errors);

    // The snapshot of the restored database must show no difference from the one recorded with the
    // backup.
    const QString difference = snapshotOf(db).differenceFrom(record.snapshot);
    if (!difference.isEmpty())
        throw BackupError(QStringLiteral("恢复后的数据与备份不符：%1").arg(difference));
}

} // namespace vxr::serverbackup
