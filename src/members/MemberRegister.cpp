/*
 * Adds, edits, deletes and lists members through one shared database handle. Each write first
 * passes the typed fields through storable, which fits them to their columns and puts the mobile
 * in one form. It then opens a transaction, checks the card and mobile against other members,
 * writes the row and its audit record, and commits. A DbError from a write leads to a fresh card
 * check, so a card that another till took at the same moment gets the ordinary refusal. Removal
 * holds the member's balances and writes them off in the ledger before deleting the row. Most
 * grids page by their 序号 key, newest first.
 */
#include "MemberRegister.h"

#include "data/AuditTrail.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/InputChecks.h"
#include "data/MemberBalances.h"
#include "data/Members.h"
#include "data/MobileNumbers.h"
#include "data/PagedQueryModel.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/RowCounts.h"
#include "data/Texts.h"
#include "data/Transaction.h"

namespace vxr {

namespace {

// The first text is create's refusal and the second is update's. Each is also given when the card
// check after a DbError finds the card taken.
const QString kCardExists = QStringLiteral("此卡号已存在！");
const QString kCardTaken = QStringLiteral("已经卡号已经存在，不能重复，请换一个！");

// The grids' newest first by their first column, the table's own key.
PagedQueryModel::Order newestFirst()
{
    // Every grid given this order aliases its table's ID column as 序号, so paging seeks on the row
    // ID itself.
    return { { QStringLiteral("序号") }, true };
}

// The fields as their columns hold them; refuses what a column cannot.
MemberFields storable(const MemberFields &f)
{
    // The birthday is copied from f as it is. Every other text field is replaced by its storable
    // form, with its column width and the caption used in the refusal.
    MemberFields s = f;
    s.card = storableText(f.card, 18, QStringLiteral("卡号"));
    // The empty check follows storableText, so it judges the card in the form it would be stored.
    if (s.card.isEmpty())
        throw MemberRefusal(texts::CardEmpty, MemberField::Card);
    s.name = storableText(f.name, 20, QStringLiteral("姓名"));
    s.sex = storableText(f.sex, 2, QStringLiteral("性别"));
    s.tel = storableText(f.tel, 30, QStringLiteral("电话"));
    try {
        // One form for every number however it was typed, so a taken number is
        // recognised and the member is found by it.
        s.mobile = mobiles::storable(f.mobile);
    } catch (const Refusal &refusal) {
        // The refusal is rethrown with its own message but tied to the mobile field, so the window
        // sends the operator there.
        throw MemberRefusal(refusal.message(), MemberField::Mobile);
    }
    s.address = storableText(f.address, 100, QStringLiteral("地址"));
    s.work = storableText(f.work, 20, QStringLiteral("职业"));
    s.likeColor = storableText(f.likeColor, 20, texts::LikeColorCaption);
    s.wenhua = storableText(f.wenhua, 20, QStringLiteral("文化程度"));
    s.size = storableText(f.size, 20, texts::SizeCaption);
    s.yaowei = storableText(f.yaowei, 20, texts::YaoweiCaption);
    s.other = storableMemo(f.other, 150, QStringLiteral("备注"));
    return s;
}

// Binds the thirteen parameters that the INSERT and the UPDATE share. The birthday goes through
// bindDate, and update binds :id on its own.
void bindFields(Query &q, const MemberFields &f)
{
    q.bind(QStringLiteral(":card"), f.card)
            .bind(QStringLiteral(":name"), f.name)
            .bind(QStringLiteral(":sex"), f.sex)
            .bindDate(QStringLiteral(":birthday"), f.birthday)
            .bind(QStringLiteral(":tel"), f.tel)
            .bind(QStringLiteral(":mobi"), f.mobile)
            .bind(QStringLiteral(":address"), f.address)
            .bind(QStringLiteral(":work"), f.work)
            .bind(QStringLiteral(":color"), f.likeColor)
            .bind(QStringLiteral(":wenhua"), f.wenhua)
            .bind(QStringLiteral(":size"), f.size)
            .bind(QStringLiteral(":yaowei"), f.yaowei)
            .bind(QStringLiteral(":other"), f.other);
}

// A member edit, field by field, for the audit trail.
AuditChanges memberChanges(const MemberCard &before, const MemberFields &after)
{
    // The stored birthday is text, and only its first ten characters are read as an ISO date. For
    // example, "1990-05-01 00:00:00" compares as 1990-05-01 against the edited date, and a text
    // that does not parse gives an invalid QDate.
    return AuditChanges()
            .compare(QStringLiteral("卡号"), before.card, after.card)
            .compare(QStringLiteral("姓名"), before.name, after.name)
            .compare(QStringLiteral("性别"), before.sex, after.sex)
            .compare(QStringLiteral("生日"),
                     QDate::fromString(before.birthday.left(10), Qt::ISODate), after.birthday)
            .compare(QStringLiteral("电话"), before.tel, after.tel)
            .compare(QStringLiteral("手机"), before.mobile, after.mobile)
            .compare(QStringLiteral("地址"), before.address, after.address)
            .compare(QStringLiteral("职业"), before.work, after.work)
            .compare(texts::LikeColorCaption, before.likeColor, after.likeColor)
            .compare(QStringLiteral("文化程度"), before.wenhua, after.wenhua)
            .compare(texts::SizeCaption, before.size, after.size)
            .compare(texts::YaoweiCaption, before.yaowei, after.yaowei)
            .compare(QStringLiteral("备注"), before.other, after.other);
}

// Collects the first column of every row as text, in the query's own order. It returns an empty
// list when there are no rows.
QStringList column(const Database &db, const QString &sql)
{
    Query q(db, sql);
    q.exec();
    QStringList items;
    while (q.next())
        items << q.value(0).toString();
    return items;
}

} // namespace

// %1 takes the card and %2 the name.
QString MemberRegister::mobileTakenMessage(const QString &card, const QString &name)
{
    return QStringLiteral("此手机号码已登记在卡号%1（%2）名下，不能重复！").arg(card, name);
}

void MemberRegister::refuseMobileOfAnother(const QString &mobile, qint64 memberId) const
{
    // A blank mobile is never compared, so any number of members may have none.
    if (mobile.isEmpty())
        return;
    const QString lock = m_db.dialect().lockValue(ValueLock::MemberMobile);
    // When the dialect gives no lock statement, only the scan below guards the number.
    if (!lock.isEmpty())
        Query(m_db, lock).bind(QStringLiteral(":value"), mobile).exec();
    // Any holder other than memberId refuses. create passes 0, so there every holder with a
    // different ID refuses.
    for (const MemberCard &holder : Members(m_db).byMobile(mobile)) {
        if (holder.id != memberId)
            throw MemberRefusal(mobileTakenMessage(holder.card, holder.name), MemberField::Mobile);
    }
}

MemberChoices MemberRegister::choices() const
{
    MemberChoices c;
    // Each list keeps its table's ID order, and the texts stay as the table holds them.
    c.sexes = column(m_db, QStringLiteral("select SexName from User_Sex order by SexID"));
    c.years = column(m_db, QStringLiteral("select YearName from Date_Year order by YearID"));
    c.months = column(m_db, QStringLiteral("select MonthName from Date_Month order by MonthID"));
    c.days = column(m_db, QStringLiteral("select DayName from Date_Day order by DayID"));
    return c;
}

bool MemberRegister::cardExists(const QString &card) const
{
    // The dialect's one-row limit stops the lookup at the first match. One found row is enough for
    // true.
    Query q(m_db,
            QStringLiteral("select User_ID from User_Info where User_Card = :card")
                    + m_db.dialect().limit(1));
    q.bind(QStringLiteral(":card"), card).exec();
    return q.next();
}

bool MemberRegister::cardHeldByAnother(const QString &card, qint64 memberId) const
{
    // Same as cardExists, but the member being edited does not count, so saving a member under its
    // own card passes.
    Query q(m_db,
            QStringLiteral("select User_ID from User_Info where User_Card = :card and User_ID <> "
                           ":id")
                    + m_db.dialect().limit(1));
    q.bind(QStringLiteral(":card"), card).bind(QStringLiteral(":id"), memberId).exec();
    return q.next();
}

qint64 MemberRegister::create(const MemberFields &fields) const
{
    // Fields are checked before the transaction opens, so a refused field starts no database work.
    const MemberFields f = storable(fields);
    try {
        Transaction tx(m_db);
        if (cardExists(f.card))
            throw MemberRefusal(kCardExists, MemberField::Card);
        refuseMobileOfAnother(f.mobile, 0);
        Query q(m_db,
                QStringLiteral(
                        "INSERT INTO User_Info (User_Card, User_Name, User_Sex, "
                        "User_Brithday, User_Tel, User_Mobi, User_Address, User_Work, "
                        "User_LikeColor, User_Wenhua, User_Size, User_Yaowei, User_Other) "
                        "VALUES (:card, :name, :sex, :birthday, :tel, :mobi, :address, "
                        ":work, :color, :wenhua, :size, :yaowei, :other) RETURNING User_ID"));
        bindFields(q, f);
        q.exec();
        // RETURNING should give the new ID. A missing row is raised as a DbError, so it too passes
        // through the card recheck below.
        if (!q.next())
            throw DbError(QStringLiteral("没有得到新会员的编号。"));
        const qint64 id = q.integer(QStringLiteral("User_ID"));
        // The audit entry is filed under the new card and notes only the name.
        AuditTrail(m_db).record(audit::MemberCreated, f.card,
                                AuditChanges().note(QStringLiteral("姓名"), f.name));
        tx.commit();
        return id;
    } catch (const DbError &) {
        // Another till registered the card since the check: the unique index
        // refused the row, and the operator hears the same as before. The
        // transaction is rolled back by now, so the check can run.
        if (cardExists(f.card))
            throw MemberRefusal(kCardExists, MemberField::Card);
        // The card is still free, so the failure had another cause and is passed on unchanged.
        throw;
    }
}

void MemberRegister::update(qint64 memberId, const MemberFields &fields) const
{
    // f.mobile is already in cleaned form here. Only the stored mobile needs mobiles::cleaned
    // before the comparison.
    const MemberFields f = storable(fields);
    try {
        Transaction tx(m_db);
        if (cardHeldByAnother(f.card, memberId))
            throw MemberRefusal(kCardTaken, MemberField::Card);
        // The member is read inside the transaction, after the card check, so the audit compares
        // against the row this update replaces.
        const std::optional<MemberCard> before = Members(m_db).byId(memberId);
        if (!before)
            throw Refusal(texts::MemberNotFound);
        // A number kept as typed before mobiles were cleaned is the same number.
        if (f.mobile != mobiles::cleaned(before->mobile))
            refuseMobileOfAnother(f.mobile, memberId);
        Query q(m_db,
                QStringLiteral("UPDATE User_Info SET User_Card = :card, User_Name = :name, "
                               "User_Work = :work, User_Wenhua = :wenhua, User_LikeColor = :color, "
                               "User_Size = :size, User_Yaowei = :yaowei, User_Tel = :tel, "
                               "User_Mobi = :mobi, User_Sex = :sex, User_Brithday = :birthday, "
                               "User_Address = :address, User_Other = :other WHERE User_ID = :id"));
        bindFields(q, f);
        q.bind(QStringLiteral(":id"), memberId);
        q.exec();
        // No row changed means the member was deleted between the read above and this write.
        if (q.rowsAffected() != 1)
            throw Refusal(texts::MemberNotFound);
        // The entry is filed under the card held before the edit, so a card change is found under
        // the old card.
        AuditTrail(m_db).record(audit::MemberEdited, before->card, memberChanges(*before, f));
        tx.commit();
    } catch (const DbError &) {
        // After the rollback this recheck sees only committed rows, as in create.
        if (cardHeldByAnother(f.card, memberId))
            throw MemberRefusal(kCardTaken, MemberField::Card);
        throw;
    }
}

bool MemberRegister::remove(qint64 memberId, const Cashier &by) const
{
    // The transaction opens before the balances are held, so the hold, write-off, delete and audit
    // are one unit.
    Transaction tx(m_db);
    const MemberBalances balances(m_db);
    Balances now;
    try {
        now = balances.hold(memberId);
    } catch (const Refusal &) {
        // A Refusal from hold is taken as no such member. Nothing is committed and the call
        // returns false.
        return false;
    }
    // What the card still held is written off in the ledger, so the money owed
    // to members drops visibly with the member.
    BalanceChange change;
    change.memberId = memberId;
    change.kind = ledger::WriteOff;
    // Both balances are negated. For example, 120.50 stored value and 30 points become changes of
    // -120.50 and -30, which leave both at zero in the ledger.
    change.storedValue = -now.storedValue;
    change.points = -now.points;
    change.memo = QStringLiteral("删除会员，余额核销");
    balances.apply(change, by);
    {
        // The braces end the delete's Query before the audit write and the commit.
        Query q(m_db, QStringLiteral("DELETE FROM User_Info WHERE User_ID = :id"));
        q.bind(QStringLiteral(":id"), memberId).exec();
    }
    // The audit entry keeps the amounts written off, under the deleted member's card.
    AuditTrail(m_db).record(
            audit::MemberDeleted, now.card,
            AuditChanges()
                    .note(QStringLiteral("储值核销"), now.storedValue.toGeneralText())
                    .note(QStringLiteral("积分核销"), now.points.toGeneralText()));
    tx.commit();
    return true;
}

QString MemberRegister::listQuery(bool bySpending)
{
    // The 16 column aliases are the grid's headers, in the order memberListSheet expects.
    return QStringLiteral("select User_ID as 序号,User_Card as 卡号,User_Name as 姓名,User_Sex as "
                          "性别, User_Num as 积分,")
            + QStringLiteral("User_MoneyAll as 消费金额, User_ChuZhi as 储值金额, User_Brithday as "
                             "出生日期,User_Work as 职业,User_Wenhua as 文化程度,")
            + QStringLiteral("User_LikeColor as ") + texts::LikeColorCaption
            + QStringLiteral(",User_Size as ") + texts::SizeCaption
            + QStringLiteral(",User_Yaowei as ") + texts::YaoweiCaption
            + QStringLiteral(",User_Tel as 电话,User_Mobi as 手机,")
            + QStringLiteral("User_InputDate as 时间  from User_Info ")
            + (bySpending ? QStringLiteral(" Order by User_MoneyAll DESC,User_ID DESC")
                          : QString());
}

void MemberRegister::showList(PagedQueryModel &model, bool bySpending) const
{
    // The register's own order is keyed, so its last row is one page away, and
    // the whole register is as long as its kept count says, so ▶| reads neither
    // the table nor its index. A spending may be empty, which no seek past a
    // key can find: that order pages by offset.
    if (bySpending)
        model.setQuery(m_db, listQuery(true));
    else
        model.setOrderedQuery(
                m_db, listQuery(false), newestFirst(), {}, 200, [](const Database &db) {
                    // The row count comes from the kept count for the member table, not from a
                    // count over User_Info.
                    return rowcounts::kept(db, QString::fromLatin1(rowcounts::MemberTable));
                });
}

void MemberRegister::showMemberById(PagedQueryModel &model, qint64 memberId) const
{
    // This query is filtered to one ID and carries its own ORDER BY, so it is not paged by key.
    model.setQuery(m_db,
                   QStringLiteral("Select User_ID as 序号, User_Card as 卡号, User_Name as 姓名, "
                                  "User_ChuZhi as 储值金额, User_Sex as 性别 from User_Info where "
                                  "User_ID=:id Order by User_ID DESC"),
                   { { QStringLiteral(":id"), memberId } });
}

void MemberRegister::showMembersNamed(PagedQueryModel &model, const QString &fragment) const
{
    // Members::nameContains builds the WHERE text and its bindings for this database's dialect.
    // The query below appends that text as it is.
    const NameCondition condition = Members::nameContains(m_db, fragment);
    model.setOrderedQuery(
            m_db,
            QStringLiteral("Select User_ID as 序号, User_Card as 卡号, User_Name as 姓名, "
                           "User_Sex as 性别 from User_Info where ")
                    + condition.sql,
            newestFirst(), condition.bindings);
}

qint64 MemberRegister::showSales(PagedQueryModel &model, qint64 memberId) const
{
    // A sale returned in part or whole says so: the pieces and the amount taken
    // back, from the sale's returns (empty when there are none).
    model.setFormatter(ReturnedColumn, [](const QVariant &value) -> QVariant {
        const QString text = value.toString();
        if (value.isNull() || text.isEmpty())
            return QString();
        const std::optional<Money> amount = Money::parse(text.section(QLatin1Char('|'), 1));
        return QStringLiteral("%1件 %2").arg(text.section(QLatin1Char('|'), 0, 0),
                                             amount ? amount->toFixed2() : QString());
    });
    model.setOrderedQuery(
            m_db,
            QStringLiteral("Select SaleID as 序号, User_Name as 姓名, JifenAll as 积分,"
                           "PriceAll as 消费额, SaleDate as 消费时间,StoreName as 店名,"
                           "Admin_name as 操作员, (select CAST(sum(r.NumAll) AS VARCHAR) "
                           "|| '|' || CAST(sum(r.PriceAll) AS VARCHAR) from S_Return r "
                           "where r.SaleID = S_Sale_All.SaleID) as 退货 from S_Sale_All "
                           "where UserID=:id"),
            newestFirst(), { { QStringLiteral(":id"), memberId } });
    // With the newest sale first, row 0's first column is the newest SaleID. An empty grid gives
    // 0.
    return model.rowCount() > 0 ? model.value(0, 0).toLongLong() : 0;
}

void MemberRegister::showSaleLines(PagedQueryModel &model, qint64 saleId) const
{
    // The total price and total points columns are computed per line as price × quantity and
    // points × quantity.
    model.setOrderedQuery(
            m_db,
            QStringLiteral("Select SaleDetailID as 序号, SaleID as 消费序号, ProName as "
                           "产品名, ProPrice as 价格,ProSalePrice as 打折价, ProJifen as "
                           "积分, ProShuliang as 数量, (ProSalePrice*ProShuliang) as "
                           "总价格, (ProJifen*ProShuliang) as 总积分,")
                    + QStringLiteral("ProSortName as 类别,BrandName as 品牌,DaogouName as "
                                     "导购,OrderOther as 备注 from S_SaleDetail_All where "
                                     "SaleID=:id"),
            newestFirst(), { { QStringLiteral(":id"), saleId } });
}

void MemberRegister::showLedger(PagedQueryModel &model, qint64 memberId) const
{
    // Column 1 is the ledger time. It is shown in one fixed format whatever the dialect returns,
    // and a value that is no date-time shows as empty.
    model.setFormatter(1, [](const QVariant &value) -> QVariant {
        const QDateTime at = Dialect::toDateTime(value);
        return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    });
    model.setOrderedQuery(
            m_db,
            QStringLiteral("Select LedgerID as 序号, LedgerDate as 时间, Kind as 类别, "
                           "ChuZhiChange as 储值变动, ChuZhiAfter as 储值余额, JifenChange "
                           "as 积分变动, JifenAfter as 积分余额, SaleID as 消费序号, "
                           "AdminName as 操作员, Memo as 备注 from User_Ledger where "
                           "UserID=:id"),
            newestFirst(), { { QStringLiteral(":id"), memberId } });
}

} // namespace vxr
