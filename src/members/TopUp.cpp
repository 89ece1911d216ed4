#include "TopUp.h"

#include "data/Database.h"
#include "data/PagedQueryModel.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/Texts.h"

namespace vxr {

namespace {

const QString kColumns = QStringLiteral(
        "Select User_card as 卡号, User_Name as 姓名, User_Sex as 性别,  User_WenHua as 文化, "
        "User_Work as 职业, User_Num as 积分, User_chuzhi as 储值金额,  User_MoneyAll as "
        "消费金额, User_Tel as 电话, User_Mobi as 手机, User_InputDate as 录入日期,  "
        "User_Address as 地址, User_Other as 备注 from User_Info");

} // namespace

void TopUp::add(qint64 memberId, Money amount) const
{
    if (amount.isNegative())
        throw Refusal(QStringLiteral("充值金额不能是负数！"));
    // The addition is the database's, in the statement itself: a balance read
    // earlier is never written back.
    Query q(m_db,
            QStringLiteral("UPDATE User_Info SET User_ChuZhi = ROUND(COALESCE(User_ChuZhi, 0) + "
                           ":amount, 4) WHERE User_ID = :id AND COALESCE(User_ChuZhi, 0) <= "
                           ":room"));
    q.bindMoney(QStringLiteral(":amount"), amount)
            .bind(QStringLiteral(":id"), memberId)
            .bindMoney(QStringLiteral(":room"), Money::fromUnits(Money::MaxUnits) - amount)
            .exec();
    if (q.rowsAffected() == 1)
        return;
    Query member(m_db, QStringLiteral("select User_ID from User_Info where User_ID = :id"));
    member.bind(QStringLiteral(":id"), memberId).exec();
    if (!member.next())
        throw Refusal(texts::MemberNotFound);
    throw Refusal(Money::rangeMessage());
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
