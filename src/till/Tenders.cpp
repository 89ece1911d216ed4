/*
 * Reads the shop's tenders from SL_PayType, splits a payment into per-tender amounts, writes those
 * amounts as S_PayDetail rows and reads them back per sale, return or period. Every read of
 * amounts goes through rowsSql, which adds rows derived from sales, ledger rows and returns that
 * have no S_PayDetail rows, so older and newer postings are read alike. Each such read is then
 * folded by inListOrder against all(), giving one summed entry per listed tender. ofPayment picks
 * the cash and card tenders with a single ofKinds read, and write posts the parts either alone or
 * inside a caller's StatementBatch.
 */
#include "Tenders.h"

#include "PaymentAmounts.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/InputChecks.h"
#include "data/MemberBalances.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/StatementBatch.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace vxr {

namespace {

// Shared head of the list reads; each appends its own where clause before kListOrder, whose
// leading space keeps the statement well formed.
const QString kListColumns =
        QStringLiteral("select PayTypeID, PayTypeName, PayTypeKind from SL_PayType ");
const QString kListOrder = QStringLiteral(" order by PayTypeOrder, PayTypeID");

// Maps the stored kind to TenderKind; any value that is neither the cash nor the stored-value
// number becomes Other, so an unknown kind is never read as cash or card.
Tender tenderOf(const Query &q)
{
    Tender t;
    t.id = q.integer(QStringLiteral("PayTypeID"));
    t.name = q.text(QStringLiteral("PayTypeName"));
    const qint64 kind = q.integer(QStringLiteral("PayTypeKind"));
    t.kind = kind == qint64(TenderKind::Cash)         ? TenderKind::Cash
            : kind == qint64(TenderKind::StoredValue) ? TenderKind::StoredValue
                                                      : TenderKind::Other;
    return t;
}

// Wraps a payment or ledger kind in single quotes so rowsSql and the where clauses can put it into
// SQL as a literal.
QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Amounts in the order of the list; each tender once, what it took added up.
QList<TenderAmount> inListOrder(const QList<Tender> &list, const QList<TenderAmount> &amounts)
{
    QList<TenderAmount> ordered;
    // A tender missing from the list is dropped; amounts of one tender are summed, so rows of 30
    // and 20 give 50, and the first non-empty reference is kept.
    for (const Tender &tender : list) {
        TenderAmount sum { tender, {}, {} };
        bool any = false;
        for (const TenderAmount &a : amounts) {
            if (a.tender.id != tender.id)
                continue;
            sum.amount += a.amount;
            if (sum.reference.isEmpty())
                sum.reference = a.reference;
            any = true;
        }
        // A tender whose rows cancel out, say 30 taken and -30 paid back, is left out just like
        // one with no rows.
        if (any && !sum.amount.isZero())
            ordered.append(sum);
    }
    return ordered;
}

} // namespace

QList<Tender> Tenders::all() const
{
    Query q(m_db, kListColumns + kListOrder);
    q.exec();
    QList<Tender> list;
    while (q.next())
        list.append(tenderOf(q));
    return list;
}

QList<Tender> Tenders::offered() const
{
    // Only Other tenders flagged for show, so cash and stored value never appear in this list.
    Query q(m_db,
            kListColumns + QStringLiteral("where PayTypeKind = :kind and PayTypeShow = 1")
                    + kListOrder);
    q.bind(QStringLiteral(":kind"), int(TenderKind::Other)).exec();
    QList<Tender> list;
    while (q.next())
        list.append(tenderOf(q));
    return list;
}

QList<Tender> Tenders::ofKinds(const QList<TenderKind> &kinds) const
{
    // One read for every kind asked: over a slow link each statement is a round trip.
    QStringList marks;
    // One placeholder per kind: kinds {Cash, StoredValue} give "in (:k0, :k1)", bound below in the
    // same order.
    for (qsizetype i = 0; i < kinds.size(); ++i)
        marks << QStringLiteral(":k%1").arg(i);
    Query q(m_db,
            kListColumns + QStringLiteral("where PayTypeKind in (%1)").arg(marks.join(u", "))
                    + kListOrder);
    for (qsizetype i = 0; i < kinds.size(); ++i)
        q.bind(marks[i], int(kinds[i]));
    q.exec();
    // Rows arrive in list order, so the kept tender of a kind is the first in PayTypeOrder; later
    // rows of that kind are ignored.
    QList<std::optional<Tender>> first(kinds.size());
    while (q.next()) {
        const Tender t = tenderOf(q);
        const qsizetype at = kinds.indexOf(t.kind);
        if (at >= 0 && !first[at])
            first[at] = t;
    }
    QList<Tender> found;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        // Throws DbError asking for the database upgrade when no tender of an asked kind exists;
        // the message names cash, or stored value for any other kind.
        if (!first[i])
            throw DbError(QStringLiteral("支付方式中没有%1，请用 vxr-initdb --upgrade 升级数据库。")
                                  .arg(kinds[i] == TenderKind::Cash ? QStringLiteral("现金")
                                                                    : QStringLiteral("储值卡")));
        found.append(*first[i]);
    }
    return found;
}

