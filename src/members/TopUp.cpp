/*
 * Posts stored-value top-ups and supplies the texts and browse queries the top-up window uses. add
 * checks the amount, then returns the current balance unchanged when its posting mark is already
 * in the database. Otherwise it writes the ledger change through MemberBalances, the tender row
 * and the mark in one batch, and an audit entry, all inside one Transaction committed with the
 * mark.
 */
#include "TopUp.h"

#include "data/AuditTrail.h"
#include "data/Database.h"
#include "data/MemberBalances.h"
#include "data/NumberText.h"
#include "data/PagedQueryModel.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/StatementBatch.h"
#include "data/Texts.h"
#include "data/Transaction.h"

namespace vxr {

namespace {

// Thirteen member columns under display aliases; the browse queries append their own where and
// order clauses, so this text must end at the table name.
const QString kColumns = QStringLiteral(
        "Select User_card as 卡号, User_Name as 姓名, User_Sex as 性别,  User_WenHua as 文化, "
        "User_Work as 职业, User_Num as 积分, User_chuzhi as 储值金额,  User_MoneyAll as "
        "消费金额, User_Tel as 电话, User_Mobi as 手机, User_InputDate as 录入日期,  "
        "User_Address as 地址, User_Other as 备注 from User_Info");

} // namespace

Money TopUp::add(qint64 memberId, Money amount, const Cashier &by, const Tender &paidWith,
                 const QString &reference, const PostingMark &mark) const
{
    // Sign and zero are checked before the mark, so a retried top-up with a bad amount is still
    // refused rather than answered with the balance.
    if (amount.isNegative())
        throw Refusal(QStringLiteral("充值金额不能是负数！"));
    if (amount.isZero())
        throw Refusal(zeroMessage());
    // A mark already posted means the earlier try committed: the current balance is returned and
    // nothing is written again.
    if (mark.posted(m_db))
        return storedValue(memberId);
    Transaction tx(m_db);
    const Tenders tenders(m_db);
    // Stored value is never topped up from stored value.
    const Tender tender = paidWith.id == 0 || paidWith.kind == TenderKind::Cash
            ? tenders.cash()
            : tenders.other(paidWith.id);
    BalanceChange change;
    change.memberId = memberId;
    change.kind = ledger::TopUp;
    change.storedValue = amount;
    // The ledger row comes first because its id, and the card and balance after it, feed the
    // tender row, the mark and the audit entry below.
    const LedgerEntry entry = MemberBalances(m_db).apply(change, by);
    // The tender row and the mark name the ledger row: they go together after it.
    StatementBatch batch(m_db);
    tenders.write({ payment::TopUp, 0, 0, entry.ledgerId, by.adminId, by.storeId, by.at },
                  { { tender, amount, reference } }, batch);
    mark.write(batch, entry.ledgerId);
    batch.exec();
    AuditTrail(m_db).record(
            audit::TopUp, entry.after.card,
            AuditChanges()
                    .note(QStringLiteral("金额"), amount.toGeneralText())
                    .note(QStringLiteral("支付方式"), tender.name)
                    .note(QStringLiteral("余额"), entry.after.storedValue.toGeneralText()));
    tx.commit(mark);
    return entry.after.storedValue;
}

QList<Tender> TopUp::tenders() const
{
    const Tenders tenders(m_db);
    return QList<Tender> { tenders.cash() } + tenders.offered();
}

Money TopUp::storedValue(qint64 memberId) const
{
    Query q(m_db, QStringLiteral("select User_ChuZhi from User_Info where User_ID = :id"));
    q.bind(QStringLiteral(":id"), memberId).exec();
    if (!q.next())
        throw Refusal(texts::MemberNotFound);
    return q.money(QStringLiteral("User_ChuZhi"));
}

QString TopUp::confirmQuestion(const QString &card, Money amount, Money balanceAfter)
{
    return QStringLiteral("确认给卡 %1 充值 %2 元？充值后余额 %3 元")
            .arg(card, groupedFixed2(amount), groupedFixed2(balanceAfter));
}

QString TopUp::zeroMessage()
{
    return QStringLiteral("充值金额必须大于0！");
}

QString TopUp::doneMessage(Money balance)
{
    return QStringLiteral("充值成功!\n余额 %1 元").arg(groupedFixed2(balance));
}

void TopUp::showMembers(PagedQueryModel &model) const
{
    // Paged grids need a total order; the key is the order rows were added in.
    model.setQuery(m_db, kColumns + QStringLiteral(" Order by User_ID"));
}

void TopUp::showMember(PagedQueryModel &model, const QString &card) const
{
    model.setQuery(m_db, kColumns + QStringLiteral(" where User_Card = :card Order by User_ID"),
                   { { QStringLiteral(":card"), card } });
}

} // namespace vxr
