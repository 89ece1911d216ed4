#include "TopUp.h"

#include "data/Database.h"
#include "data/MemberBalances.h"
#include "data/PagedQueryModel.h"
#include "data/Refusal.h"
#include "data/Transaction.h"

namespace vxr {

namespace {

const QString kColumns = QStringLiteral(
        "Select User_card as 卡号, User_Name as 姓名, User_Sex as 性别,  User_WenHua as 文化, "
        "User_Work as 职业, User_Num as 积分, User_chuzhi as 储值金额,  User_MoneyAll as "
        "消费金额, User_Tel as 电话, User_Mobi as 手机, User_InputDate as 录入日期,  "
        "User_Address as 地址, User_Other as 备注 from User_Info");

} // namespace

void TopUp::add(qint64 memberId, Money amount, const Cashier &by, const PostingMark &mark) const
{
    if (amount.isNegative())
        throw Refusal(QStringLiteral("充值金额不能是负数！"));
    if (mark.posted(m_db))
        return;
    BalanceChange change;
    change.memberId = memberId;
    change.kind = ledger::TopUp;
    change.storedValue = amount;
    Transaction tx(m_db);
    mark.write(m_db, MemberBalances(m_db).apply(change, by).ledgerId);
    tx.commit(mark);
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