Tender Tenders::ofKind(TenderKind kind) const
{
    // ofKinds either throws or returns one tender per kind asked, so first() always exists.
    return ofKinds({ kind }).first();
}

Tender Tenders::cash() const
{
    return ofKind(TenderKind::Cash);
}

Tender Tenders::storedValue() const
{
    return ofKind(TenderKind::StoredValue);
}

Tender Tenders::other(qint64 id) const
{
    // Id and kind must both match, so the id of cash or of the card is refused just like an
    // unknown id.
    Query q(m_db, kListColumns + QStringLiteral("where PayTypeID = :id and PayTypeKind = :kind"));
    q.bind(QStringLiteral(":id"), id).bind(QStringLiteral(":kind"), int(TenderKind::Other)).exec();
    if (!q.next())
        throw Refusal(QStringLiteral("所选的支付方式不在支付方式表中，请重新选择。"));
    return tenderOf(q);
}

QList<TenderAmount> Tenders::ofPayment(Money amount, Money card, const TenderAmount &other) const
{
    // Negative card or other amounts are refused with the general not-enough message.
    if (card.isNegative() || other.amount.isNegative())
        throw Refusal(PaymentAmounts::notEnoughMessage());
    // Change comes from cash only: what the card and the other tender take
    // never goes beyond the amount.
    if (card > amount)
        throw Refusal(QStringLiteral("储值卡金额不能大于应收金额！"));
    // With an amount of 100 and a card part of 30, up to 70 may go to the other tender; 80 would
    // be refused.
    if (other.amount > amount - card)
        throw Refusal(PaymentAmounts::otherTenderMessage(
                other.tender.name, other.amount.toGeneralText(), (amount - card).toGeneralText()));
    QList<TenderAmount> parts;
    // Never negative after the checks above: amount 100, card 30 and other 20 leave a cash part of
    // 50.
    const Money rest = amount - card - other.amount;
    QList<TenderKind> kinds;
    if (!rest.isZero())
        kinds << TenderKind::Cash;
    if (!card.isZero())
        kinds << TenderKind::StoredValue;
    // One read for the kinds needed, none when there is neither a cash nor a card part. ofKinds
    // keeps the kinds' order, so first() is cash whenever a cash part exists and last() is the
    // card whenever a card part exists, also when the list holds a single tender.
    const QList<Tender> tenders = kinds.isEmpty() ? QList<Tender>() : ofKinds(kinds);
    if (!rest.isZero())
        parts.append({ tenders.first(), rest, {} });
    if (!card.isZero())
        parts.append({ tenders.last(), card, {} });
    // Reread by id so the stored name and kind are used and a tender not in the list is refused;
    // the parts come out as cash, card, other.
    if (!other.amount.isZero())
        parts.append({ this->other(other.tender.id), other.amount, other.reference });
    return parts;
}

void Tenders::write(const TenderPosting &posting, const QList<TenderAmount> &amounts) const
{
    // A batch holding only these rows, executed at once.
    StatementBatch batch(m_db);
    write(posting, amounts, batch);
    batch.exec();
}

