#include "Transaction.h"

#include "Database.h"
#include "DbError.h"
#include "PostingMark.h"
#include "Query.h"
#include "Texts.h"

#include <QSqlQuery>

namespace vxr {

namespace {

QString savepoint(int level)
{
    return QStringLiteral("vxr_sp%1").arg(level);
}

// Ends a transaction without raising: a connection that is gone has ended it
// by itself.
void endQuietly(const Database &db, const QString &sql)
{
    if (db.isLost())
        return;
    QSqlQuery q(db.connection());
    q.exec(sql);
}

} // namespace

Transaction::Transaction(const Database &db) : m_db(db)
{
    const int level = m_db.transactionDepth() + 1;
    if (level == 1) {
        m_db.statements().settleInUse();
        try {
            execute(m_db, m_db.dialect().beginTransaction());
        } catch (const DbError &error) {
            // The connection went before the transaction began: nothing was
            // done, so it begins again on a new one.
            if (!error.connectionLost())
                throw;
            execute(m_db, m_db.dialect().beginTransaction());
        }
    } else {
        execute(m_db, QStringLiteral("SAVEPOINT ") + savepoint(level));
    }
    m_level = level;
    m_db.setTransactionDepth(level);
    m_open = true;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    if (m_level == 1) {
        endQuietly(m_db, QStringLiteral("ROLLBACK"));
    } else {
        endQuietly(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint(m_level));
        endQuietly(m_db, QStringLiteral("RELEASE SAVEPOINT ") + savepoint(m_level));
    }
    m_db.setTransactionDepth(m_level - 1);
}

void Transaction::commit()
{
    if (m_level == 1) {
        // A connection lost before the commit was sent: the work is not there.
        m_db.beginStep();
        try {
            execute(m_db, QStringLiteral("COMMIT"));
        } catch (const DbError &error) {
            if (!error.connectionLost())
                throw;
            throw DbError(texts::CommitUnknown, DbFault::CommitUnknown, error.detail());
        }
    } else {
        execute(m_db, QStringLiteral("RELEASE SAVEPOINT ") + savepoint(m_level));
    }
    m_open = false;
    m_db.setTransactionDepth(m_level - 1);
}

void Transaction::commit(const PostingMark &mark)
{
    try {
        commit();
    } catch (const DbError &error) {
        if (error.fault() != DbFault::CommitUnknown)
            throw;
        // The transaction went with the connection; the guard is over.
        m_open = false;
        m_db.setTransactionDepth(m_level - 1);
        std::optional<qint64> made;
        try {
            made = mark.posted(m_db);
        } catch (const DbError &) {
            throw error;
        }
        if (!made)
            throw DbError(texts::NotSavedConnectionLost, DbFault::Unreachable, error.detail());
    }
}

ReadSnapshot::ReadSnapshot(const Database &db) : m_db(db)
{
    execute(m_db, m_db.dialect().beginReadSnapshot());
    m_db.setTransactionDepth(m_db.transactionDepth() + 1);
    m_open = true;
}

ReadSnapshot::~ReadSnapshot()
{
    if (!m_open)
        return;
    endQuietly(m_db, QStringLiteral("ROLLBACK"));
    m_db.setTransactionDepth(m_db.transactionDepth() - 1);
}

void ReadSnapshot::end()
{
    m_open = false;
    struct Leave
    {
        const Database &db;
        ~Leave() { db.setTransactionDepth(db.transactionDepth() - 1); }
    } leave { m_db };
    execute(m_db, QStringLiteral("COMMIT"));
}

} // namespace vxr
