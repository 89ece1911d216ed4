#pragma once

#include "Money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <deque>
#include <utility>

namespace vxr {

class Database;

// Statements that need none of each other's answers, sent to the database
// together: on the server all of them go in one round trip (libpq's pipeline)
// and run one after another in the order added, in the caller's transaction; on
// a shop file they run one after another as single statements do. The first
// that fails stops the rest and raises DbError as it would alone.
class StatementBatch
{
public:
    class Statement
    {
    public:
        explicit Statement(QString sql) : m_sql(std::move(sql)) { }

        Statement &bind(const QString &placeholder, const QVariant &value);
        Statement &bindMoney(const QString &placeholder, Money value);
        Statement &bindDateTime(const QString &placeholder, const QDateTime &value);

        // After the batch ran: the rows it changed, and the first column of its
        // first returned row as a key (0 when it returned none).
        int rowsAffected() const { return m_rowsAffected; }
        qint64 returnedKey() const { return m_returnedKey; }

    private:
        friend class StatementBatch;
        QString m_sql;
        QList<std::pair<QString, QVariant>> m_bound;
        const Database *m_db = nullptr;
        int m_rowsAffected = 0;
        qint64 m_returnedKey = 0;
    };

    explicit StatementBatch(const Database &db) : m_db(db) { }

    // A statement to send with the others; its values are bound on it.
    Statement &add(const QString &sql);
    bool isEmpty() const { return m_statements.empty(); }
    // Runs every statement added; raises DbError.
    void exec();

private:
    void execOnFile();
    void execOnServer();

    const Database &m_db;
    std::deque<Statement> m_statements;
};

} // namespace vxr