void Tenders::write(const TenderPosting &posting, const QList<TenderAmount> &amounts,
                    StatementBatch &batch) const
{
    // Every row in one statement: over a slow link each statement is a round trip.
    const bool stamped = posting.at.isValid();
    QStringList rows;
    QList<std::pair<const TenderAmount *, QString>> written;
    for (const TenderAmount &a : amounts) {
        // Zero amounts get no row and use no index, so the placeholders stay numbered 0, 1, 2
        // without gaps.
        if (a.amount.isZero())
            continue;
        // Trimmed, then passed through storableText with ReferenceLength; a reference too long
        // refuses the whole write before any statement is added.
        const QString reference =
                storableText(a.reference.trimmed(), ReferenceLength, QStringLiteral("参考号"));
        const QString n = QString::number(written.size());
        // Each row has its own tender, amount and reference placeholders and shares the posting's;
        // arg puts the row number in %1 and ", :at" or nothing in %2, so a stamped row ends
        // ":store, :at".
        rows << QStringLiteral(
                        "(:kind, :sale, :ret, :ledger, :tender%1, :amount%1, :ref%1, :admin, "
                        ":store%2)")
                        .arg(n, stamped ? QStringLiteral(", :at") : QString());
        written.append({ &a, reference });
    }
    // With nothing to write the batch gets no statement.
    if (written.isEmpty())
        return;
    // PayDate is named only when the posting is stamped; otherwise the column is left to the
    // database.
    StatementBatch::Statement &q = batch.add(
            QStringLiteral("INSERT INTO S_PayDetail (Kind, SaleID, ReturnID, LedgerID, PayTypeID, "
                           "Amount, PayRef, AdminID, StoreID")
            + (stamped ? QStringLiteral(", PayDate") : QString()) + QStringLiteral(") VALUES ")
            + rows.join(u", "));
    // The shared placeholders are bound once and serve every row of the statement.
    q.bind(QStringLiteral(":kind"), posting.kind)
            .bind(QStringLiteral(":sale"), posting.saleId)
            .bind(QStringLiteral(":ret"), posting.returnId)
            .bind(QStringLiteral(":ledger"), posting.ledgerId)
            .bind(QStringLiteral(":admin"), posting.adminId)
            .bind(QStringLiteral(":store"), posting.storeId);
    if (stamped)
        q.bindDateTime(QStringLiteral(":at"), posting.at);
    for (qsizetype i = 0; i < written.size(); ++i) {
        const QString n = QString::number(i);
        const auto &[a, reference] = written[i];
        // An empty reference is bound as a null string variant, so PayRef gets NULL, as the
        // derived rows of rowsSql have.
        q.bind(QStringLiteral(":tender") + n, a->tender.id)
                .bindMoney(QStringLiteral(":amount") + n, a->amount)
                .bind(QStringLiteral(":ref") + n,
                      reference.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                          : QVariant(reference));
    }
}

QString Tenders::rowsSql()
{
    const QString sale = quoted(payment::Sale);
    const QString topUp = quoted(payment::TopUp);
    const QString refund = quoted(payment::Return);
    const QString paidFromCard =
            quoted(ledger::Sale) + QStringLiteral(", ") + quoted(ledger::RetailSale);
    // Derived rows use the lowest PayTypeID of the kind each subquery selects.
    const QString cash =
            QStringLiteral("(SELECT MIN(t.PayTypeID) FROM SL_PayType t WHERE t.PayTypeKind = 1)");
    const QString card =
            QStringLiteral("(SELECT MIN(t.PayTypeID) FROM SL_PayType t WHERE t.PayTypeKind = 2)");
    // A sale counts as having no rows when none of its rows is of the sale kind; a return when no
    // row carries its ReturnID.
    const QString saleWithoutRows =
            QStringLiteral("NOT EXISTS (SELECT 1 FROM S_PayDetail p WHERE p.SaleID = s.SaleID "
                           "AND p.Kind = %1)")
                    .arg(sale);
    const QString returnWithoutRows = QStringLiteral(
            "NOT EXISTS (SELECT 1 FROM S_PayDetail p WHERE p.ReturnID = r.ReturnID)");
    // For a sale without rows: PriceAll 100 and sale ledger rows whose ChuZhiChange sums to -30
    // give a cash row of 70 and a card row of 30; with no ledger row COALESCE gives 0, so all 100
    // is cash and no card row appears. Return refunds are negated, so a CardRefund of 20 becomes a
    // row of -20.
    return QStringLiteral(
                   "(SELECT p.Kind, p.SaleID, p.ReturnID, p.LedgerID, p.PayTypeID, p.Amount, "
                   "p.PayRef, p.AdminID, p.StoreID, p.PayDate FROM S_PayDetail p "
                   // A sale from before the rows: the rest of the card part in cash...
                   "UNION ALL SELECT %1, s.SaleID, 0, 0, %4, s.PriceAll - COALESCE((SELECT "
                   "-SUM(l.ChuZhiChange) FROM User_Ledger l WHERE l.SaleID = s.SaleID AND "
                   "l.Kind IN (%6)), 0), NULL, s.AdminID, s.StoreID, s.SaleDate FROM S_Sale s "
                   "WHERE %7 "
                   // ...and the card part as its ledger row says.
                   "UNION ALL SELECT %1, s.SaleID, 0, 0, %5, -l.ChuZhiChange, NULL, s.AdminID, "
                   "s.StoreID, s.SaleDate FROM S_Sale s JOIN User_Ledger l ON l.SaleID = "
                   "s.SaleID AND l.Kind IN (%6) WHERE l.ChuZhiChange <> 0 AND %7 "
                   // A top-up from before the rows was paid in cash.
                   "UNION ALL SELECT %2, 0, 0, l.LedgerID, %4, l.ChuZhiChange, NULL, l.AdminID, "
                   "l.StoreID, l.LedgerDate FROM User_Ledger l WHERE l.Kind = %9 AND NOT EXISTS "
                   "(SELECT 1 FROM S_PayDetail p WHERE p.LedgerID = l.LedgerID) "
                   // A return from before the rows, to the card and in cash as it recorded.
                   "UNION ALL SELECT %3, r.SaleID, r.ReturnID, 0, %5, -r.CardRefund, NULL, "
                   "r.AdminID, r.StoreID, r.ReturnDate FROM S_Return r WHERE r.CardRefund <> 0 "
                   "AND %8 "
                   "UNION ALL SELECT %3, r.SaleID, r.ReturnID, 0, %4, -r.CashRefund, NULL, "
                   "r.AdminID, r.StoreID, r.ReturnDate FROM S_Return r WHERE r.CashRefund <> 0 "
                   "AND %8)")
            .arg(sale, topUp, refund, cash, card, paidFromCard, saleWithoutRows, returnWithoutRows,
                 quoted(ledger::TopUp));
}

