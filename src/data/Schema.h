#pragma once

#include <QString>
#include <QStringList>

namespace vxr {

class Database;

// The database as the program expects it: tables, views, indexes, the schema
// version and the rows the program assumes. Only vxr-initdb and the tests create
// it; the program itself never creates or alters a table.
namespace schema {

inline constexpr int CurrentVersion = 18;
// The first version that keeps the audit trail (VxrAudit).
inline constexpr int AuditTrailSince = 11;

struct FirstOperator
{
    QString name = QStringLiteral("admin");
    // Argon2id hash of the operator's password (see PasswordHash.h).
    QString passwordHash;
};

// Creates every table, view and index and the rows the program assumes, inside
// one transaction. Throws DbError.
void create(const Database &db, const FirstOperator &admin);

// The schema version recorded in the database; 0 when none is recorded.
int version(const Database &db);

// Brings an older schema up to date inside one transaction. Returns the version
// it started from. Throws DbError, also for a schema newer than this program.
int upgrade(const Database &db);

// PostgreSQL only: adds the trigram extension the member-name index uses, where
// the server allows it. Returns the quoted schema the extension lives in, empty
// when the server refused it (the name search then reads the whole register).
QString addTrigramExtension(const Database &db);
inline constexpr const char *NameTrigramIndex = "ix_user_info_name_trgm";

// Every table and view of the program, and the columns the program reads of each.
struct Relation
{
    QString name;
    QStringList columns;
};
const QList<Relation> &tables();
const QList<Relation> &views();

} // namespace schema
} // namespace vxr
