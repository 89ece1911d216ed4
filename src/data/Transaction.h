#pragma once

namespace vxr {

class Database;

// Scope guard for one posting: begins at construction, commits on commit(), rolls
// back when left without a commit (an exception on the way out included).
class Transaction
{
public:
    explicit Transaction(const Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    const Database &m_db;
    bool m_open = false;
};

} // namespace vxr
