/*
 * Collects statements with their bound values and runs them as one batch. On SQLite, or with only
 * one statement, each goes through Query in order. Otherwise all are sent over the libpq
 * connection in pipeline mode, followed by one sync, and the results are read back statement by
 * statement. Each Statement keeps its changed-row count and first returned value for the caller to
 * read after exec.
 */
#include "StatementBatch.h"

#include "Database.h"
#include "DbError.h"
#include "Query.h"
#include "ServerParameters.h"

#include <QByteArray>
#include <QHash>

#include <libpq-fe.h>
#include <optional>
#include <vector>

namespace vxr {

StatementBatch::Statement &StatementBatch::Statement::bind(const QString &placeholder,
                                                           const QVariant &value)
{
    // No text with a NUL in it reaches the server, as for a single statement.
    QVariant bound = value;
    if (value.metaType().id() == QMetaType::QString && value.toString().contains(QChar(0)))
        bound = QString(value.toString()).remove(QChar(0));
    // Binding a placeholder again replaces its earlier value rather than adding a second pair, so
    // the last value bound wins.
    for (auto &[name, v] : m_bound)
        if (name == placeholder) {
            v = bound;
            return *this;
        }
    m_bound.append({ placeholder, bound });
    return *this;
}

StatementBatch::Statement &StatementBatch::Statement::bindMoney(const QString &placeholder,
                                                                Money value)
{
    return bind(placeholder, m_db->dialect().money(value));
}

StatementBatch::Statement &StatementBatch::Statement::bindDateTime(const QString &placeholder,
                                                                   const QDateTime &value)
{
    return bind(placeholder, m_db->dialect().dateTime(value));
}

StatementBatch::Statement &StatementBatch::add(const QString &sql)
{
    // A deque does not move existing elements on emplace_back, so references handed out earlier
    // stay valid as more statements are added.
    Statement &s = m_statements.emplace_back(sql);
    s.m_db = &m_db;
    return s;
}

void StatementBatch::exec()
{
    if (m_statements.empty())
        return;
    if (m_db.dialect().isSqlite() || m_statements.size() == 1)
        execOnFile();
    else
        execOnServer();
}

void StatementBatch::execOnFile()
{
    for (Statement &s : m_statements) {
        Query q(m_db, s.m_sql);
        for (const auto &[placeholder, value] : s.m_bound)
            q.bind(placeholder, value);
        q.exec();
        s.m_rowsAffected = q.rowsAffected();
        // A statement that returns no row records 0 as its key.
        s.m_returnedKey = q.next() ? q.value(0).toLongLong() : 0;
    }
}

void StatementBatch::execOnServer()
{
    if (!m_db.isOpen())
        throw DbError(QStringLiteral("数据库没有连接。"));
    // beginStep is paired with statementDone in Done's destructor, which runs on every way out,
    // throws included.
    m_db.beginStep();
    auto *connection = static_cast<PGconn *>(m_db.serverHandle());
    struct Done
    {
        const Database &db;
        PGconn *connection;
        size_t statements;
        ~Done()
        {
            if (connection && PQpipelineStatus(connection) != PQ_PIPELINE_OFF
                && PQstatus(connection) == CONNECTION_OK) {
                // Left half-way: what is left unread is read and dropped, so the
                // connection is idle again for the next statement.
                PQpipelineSync(connection);
                // Drops results until the sync marker appears. The count of empty results caps the
                // loop, so it stops even if the marker is never seen.
                for (size_t ends = 0; ends <= statements + 1;) {
                    PGresult *r = PQgetResult(connection);
                    if (!r) {
                        ++ends;
                        continue;
                    }
                    const bool synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
                    PQclear(r);
                    if (synced)
                        break;
                }
                PQexitPipelineMode(connection);
            }
            db.statementDone();
        }
    } done { m_db, connection, m_statements.size() };
    // libpq's own failures: the connection is gone (a connection failure, as
    // the server's code names it), or it could not take the statements.
    const auto connectionFailure = [&] {
        const bool gone = !connection || PQstatus(connection) != CONNECTION_OK;
        return m_db.serverFailure(gone ? QStringLiteral("08006") : QStringLiteral("XX000"),
                                  connection ? QString::fromUtf8(PQerrorMessage(connection))
                                             : QString());
    };
    if (!connection || PQenterPipelineMode(connection) != 1)
        throw connectionFailure();

    for (const Statement &s : m_statements) {
        QStringList names;
        // Named placeholders become numbered ones, and names lists them in that order, so the i-th
        // text is the value for the i-th parameter.
        const QByteArray sql = numberedPlaceholders(s.m_sql, &names).toUtf8();
        std::vector<std::optional<QByteArray>> texts;
        texts.reserve(names.size());
        for (const QString &name : names) {
            std::optional<QByteArray> text;
            bool found = false;
            for (const auto &[placeholder, value] : s.m_bound)
                if (placeholder == name) {
                    text = serverText(value);
                    found = true;
                }
            if (!found)
                throw DbError(QStringLiteral("语句的参数 %1 没有值。").arg(name));
            texts.push_back(std::move(text));
        }
        std::vector<const char *> values;
        for (const std::optional<QByteArray> &t : texts)
            values.push_back(t ? t->constData() : nullptr);
        // Types, lengths and formats are left null, so every value goes as text for the server to
        // type; results come back as text (last argument 0).
        if (PQsendQueryParams(connection, sql.constData(), int(values.size()), nullptr,
                              values.data(), nullptr, nullptr, 0)
            != 1)
            throw connectionFailure();
    }
    if (PQpipelineSync(connection) != 1)
        throw connectionFailure();

    // Each statement's results end with an empty one; the sync comes last.
    std::optional<DbError> failed;
    for (Statement &s : m_statements) {
        while (PGresult *r = PQgetResult(connection)) {
            switch (PQresultStatus(r)) {
            case PGRES_COMMAND_OK:
            case PGRES_TUPLES_OK:
                // PQcmdTuples gives the count as text, empty for commands without one, which toInt
                // turns into 0.
                s.m_rowsAffected = QByteArray(PQcmdTuples(r)).toInt();
                s.m_returnedKey = PQntuples(r) > 0 && PQnfields(r) > 0
                        ? QByteArray(PQgetvalue(r, 0, 0)).toLongLong()
                        : 0;
                break;
            // Statements after a failed one are skipped by the server and report aborted. They
            // keep their earlier values, and the error already kept stands.
            case PGRES_PIPELINE_ABORTED:
                break;
            default:
                // Only the first error is kept, so the exception describes the statement that
                // stopped the batch.
                if (!failed)
                    failed = m_db.serverFailure(
                            QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE)),
                            QString::fromUtf8(PQresultErrorMessage(r)));
            }
            PQclear(r);
        }
        if (PQstatus(connection) != CONNECTION_OK && !failed)
            failed = connectionFailure();
        if (const Database::StatementTrace &trace = m_db.statementTrace())
            trace(s.m_sql, s.m_bound, s.m_returnedKey);
    }
    PGresult *sync = PQgetResult(connection);
    const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
    PQclear(sync);
    // Pipeline mode is left here only after a clean sync; otherwise Done's destructor drains what
    // is left and leaves it.
    if (synced)
        PQexitPipelineMode(connection);
    else if (!failed)
        failed = connectionFailure();
    // The error is raised only after every statement's results have been read.
    if (failed)
        throw *failed;
}

} // namespace vxr