QList<TenderAmount> Tenders::amountsOf(const QString &where, const QString &placeholder,
                                       qint64 id) const
{
    // Ids are read without names; inListOrder supplies the listed tender's name and kind and drops
    // ids no longer listed.
    Query q(m_db,
            QStringLiteral("select v.PayTypeID, v.Amount, v.PayRef from ") + rowsSql()
                    + QStringLiteral(" v where ") + where);
    q.bind(placeholder, id).exec();
    QList<TenderAmount> rows;
    while (q.next())
        rows.append({ { q.integer(QStringLiteral("PayTypeID")), {}, TenderKind::Other },
                      q.money(QStringLiteral("Amount")),
                      q.text(QStringLiteral("PayRef")) });
    return inListOrder(all(), rows);
}

QList<TenderAmount> Tenders::ofSale(qint64 saleId) const
{
    return amountsOf(QStringLiteral("v.SaleID = :id and v.Kind = ") + quoted(payment::Sale),
                     QStringLiteral(":id"), saleId);
}

QList<TenderAmount> Tenders::ofReturn(qint64 returnId) const
{
    return amountsOf(QStringLiteral("v.ReturnID = :id and v.Kind = ") + quoted(payment::Return),
                     QStringLiteral(":id"), returnId);
}

QList<TenderAmount> Tenders::keptOfSale(qint64 saleId) const
{
    QList<TenderAmount> kept = ofSale(saleId);
    // Return rows carry the SaleID of the sale they take back, so the same id finds them; their
    // amounts are negative, so adding them subtracts.
    const QList<TenderAmount> back =
            amountsOf(QStringLiteral("v.SaleID = :id and v.Kind = ") + quoted(payment::Return),
                      QStringLiteral(":id"), saleId);
    // A tender used only by a return is not added to what the sale kept.
    for (TenderAmount &k : kept)
        for (const TenderAmount &b : back)
            if (b.tender.id == k.tender.id)
                k.amount += b.amount;
    // Cash of 100 less a return of -40 keeps 60; a tender fully paid back, at 0 or below, is
    // removed.
    kept.removeIf([](const TenderAmount &k) { return k.amount <= Money(); });
    return kept;
}

QList<TenderTakings> Tenders::takings(const QDateTime &from, const QDateTime &to,
                                      std::optional<int> adminId) const
{
    // Summed per kind and tender in SQL; from is inclusive and to exclusive.
    Query q(m_db,
            QStringLiteral("select v.Kind, v.PayTypeID, SUM(v.Amount) as v from ") + rowsSql()
                    + QStringLiteral(" v where v.PayDate >= :from and v.PayDate < :to")
                    + (adminId ? QStringLiteral(" and v.AdminID = :admin") : QString())
                    + QStringLiteral(" group by v.Kind, v.PayTypeID"));
    q.bindDateTime(QStringLiteral(":from"), from).bindDateTime(QStringLiteral(":to"), to);
    if (adminId)
        q.bind(QStringLiteral(":admin"), *adminId);
    q.exec();
    QHash<qint64, TenderTakings> byTender;
    while (q.next()) {
        // operator[] creates a zero entry the first time a tender is seen.
        TenderTakings &t = byTender[q.integer(QStringLiteral("PayTypeID"))];
        const QString kind = q.text(QStringLiteral("Kind"));
        const Money amount = q.money(QStringLiteral("v"));
        // Return sums are negative, so subtracting them makes refunds positive: -25 becomes 25.
        // Rows of any other kind are ignored.
        if (kind == payment::Sale)
            t.sales += amount;
        else if (kind == payment::TopUp)
            t.topUps += amount;
        else if (kind == payment::Return)
            t.refunds -= amount;
    }
    QList<TenderTakings> list;
    // Walks all() for list order; a tender no longer listed is left out, and so is one whose three
    // sums are all zero.
    for (const Tender &tender : all()) {
        const auto it = byTender.constFind(tender.id);
        if (it == byTender.cend())
            continue;
        TenderTakings t = *it;
        if (t.sales.isZero() && t.topUps.isZero() && t.refunds.isZero())
            continue;
        t.tender = tender;
        list.append(t);
    }
    return list;
}

} // namespace vxr
