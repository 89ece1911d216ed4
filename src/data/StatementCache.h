#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSqlQuery>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

class QSqlDatabase;

namespace vxr {

// One prepared statement of a connection, with the positions and declared types
// of its result columns once they are known (they never change for a statement).
struct PreparedStatement
{
    explicit PreparedStatement(const QSqlDatabase &connection);

    QSqlQuery query;
    QString sql;
    quint64 generation = 0;
    bool columnsKnown = false;
    QHash<QString, int> columns; // lower-case name -> position
    QList<QMetaType> types;

    // The position of a column (any letter case), -1 when the result has none.
    int column(const QString &name);
};

// The statements a connection has prepared, kept for the next use of the same
// text: preparing costs more than running most statements. A statement in use is
// out of the cache, so the same text may be in use twice at once.
class StatementCache
{
public:
    // A prepared statement for the text; raises DbError when it cannot be prepared.
    std::unique_ptr<PreparedStatement> take(const QSqlDatabase &connection, const QString &sql);
    // Done with it: reset and kept, unless the connection was opened anew since.
    void giveBack(std::unique_ptr<PreparedStatement> statement);
    // Forgets every statement; the connection is about to close or change.
    void clear();

private:
    std::unordered_map<QString, std::vector<std::unique_ptr<PreparedStatement>>> m_free;
    int m_count = 0;
    quint64 m_generation = 1;
};

} // namespace vxr
