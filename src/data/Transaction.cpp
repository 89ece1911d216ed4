#include "Transaction.h"

#include "Database.h"
#include "DbError.h"
#include "PostingMark.h"
#include "Query.h"
#include "Texts.h"

#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <optional>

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

// How long a till that lost the answer to its commit keeps asking what became
// of it (a server restart takes seconds) before it says that it cannot tell.
constexpr int kAskForMs = 60000;
constexpr int kAskAgainMs = 250;

QString askingConnectionName()
{
    static std::atomic<int> count { 0 };
    return QStringLiteral("vxr-ask-%1").arg(++count);
}

// The server's own number of the open transaction, asked before its commit.
qint64 serverTransactionId(const Database &db)
{
    Query q(db, QStringLiteral("SELECT txid_current() AS id"));
    q.exec();
    if (!q.next())
        throw DbError(texts::DatabaseFailed, DbFault::Failed,
                      QStringLiteral("txid_current() gave no row."));
    return q.integer(QStringLiteral("id"));
}

enum class Outcome { Committed, Aborted, InProgress };

// What became of the transaction, asked on a connection of its own. The server
// says by the transaction's number whether it is still on its way; once it is
// over, the posting's mark says whether it went in. (A number the server lost
// in a crash before it wrote anything of the transaction may be given again to
// another one: the mark, not the number's status, is the posting's.) A shop
// file's journal has put the posting in or left it out before any new
// connection reads, so there the mark says it at once.
Outcome outcomeOf(const Database &asker, const PostingMark &mark, std::optional<qint64> serverId)
{
    if (serverId) {
        QString status;
        try {
            Query q(asker, QStringLiteral("SELECT txid_status(:id) AS s"));
            q.bind(QStringLiteral(":id"), *serverId).exec();
            if (q.next())
                status = q.text(QStringLiteral("s"));
        } catch (const DbError &error) {
            // A number "in the future": the server never wrote it down.
            if (error.connectionLost())
                throw;
        }
        if (status == QLatin1String("in progress"))
            return Outcome::InProgress;
    }
    return mark.posted(asker) ? Outcome::Committed : Outcome::Aborted;
}

// Asks until the outcome is known: the transaction may still be on its way at
// the server, and the server or the file may be away for a while. Raises
// `lost` when it is still not known after a minute.
bool committedAfterLoss(const Database &db, const PostingMark &mark, std::optional<qint64> serverId,
                        const DbError &lost)
{
    const QDeadlineTimer deadline(kAskForMs);
    for (;;) {
        try {
            Database asker(db.settings(), askingConnectionName());
            asker.open();
            const Outcome outcome = outcomeOf(asker, mark, serverId);
            if (outcome != Outcome::InProgress)
                return outcome == Outcome::Committed;
        } catch (const DbError &error) {
            // A database that answers but refuses the question will not change its mind.
            if (!error.connectionLost() && error.fault() != DbFault::Busy)
                throw lost;
        }
        if (deadline.hasExpired())
            throw lost;
        QThread::msleep(kAskAgainMs);
    }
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
    // The server's number of this transaction, for asking after it should the
    // answer to the commit be lost.
    std::optional<qint64> serverId;
    if (m_level == 1 && !m_db.dialect().isSqlite())
        serverId = serverTransactionId(m_db);
    try {
        commit();
    } catch (const DbError &error) {
        if (error.fault() != DbFault::CommitUnknown)
            throw;
        // The transaction went with the connection; the guard is over.
        m_open = false;
        m_db.setTransactionDepth(m_level - 1);
        if (!committedAfterLoss(m_db, mark, serverId, error))
            throw DbError(texts::NotSavedConnectionLost, DbFault::Unreachable, error.detail());
    }
}

ReadSnapshot::ReadSnapshot(const Database &db) : m_db(db)
{
    execute(m_db, m_db.dialect().beginReadSnapshot());
    m_db.setTransactionDepth(m_db.transactionDepth() + 1);
    m_open = true;
    if (m_db.dialect().isSqlite())
        return;
    // A backup or an export may sit in its snapshot while another program
    // (pg_dump) or the file being written takes its time: the server must not
    // end it as it ends the session of a till stopped in the middle of a posting.
    try {
        execute(m_db, QStringLiteral("SET LOCAL idle_in_transaction_session_timeout = 0"));
    } catch (...) {
        endQuietly(m_db, QStringLiteral("ROLLBACK"));
        m_db.setTransactionDepth(m_db.transactionDepth() - 1);
        throw;
    }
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
