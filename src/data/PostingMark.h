#pragma once

#include <QString>

#include <optional>

namespace vxr {

class Database;
class StatementBatch;

// The mark a posting leaves in the database with its work (table VxrPosting), so
// that a till that lost the answer to its commit (the server restarted, the
// share went away) can ask whether the posting is in before it offers to post
// again: a posting is never half-written, and never sent twice.
//
// The till keeps one mark for one posting until it is known to be in: the
// same order, top-up or return tried again carries the same mark.
class PostingMark
{
public:
    PostingMark(); // a new, unique key
    const QString &key() const { return m_key; }

    // Inside the posting's transaction: records the mark with what the posting
    // made (its SaleID, ReturnID or ledger row). Raises DbError.
    void write(const Database &db, qint64 made) const;
    // The same, added to the posting's batch of writes.
    void write(StatementBatch &batch, qint64 made) const;
    // What the posting made, when it is in the database; nothing when it is
    // not. Raises DbError, also when the database cannot be reached to ask.
    std::optional<qint64> posted(const Database &db) const;

private:
    QString m_key;
};

} // namespace vxr
