#pragma once

#include "data/MemberBalances.h"
#include "data/Money.h"
#include "data/PostingMark.h"

#include <QString>

namespace vxr {

class Database;
class PagedQueryModel;

// Stored-value top-up: money added to a member card's balance.
class TopUp
{
public:
    explicit TopUp(const Database &db) : m_db(db) { }

    // Adds the amount to the member's stored value, with its ledger row; two
    // tills topping up the same card both count. Refuses a negative amount, a
    // member that no longer exists and a balance beyond what money can hold.
    // The same top-up tried again carries the same mark: one that is in the
    // database already (its commit's answer was lost) is not added twice.
    void add(qint64 memberId, Money amount, const Cashier &by = {},
             const PostingMark &mark = PostingMark()) const;

    // The browse grid: every member, or the member of one card.
    void showMembers(PagedQueryModel &model) const;
    void showMember(PagedQueryModel &model, const QString &card) const;

private:
    const Database &m_db;
};

} // namespace vxr
