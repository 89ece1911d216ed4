/*
 * Runs the floor's statements on a PostgreSQL server through libpq, on the connection the
 * program's Database already holds. prepare hands each SQL text to a ServerStatement, which
 * rewrites its placeholders, prepares the text on the server under a name unique for this floor,
 * and keeps one value slot per placeholder. Callers look up a placeholder's index, bind values
 * into those slots, then call readAll or readKeys, which execute the prepared statement with the
 * slots as text parameters, read every cell and empty the slots again. Result owns each PGresult,
 * so it is cleared on every path, including when check throws.
 */
#include "ServerFloor.h"

#include "data/Database.h"
#include "data/ServerParameters.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace vxr;

namespace {

// Owns a result; raises the server's message when the statement failed.
struct Result
{
    explicit Result(PGresult *result) : r(result) { }
    ~Result() { PQclear(r); }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;

    // A null result means no reply came back, so the message comes from the connection; otherwise
    // both row-returning and command statuses count as success and any other status throws the
    // result's own message.
    const Result &check(PGconn *connection) const
    {
        if (!r)
            throw std::runtime_error(PQerrorMessage(connection));
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            throw std::runtime_error(PQresultErrorMessage(r));
        return *this;
    }

    PGresult *r;
};

class ServerStatement final : public Floor::Statement
{
public:
    // number makes the prepared name unique within this floor, e.g. 3 gives vxr_floor_3.
    ServerStatement(PGconn *connection, const QString &sql, int number)
        : m_connection(connection), m_name("vxr_floor_" + QByteArray::number(number))
    {
        const QByteArray text = numberedPlaceholders(sql, &m_placeholders).toUtf8();
        Result(PQprepare(m_connection, m_name.constData(), text.constData(), 0, nullptr))
                .check(m_connection);
        // One slot per placeholder, all empty until bound; an empty slot is sent as a null
        // pointer, i.e. SQL NULL.
        m_values.resize(m_placeholders.size());
    }

    ~ServerStatement() override
    {
        // The result of DEALLOCATE is cleared unchecked, so the destructor never throws.
        if (PQstatus(m_connection) == CONNECTION_OK)
            PQclear(PQexec(m_connection, QByteArray("DEALLOCATE " + m_name).constData()));
    }

    void bind(int index, const QVariant &value) override
    {
        // index is 1-based, as parameterIndex returns it.
        m_values[size_t(index - 1)] = serverText(value);
    }

    int parameterIndex(const QString &placeholder) const override
    {
        // A name not in the list gives indexOf -1, so 0.
        return int(m_placeholders.indexOf(placeholder)) + 1;
    }

    int readAll() override
    {
        const Result result(run());
        result.check(m_connection);
        const int rows = PQntuples(result.r);
        const int columns = PQnfields(result.r);
        for (int row = 0; row < rows; ++row) {
            for (int c = 0; c < columns; ++c)
                read(result.r, row, c);
        }
        return rows;
    }

    QList<qint64> readKeys() override
    {
        const Result result(run());
        result.check(m_connection);
        QList<qint64> keys;
        const int rows = PQntuples(result.r);
        const int columns = PQnfields(result.r);
        for (int row = 0; row < rows; ++row) {
            // The key column is parsed from its text form; the other columns are only read.
            keys << QByteArray(PQgetvalue(result.r, row, 0)).toLongLong();
            for (int c = 1; c < columns; ++c)
                read(result.r, row, c);
        }
        return keys;
    }

private:
    // What a program does with a column at the least: its text as QString.
    static void read(PGresult *result, int row, int column)
    {
        if (PQgetisnull(result, row, column))
            return;
        QString value = QString::fromUtf8(PQgetvalue(result, row, column),
                                          PQgetlength(result, row, column));
        benchmark::DoNotOptimize(value);
    }

    PGresult *run()
    {
        std::vector<const char *> values;
        values.reserve(m_values.size());
        for (const std::optional<QByteArray> &v : m_values)
            values.push_back(v ? v->constData() : nullptr);
        PGresult *result = PQexecPrepared(m_connection, m_name.constData(), int(values.size()),
                                          values.data(), nullptr, nullptr, 0);
        // Emptying the slots after every run means each call has to bind all its values again.
        std::fill(m_values.begin(), m_values.end(), std::nullopt);
        return result;
    }

    PGconn *m_connection;
    QByteArray m_name;
    QStringList m_placeholders;
    std::vector<std::optional<QByteArray>> m_values;
};

} // namespace

ServerFloor::ServerFloor(const Database &db)
    : m_connection(static_cast<PGconn *>(db.serverHandle()))
{
    if (!m_connection)
        throw std::runtime_error("the floor runs on an open server connection");
}

std::unique_ptr<Floor::Statement> ServerFloor::prepare(const QString &sql)
{
    // Pre-increment, so the first statement is named vxr_floor_1.
    return std::make_unique<ServerStatement>(m_connection, sql, ++m_prepared);
}

void ServerFloor::exec(const QString &sql)
{
    Result(PQexec(m_connection, sql.toUtf8().constData())).check(m_connection);
}
