/*
 * Checks a new shop's first administrator and store name, then builds its database either in an
 * empty server schema or as a new SQLite file. Both entry points run the checks before touching
 * anything, then hand an opened database to fillNewShop, which writes the tables, the
 * administrator, the optional sample and the named store in one transaction. A new file is built
 * as a ".part" file beside the target. Its write-ahead log is folded in, and only then is it
 * renamed into place, so a failed build removes the partial file and leaves the target path
 * untouched.
 */
#include "NewShop.h"

#include "Database.h"
#include "DemoShop.h"
#include "InputChecks.h"
#include "PasswordHash.h"
#include "PrivateFiles.h"
#include "Query.h"
#include "Refusal.h"
#include "Schema.h"
#include "Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vxr {

void checkFirstOperator(const NewShop &shop)
{
    // Both the name and the password must be non-empty and within FirstOperatorMaxCharacters as
    // characterCount measures them.
    const auto fits = [](const QString &text) {
        return !text.isEmpty() && characterCount(text) <= FirstOperatorMaxCharacters;
    };
    if (!fits(shop.adminName) || !fits(shop.adminPassword))
        throw Refusal(QStringLiteral("管理员名称和密码不能为空，且不能超过20个字符。"));
}

void checkStoreName(const NewShop &shop)
{
    // Only the Refusal that storableText may raise matters here; its result is not kept.
    storableText(shop.storeName, StoreNameMaxCharacters, QStringLiteral("店名"));
}

namespace {

// SQLite may keep a "-wal" and a "-shm" file beside a database; all three go so that a new
// database cannot meet a journal left from an earlier one. A file that is not there is simply not
// removed.
void removeSqliteFiles(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

} // namespace

void fillNewShop(const Database &db, const NewShop &shop)
{
    // The checks run again here, so a caller passing its own database still gets Refusal before
    // the transaction writes anything.
    checkFirstOperator(shop);
    checkStoreName(shop);
    // The commit at the end is reached only when every step below succeeded.
    Transaction tx(db);
    // Only the hash of the administrator's password reaches the schema.
    schema::create(db, { shop.adminName, hashPassword(shop.adminPassword) });
    if (shop.sample)
        addDemoShop(db, hashPassword(QStringLiteral("sales")));
    // After the sample's stores, whose sales and settings name them by number.
    if (!shop.storeName.isEmpty())
        Query(db, QStringLiteral("INSERT INTO SL_Store (StoreName, StoreShow) VALUES (:name, 1)"))
                .bind(QStringLiteral(":name"), shop.storeName)
                .exec();
    tx.commit();
}

bool serverHasTables(const Database &db)
{
    // Limited to current_schema(), so tables in other schemas of the same server do not block a
    // new shop.
    Query q(db,
            QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.tables "
                           "WHERE table_schema = current_schema()"));
    q.exec();
    // A query that returns no row counts as no tables.
    return q.next() && q.integer(QStringLiteral("n")) > 0;
}

void createServerShop(const ConnectionSettings &settings, const NewShop &shop)
{
    checkFirstOperator(shop);
    checkStoreName(shop);
    Database db(settings, QStringLiteral("newshop"));
    db.open();
    // A schema with any table is refused, so an existing shop is never filled over.
    if (serverHasTables(db))
        throw Refusal(QStringLiteral("服务器数据库中已有数据表，不会覆盖。"));
    fillNewShop(db, shop);
}

void createShopFile(const QString &path, const NewShop &shop)
{
    // Before anything touches the disk: a refused name leaves no trace.
    checkFirstOperator(shop);
    checkStoreName(shop);
    if (QFileInfo::exists(path))
        throw Refusal(QStringLiteral("数据库文件已存在，不会覆盖：%1").arg(path));
    // The folder is made (private to the owner) before SQLite is asked to create the file in it.
    const QString folder = QFileInfo(path).absolutePath();
    if (!makePrivateFolder(folder))
        throw Refusal(
                QStringLiteral("无法创建数据文件夹：%1").arg(QDir::toNativeSeparators(folder)));
    const QString partial = path + QStringLiteral(".part");
    // Leftovers of an earlier failed attempt are removed, so createFile starts from an empty path.
    removeSqliteFiles(partial);
    {
        ConnectionSettings settings;
        settings.filePath = partial;
        settings.createFile = true;
        // Scoped so the connection is gone before the rename below.
        Database db(settings, QStringLiteral("newshop"));
        try {
            db.open();
            fillNewShop(db, shop);
            // One self-contained file: the journal folded in before it moves.
            execute(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            // With the journal mode back to DELETE, the renamed file needs no "-wal" or "-shm"
            // companion.
            execute(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
            db.close();
        } catch (...) {
            // Closed before its files are removed; the exception then goes on to the caller
            // unchanged.
            db.close();
            removeSqliteFiles(partial);
            throw;
        }
    }
    // QFile::rename does not overwrite, so a file that appeared at path since the check makes this
    // fail rather than being replaced.
    if (!QFile::rename(partial, path)) {
        // Only the main file is left to remove, since the journal was folded in and its mode
        // changed.
        QFile::remove(partial);
        throw Refusal(QStringLiteral("无法创建数据库文件：%1").arg(path));
    }
}

} // namespace vxr
