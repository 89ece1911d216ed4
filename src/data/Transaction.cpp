#include "Transaction.h"

#include "Database.h"
#include "Query.h"

#include <QSqlQuery>

namespace vxr {

Transaction::Transaction(const Database &db)
    : m_db(db)
{
    execute(m_db, m_db.dialect().beginTransaction());
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open) {
        QSqlQuery rollback(m_db.connection());
        rollback.exec(QStringLiteral("ROLLBACK"));
    }
}

void Transaction::commit()
{
    execute(m_db, QStringLiteral("COMMIT"));
    m_open = false;
}

} // namespace vxr
