/*
 * Keeps a row count for each table in kCounted in VxrRowCount, maintained by database triggers,
 * and reads it back as the sum of that table's slots. create builds the table, installs the
 * triggers and fills each count from count(*). rebuild does the same for one table inside a
 * transaction, and compare reads the kept and the real count in one snapshot. On SQLite each table
 * uses slot 0, changed per row. On PostgreSQL, statement-level triggers add each statement's row
 * total to a slot picked by the server process id.
 */
#include "RowCounts.h"

#include "Database.h"
#include "Query.h"
#include "Transaction.h"

namespace vxr::rowcounts {

namespace {

// Only User_Info is listed; a table added here gets triggers and a fill in create.
const char *const kCounted[] = { MemberTable };

// Slots a PostgreSQL table's count is spread over: enough that two tills
// rarely share one, few enough that reading the sum costs nothing.
constexpr int ServerSlots = 16;

void createSqliteTriggers(const Database &db, const QString &table)
{
    // Trigger names come from the lower-cased table name: User_Info gives vxr_count_user_info_ai
    // and vxr_count_user_info_ad.
    const QString name = QStringLiteral("vxr_count_") + table.toLower();
    // %1 is the table, %2 the value for a missing slot row, and %3 the sign. The insert trigger
    // passes 1 and +, the delete trigger -1 and -, so a delete that finds no row stores -1.
    const QString change =
            QStringLiteral("INSERT INTO VxrRowCount (TableName, Slot, RowTotal) VALUES ('%1', 0, "
                           "%2) ON CONFLICT (TableName, Slot) DO UPDATE SET RowTotal = RowTotal "
                           "%3 1;");
    execute(db,
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_ai AFTER INSERT ON %2 BEGIN %3 END")
                    .arg(name, table, change.arg(table, QStringLiteral("1"), QStringLiteral("+"))));
    execute(db,
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_ad AFTER DELETE ON %2 BEGIN %3 END")
                    .arg(name, table,
                         change.arg(table, QStringLiteral("-1"), QStringLiteral("-"))));
}

// One statement-level trigger per kind of change, reading the statement's
// rows from its transition table: a bulk insert adds to the slot once.
void createServerTriggers(const Database &db, const QString &table)
{
    // One function serves every counted table and gets the table name as TG_ARGV[0]; TRUNCATE
    // removes all of that table's slots. The slot is pg_backend_pid() % 16, so process 4117 writes
    // slot 5. n <> 0 means a statement that touched no rows writes nothing.
    execute(db,
            QStringLiteral(
                    "CREATE OR REPLACE FUNCTION vxr_count_rows() RETURNS trigger AS $$ "
                    "DECLARE n BIGINT; BEGIN "
                    "IF TG_OP = 'TRUNCATE' THEN DELETE FROM VxrRowCount WHERE TableName = "
                    "TG_ARGV[0]; RETURN NULL; END IF; "
                    "IF TG_OP = 'INSERT' THEN SELECT count(*) INTO n FROM vxr_added; "
                    "ELSE SELECT -count(*) INTO n FROM vxr_removed; END IF; "
                    "IF n <> 0 THEN INSERT INTO VxrRowCount (TableName, Slot, RowTotal) "
                    "VALUES (TG_ARGV[0], pg_backend_pid() % %1, n) ON CONFLICT (TableName, Slot) "
                    "DO UPDATE SET RowTotal = VxrRowCount.RowTotal + EXCLUDED.RowTotal; END IF; "
                    "RETURN NULL; END $$ LANGUAGE plpgsql")
                    .arg(ServerSlots));
    const QString name = QStringLiteral("vxr_count_") + table.toLower();
    const struct
    {
        const char *suffix, *event, *referencing, *level;
    } triggers[] = {
        { "ai", "INSERT", "REFERENCING NEW TABLE AS vxr_added", "STATEMENT" },
        { "ad", "DELETE", "REFERENCING OLD TABLE AS vxr_removed", "STATEMENT" },
        { "at", "TRUNCATE", "", "STATEMENT" },
    };
    for (const auto &t : triggers) {
        const QString trigger = name + QLatin1Char('_') + QLatin1String(t.suffix);
        // Dropping first means running create or rebuild again replaces the trigger instead of
        // failing on a name that exists.
        execute(db, QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(trigger, table));
        execute(db,
                QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 %4 FOR EACH %5 EXECUTE FUNCTION "
                               "vxr_count_rows('%3')")
                        .arg(trigger, QLatin1String(t.event), table, QLatin1String(t.referencing),
                             QLatin1String(t.level)));
    }
}

qint64 single(Query &q)
{
    q.exec();
    // A query that returns no row yields 0.
    return q.next() ? q.value(0).toLongLong() : 0;
}

void createTriggers(const Database &db, const QString &table)
{
    if (db.dialect().isSqlite())
        createSqliteTriggers(db, table);
    else
        createServerTriggers(db, table);
}

void fill(const Database &db, const QString &table)
{
    // Deleting first removes every slot, PostgreSQL's per-process ones included; the fresh count
    // then sits whole in slot 0.
    Query(db, QStringLiteral("DELETE FROM VxrRowCount WHERE TableName = :t"))
            .bind(QStringLiteral(":t"), table)
            .exec();
    // The table name is placed into the SQL text, since a placeholder can stand only for a value,
    // not for a table.
    Query(db,
          QStringLiteral("INSERT INTO VxrRowCount (TableName, Slot, RowTotal) SELECT :t, 0, "
                         "count(*) FROM %1")
                  .arg(table))
            .bind(QStringLiteral(":t"), table)
            .exec();
}

} // namespace

void create(const Database &db)
{
    execute(db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS VxrRowCount (TableName VARCHAR(40) NOT "
                           "NULL, Slot INTEGER NOT NULL, RowTotal BIGINT NOT NULL, "
                           "PRIMARY KEY (TableName, Slot))"));
    // For PostgreSQL the shared counting function is recreated for each table as well, which
    // leaves one definition for all of them.
    for (const char *counted : kCounted) {
        const QString table = QString::fromLatin1(counted);
        createTriggers(db, table);
        fill(db, table);
    }
}

qint64 kept(const Database &db, const QString &table)
{
    // COALESCE makes a table with no slots read as 0. Slots are summed: 120 in slot 0, plus 3 in
    // slot 5, plus -1 in slot 9 gives 122.
    Query q(db,
            QStringLiteral("SELECT COALESCE(SUM(RowTotal), 0) FROM VxrRowCount WHERE TableName "
                           "= :t"));
    q.bind(QStringLiteral(":t"), table);
    return single(q);
}

Comparison compare(const Database &db, const QString &table)
{
    // One snapshot, so that a till adding a row between the two counts is not
    // taken for a difference.
    ReadSnapshot snapshot(db);
    Comparison c;
    c.kept = kept(db, table);
    Query actual(db, QStringLiteral("SELECT count(*) FROM %1").arg(table));
    c.actual = single(actual);
    snapshot.end();
    return c;
}

void rebuild(const Database &db, const QString &table)
{
    // The triggers and the fill commit together, so a failure in either leaves the count and the
    // triggers as they were.
    Transaction tx(db);
    createTriggers(db, table);
    fill(db, table);
    tx.commit();
}

} // namespace vxr::rowcounts
