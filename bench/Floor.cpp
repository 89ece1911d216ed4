/*
 * Records the SQL a call runs through the database's statement trace, and builds a script that
 * replays it straight on the engine. record installs the trace, times only the call, and removes
 * the trace on both exit paths. It then prepares each distinct text once and marks transaction
 * control as text to run. Script::add turns named bindings into positions. Script::run binds and
 * executes each step, remapping keys returned by earlier writes and making posting marks unique.
 */
#include "Floor.h"

#include "data/Database.h"

#include <chrono>

using namespace vxr;

Floor::~Floor() = default;

Floor::Script Floor::record(Database &db, const std::function<void()> &call, double *elapsed)
{
    Script script;
    struct Recorded
    {
        QString sql;
        Database::Bindings bindings;
        qint64 key;
    };
    // Filled by the trace lambda by reference, so the trace must be cleared before this vector
    // goes out of scope.
    std::vector<Recorded> statements;
    db.setStatementTrace(
            [&statements](const QString &sql, const Database::Bindings &bindings, qint64 key) {
                statements.push_back({ sql, bindings, key });
            });
    try {
        const auto start = std::chrono::steady_clock::now();
        call();
        if (elapsed)
            *elapsed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now()
                                                                 - start)
                               .count();
    } catch (...) {
        // Cleared before rethrowing, so the database is not left holding a lambda that refers to
        // the destroyed vector.
        db.setStatementTrace({});
        throw;
    }
    db.setStatementTrace({});
    for (const Recorded &r : statements) {
        // Takes the first space-separated word, upper-cased: "  begin immediate" gives BEGIN.
        const QString head = r.sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        const bool control = head == QLatin1String("BEGIN") || head == QLatin1String("COMMIT")
                || head == QLatin1String("ROLLBACK") || head == QLatin1String("SAVEPOINT")
                || head == QLatin1String("RELEASE");
        Statement *statement = nullptr;
        // Control statements get a null statement, and run as text later.
        if (!control) {
            // Keyed by the exact text, so each distinct text is prepared once. m_statements owns
            // the statements; the map's raw pointers stay valid as the vector grows.
            auto found = m_bySql.find(r.sql);
            if (found == m_bySql.end()) {
                m_statements.push_back(prepare(r.sql));
                found = m_bySql.emplace(r.sql, m_statements.back().get()).first;
            }
            statement = found->second;
        }
        script.add(statement, r.bindings, r.sql, r.key);
    }
    return script;
}

void Floor::Script::add(Statement *statement, const QList<std::pair<QString, QVariant>> &bindings,
                        const QString &sql, qint64 returnedKey)
{
    Step step { statement, sql, {}, returnedKey };
    if (statement) {
        for (const auto &[name, value] : bindings) {
            // An index of 0 means the statement has no such placeholder, and the value is dropped.
            if (const int index = statement->parameterIndex(name))
                step.bindings.append({ index, value });
        }
    }
    m_steps.push_back(std::move(step));
}

void Floor::Script::run(Floor &floor, Keys &keys)
{
    for (Step &step : m_steps) {
        if (!step.statement) {
            floor.exec(step.sql);
            continue;
        }
        for (const auto &[index, value] : step.bindings) {
            const bool integral = value.metaType().id() == QMetaType::LongLong
                    || value.metaType().id() == QMetaType::Int;
            if (integral) {
                // Example: a write recorded as returning key 42 that returned 57 on replay makes a
                // later bound 42 bind as 57.
                const auto mapped = keys.find(value.toLongLong());
                if (mapped != keys.end()) {
                    step.statement->bind(index, mapped->second);
                    continue;
                }
            }
            // A posting's mark is unique: each run writes a mark of its own, as
            // each posting the program makes does.
            if (value.metaType().id() == QMetaType::QString
                && step.sql.startsWith(QLatin1String("INSERT INTO VxrPosting"))) {
                // Appends a counter kept across runs: a recorded mark "M" becomes "M1", then "M2".
                step.statement->bind(
                        index,
                        QVariant(value.toString() + QString::number(++floor.m_marksWritten)));
                continue;
            }
            step.statement->bind(index, value);
        }
        // Stores the first key the write returns now under the key it returned when recorded, for
        // later steps to map.
        if (step.recordedKey != 0) {
            const QList<qint64> returned = step.statement->readKeys();
            if (!returned.isEmpty())
                keys[step.recordedKey] = returned.first();
        } else {
            step.statement->readAll();
        }
    }
}
