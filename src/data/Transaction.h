#pragma once

namespace vxr {

class Database;
class PostingMark;

// Scope guard for one unit of work: begins at construction, commits on commit(),
// rolls back when left without a commit (an exception on the way out included).
//
// Guards nest. The outermost one owns the database transaction and its commit is
// the only commit; an inner one is a savepoint, so an inner failure undoes the
// inner work alone and the outer scope decides what happens to the rest.
//
// The outermost guard begins on a connection that holds no old view of the
// database: a read still running takes its remaining rows into memory first
// (see PreparedStatement::settle), so the transaction waits for another till's
// lock instead of failing at once. A lost connection is opened again before the
// transaction begins; within it, the loss fails the work, which the database
// then never saw committed. A commit whose answer was lost raises DbError with
// DbFault::CommitUnknown: the work may or may not be in the database.
class Transaction
{
public:
    explicit Transaction(const Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    // Commits a posting that wrote its mark (PostingMark::write). When the answer
    // to the commit was lost, asks on a new connection what became of it before
    // it says anything: the server, by the transaction's number taken before the
    // commit, whether it is still on its way (then it waits and asks again), and
    // once it is over, the mark whether it went in; a shop file the mark at once.
    // Returns when the posting is in; raises DbError with
    // DbFault::Unreachable when it is not (nothing was written: post again), or
    // with DbFault::CommitUnknown when the database could not be asked for a
    // minute.
    void commit(const PostingMark &mark);
    bool isOutermost() const { return m_level == 1; }

private:
    const Database &m_db;
    int m_level = 0; // 1 for the outermost guard
    bool m_open = false;
};

// A transaction that only reads and sees the database as it was at its first
// read, without holding any write lock (SQLite's deferred transaction in WAL
// mode; PostgreSQL's repeatable read): for exports and backups, while the tills
// keep writing. Ended without end() it rolls back, which is all a read needs.
// While it is open a lost connection is not replaced behind its back.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(const Database &db);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

    void end();

private:
    const Database &m_db;
    bool m_open = false;
};

} // namespace vxr
