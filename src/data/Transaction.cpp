#include "Transaction.h"

#include "Database.h"
#include "Query.h"

#include <QSqlQuery>

namespace vxr {

namespace {

QString savepoint(int level)
{
    return QStringLiteral("vxr_sp%1").arg(level);
}

} // namespace

Transaction::Transaction(const Database &db) : m_db(db)
{
    const int level = m_db.transactionDepth() + 1;
    if (level == 1)
        execute(m_db, m_db.dialect().beginTransaction());
    else
        execute(m_db, QStringLiteral("SAVEPOINT ") + savepoint(level));
    m_level = level;
    m_db.setTransactionDepth(level);
    m_open = true;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    // Rolling back cannot throw from here; a connection that is gone has rolled
    // back by itself.
    QSqlQuery q(m_db.connection());
    if (m_level == 1) {
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint(m_level));
        q.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint(m_level));
    }
    m_db.setTransactionDepth(m_level - 1);
}

void Transaction::commit()
{
    if (m_level == 1)
        execute(m_db, QStringLiteral("COMMIT"));
    else
        execute(m_db, QStringLiteral("RELEASE SAVEPOINT ") + savepoint(m_level));
    m_open = false;
    m_db.setTransactionDepth(m_level - 1);
}

} // namespace vxr
