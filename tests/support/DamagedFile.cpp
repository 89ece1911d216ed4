/*
 * Damages a closed shop database file in one of six ways, and hashes a file so a test can show it
 * was left unchanged. Page-level damage first asks SQLite's dbstat table which user_info leaf page
 * lies half-way through, then zeroes that page or cuts the file at its start. The other kinds
 * overwrite or replace the file outright. Failed steps are reported through QTest checks.
 */
#include "DamagedFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>

#include <sqlite3.h>

namespace vxr::test {

namespace {

// With truncate the file is emptied and written from the start. Otherwise it opens read-write, so
// the bytes replace those at offset and the rest of the file stays.
void write(const QString &path, qint64 offset, const QByteArray &bytes, bool truncate = false)
{
    QFile file(path);
    QVERIFY(file.open(truncate ? QIODevice::WriteOnly | QIODevice::Truncate
                               : QIODevice::ReadWrite));
    QVERIFY(file.seek(offset));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A leaf page of the member table half-way through it, and the page size.
std::pair<qint64, qint64> memberLeafPage(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    auto single = [db](const char *sql) {
        sqlite3_stmt *statement = nullptr;
        qint64 value = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    };
    // A query that fails to prepare or returns no row makes single return -1.
    const qint64 leaves = single("SELECT count(*) FROM dbstat WHERE lower(name) = 'user_info' AND "
                                 "pagetype = 'leaf'");
    // Picks the leaf at index leaves / 2 in page-number order. With 7 leaves, OFFSET 3 gives the
    // fourth lowest page.
    const QByteArray middle = QByteArray("SELECT pageno FROM dbstat WHERE lower(name) = "
                                         "'user_info' AND pagetype = 'leaf' ORDER BY pageno "
                                         "LIMIT 1 OFFSET ")
            + QByteArray::number(leaves / 2);
    const qint64 page = single(middle.constData());
    const qint64 pageSize = single("PRAGMA page_size");
    sqlite3_close(db);
    return { page, pageSize };
}

} // namespace

void damageShopFile(const QString &path, Damage how)
{
    switch (how) {
    case Damage::Empty:
        write(path, 0, {}, true);
        break;
    case Damage::Text:
        write(path, 0, QByteArrayLiteral("VIP members, written down by hand\n"), true);
        break;
    case Damage::OtherProgram: {
        QVERIFY(QFile::remove(path));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        break;
    }
    case Damage::Header:
        write(path, 0, QByteArray(100, '\0'));
        break;
    case Damage::ZeroedPage: {
        const auto [page, pageSize] = memberLeafPage(path);
        // page > 1 also rejects the -1 of a failed dbstat query, and page 1, which holds the file
        // header.
        QVERIFY2(page > 1, "no member pages to damage (dbstat missing?)");
        // Pages are numbered from 1, so page p starts at byte (p - 1) * pageSize. Page 5 of
        // 4096-byte pages starts at 16384.
        write(path, (page - 1) * pageSize, QByteArray(pageSize, '\0'));
        break;
    }
    case Damage::Truncated: {
        const auto [page, pageSize] = memberLeafPage(path);
        QVERIFY2(page > 1, "no member pages to cut off (dbstat missing?)");
        // Cutting at that offset drops the chosen page and every page after it.
        QVERIFY(QFile::resize(path, (page - 1) * pageSize));
        break;
    }
    }
}

// A file that cannot be opened yields an empty array instead of a digest.
QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace vxr::test
