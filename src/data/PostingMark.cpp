#include "PostingMark.h"

#include "Database.h"
#include "Query.h"
#include "StatementBatch.h"

#include <QDateTime>
#include <QUuid>

#include <atomic>

namespace vxr {

namespace {

// Marks are asked for only while a till retries; after a month none is.
constexpr int kKeptDays = 31;

// The old marks go at most once an hour from each program: a statement less
// in every posting, which over a slow link is a round trip less.
std::atomic<qint64> nextPruneMs { 0 };

} // namespace

PostingMark::PostingMark() : m_key(QUuid::createUuid().toString(QUuid::WithoutBraces)) { }

void PostingMark::write(const Database &db, qint64 made) const
{
    StatementBatch batch(db);
    write(batch, made);
    batch.exec();
}

void PostingMark::write(StatementBatch &batch, qint64 made) const
{
    const QDateTime now = QDateTime::currentDateTime();
    qint64 due = nextPruneMs.load();
    if (now.toMSecsSinceEpoch() >= due
        && nextPruneMs.compare_exchange_strong(due, now.toMSecsSinceEpoch() + 3600 * 1000))
        batch.add(QStringLiteral("DELETE FROM VxrPosting WHERE PostedAt < :before"))
                .bindDateTime(QStringLiteral(":before"), now.addDays(-kKeptDays));
    batch.add(QStringLiteral("INSERT INTO VxrPosting (PostingKey, Made) VALUES (:key, :made)"))
            .bind(QStringLiteral(":key"), m_key)
            .bind(QStringLiteral(":made"), made);
}

std::optional<qint64> PostingMark::posted(const Database &db) const
{
    Query q(db, QStringLiteral("SELECT Made FROM VxrPosting WHERE PostingKey = :key"));
    q.bind(QStringLiteral(":key"), m_key).exec();
    if (!q.next())
        return std::nullopt;
    return q.integer(QStringLiteral("Made"));
}

} // namespace vxr
