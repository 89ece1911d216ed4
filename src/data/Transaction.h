#pragma once

namespace vxr {

class Database;

// Scope guard for one unit of work: begins at construction, commits on commit(),
// rolls back when left without a commit (an exception on the way out included).
//
// Guards nest. The outermost one owns the database transaction and its commit is
// the only commit; an inner one is a savepoint, so an inner failure undoes the
// inner work alone and the outer scope decides what happens to the rest.
class Transaction
{
public:
    explicit Transaction(const Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    bool isOutermost() const { return m_level == 1; }

private:
    const Database &m_db;
    int m_level = 0; // 1 for the outermost guard
    bool m_open = false;
};

} // namespace vxr
