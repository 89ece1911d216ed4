#pragma once

#include "MemberEntry.h"
#include "data/MemberBalances.h"

#include <QString>
#include <QStringList>

namespace vxr {

class Database;
class PagedQueryModel;

// The fixed choice lists of the member windows, each in key order.
struct MemberChoices
{
    QStringList sexes, years, months, days;
};

// The member register: creating, changing and deleting members, and the grids
// of the member list and the member query. Reading one member is Members'.
class MemberRegister
{
public:
    explicit MemberRegister(const Database &db) : m_db(db) { }

    // Sex, year, month and day lists as stored (not trimmed).
    MemberChoices choices() const;

    bool cardExists(const QString &card) const;
    // True when a member other than memberId holds the card.
    bool cardHeldByAnother(const QString &card, qint64 memberId) const;

    // Writes a new member; points, spending, stored value and the input date
    // are the database's defaults. Refuses an empty or over-long field, a card
    // that exists, a mobile that is no mobile number, and a mobile number
    // another member has (also when another till registers it at the same
    // moment). The mobile is stored cleaned (mobiles::cleaned) and compared so.
    // Returns the new User_ID.
    qint64 create(const MemberFields &fields) const;
    // Rewrites the descriptive fields, card, sex and birthday; points, spending,
    // stored value and the input date stay. Refuses a card held by another
    // member, a mobile that is no mobile number, a mobile number changed to one
    // another member has, and a member that no longer exists. A mobile left as
    // it was (cleaned, it is the same number) is kept even when another
    // member shares it, so members registered before mobiles were kept unique
    // can still be edited.
    void update(qint64 memberId, const MemberFields &fields) const;
    // Deletes the member alone: sales, open order lines, redemptions and the
    // ledger stay; the stored value and points left are written off in the
    // ledger. False when there was no such member.
    bool remove(qint64 memberId, const Cashier &by = {}) const;

    // The member list, newest member first or by total spending.
    static QString listQuery(bool bySpending);
    void showList(PagedQueryModel &model, bool bySpending) const;

    // The query window's grids: the members found (one by ID, or all whose name
    // contains the text, newest first), a member's sales newest first, and the
    // lines of one sale.
    void showMemberById(PagedQueryModel &model, qint64 memberId) const;
    void showMembersNamed(PagedQueryModel &model, const QString &fragment) const;
    // Returns the SaleID of the member's newest sale, 0 when there is none.
    qint64 showSales(PagedQueryModel &model, qint64 memberId) const;
    // The sales grid's column of what was returned ("2件 39.80").
    static constexpr int ReturnedColumn = 7;
    void showSaleLines(PagedQueryModel &model, qint64 saleId) const;
    // Every change of the member's stored value and points, newest first, with
    // the balances after each.
    void showLedger(PagedQueryModel &model, qint64 memberId) const;

    // The refusal of a mobile number, naming the member who has it.
    static QString mobileTakenMessage(const QString &card, const QString &name);

private:
    // Inside the write's transaction: refuses a mobile number that a member
    // other than memberId has. Two tills giving out one number take turns on it,
    // so the second sees the first's member.
    void refuseMobileOfAnother(const QString &mobile, qint64 memberId) const;

    const Database &m_db;
};

} // namespace vxr
