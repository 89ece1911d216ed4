#pragma once

#include "data/MemberBalances.h"
#include "data/Money.h"
#include "data/PostingMark.h"
#include "till/Tenders.h"

#include <QString>

namespace vxr {

class Database;
class PagedQueryModel;

// Stored-value top-up: money added to a member card's balance.
class TopUp
{
public:
    explicit TopUp(const Database &db) : m_db(db) { }

    // Adds the amount to the member's stored value, with its ledger row and the
    // row of the tender it was paid with (cash, or one of the shop's other
    // tenders; cash when none is named), in one transaction; two tills topping
    // up the same card both count. Refuses a negative amount or none, a tender not in
    // the list, a member that no longer exists and a balance beyond what money
    // can hold. Returns the stored value after the top-up.
    // The same top-up tried again carries the same mark: one that is in the
    // database already (its commit's answer was lost) is not added twice.
    Money add(qint64 memberId, Money amount, const Cashier &by = {}, const Tender &paidWith = {},
              const QString &reference = {}, const PostingMark &mark = PostingMark()) const;

    // What the money for a top-up may be handed over with: cash first, then
    // the shop's other tenders on show.
    QList<Tender> tenders() const;

    // The member's stored value now; refuses a member that no longer exists.
    Money storedValue(qint64 memberId) const;
    // The question a top-up of that amount or more asks first.
    static QString confirmQuestion(const QString &card, Money amount, Money balanceAfter);
    // A top-up of nothing, refused.
    static QString zeroMessage();
    // The message after a top-up, with the balance it left.
    static QString doneMessage(Money balance);

    // The browse grid: every member, or the member of one card.
    void showMembers(PagedQueryModel &model) const;
    void showMember(PagedQueryModel &model, const QString &card) const;

private:
    const Database &m_db;
};

} // namespace vxr
