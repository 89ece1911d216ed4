// The operation log's filters on the audit trail: days, operator, kind and a
// text in the target or the changes; newest first.

#include "TestDatabase.h"
#include "audit/AuditLog.h"
#include "data/AuditTrail.h"
#include "data/Clock.h"
#include "data/PagedQueryModel.h"

#include <QTest>

using namespace vxr;
using namespace vxr::test;

namespace {

QDateTime at(int day, int hour)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0));
}

// Five changes over three days, by two operators; the row numbers are the keys.
void addTrail(const Database &db)
{
    // One clock is shared by every trail below, and each entry is stamped with whatever time the
    // clock holds when it records.
    FixedClock clock(at(13, 18));
    // The clock is moved before the trail is built, so the next record gets that time; the actor's
    // id is 1 for both names.
    const auto by = [&](const char *name, const QDateTime &when) {
        clock.set(when);
        return AuditTrail(db, Actor { 1, QString::fromUtf8(name), QStringLiteral("t"), &clock });
    };
    by("admin", at(13, 18))
            .record(audit::ProductChanged, QStringLiteral("6901001"),
                    AuditChanges().compare(QStringLiteral("零售价"), 99, 89));
    by("sales", at(14, 9))
            .record(audit::MemberEdited, QStringLiteral("8001"),
                    AuditChanges().compare(QStringLiteral("手机"), 1, 2));
    by("admin", at(14, 10)).record(audit::SignIn, QStringLiteral("admin"));
    // Written later than the sign-in, stamped earlier: its own time orders it.
    by("sales", at(14, 9).addSecs(1800))
            .record(audit::ProductChanged, QStringLiteral("6901002"),
                    AuditChanges().compare(QStringLiteral("零售价"), 158, 150));
    by("admin", at(15, 0))
            .record(audit::MemberDeleted, QStringLiteral("8001"),
                    AuditChanges().note(QStringLiteral("储值核销"), 0));
}

} // namespace

class TestAuditLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void filters_data();
    void filters();
    void operatorsForTheFilter();
};

void TestAuditLog::filters_data()
{
    QTest::addColumn<AuditFilter>("filter");
    QTest::addColumn<QList<qint64>>("rows");

    const QDate d13(2026, 3, 13), d14(2026, 3, 14), d15(2026, 3, 15);
    // Day 14 holds rows 2 (9:00), 4 (9:30) and 3 (10:00); ordered by stamp, newest first, that
    // gives 3, 4, 2 rather than the insertion order.
    QTest::newRow("one day, newest first")
            << AuditFilter { d14, d14, {}, {}, {} } << QList<qint64> { 3, 4, 2 };
    QTest::newRow("three days") << AuditFilter { d13, d15, {}, {}, {} }
                                << QList<qint64> { 5, 3, 4, 2, 1 };
    // Row 5 is stamped exactly at midnight on the 15th, so a range starting that day must include
    // its first moment.
    QTest::newRow("the last day's first minute")
            << AuditFilter { d15, d15, {}, {}, {} } << QList<qint64> { 5 };
    // The spaces around the name are expected not to stop the match with rows 4 and 2.
    QTest::newRow("operator") << AuditFilter { d13, d15, QStringLiteral(" sales "), {}, {} }
                              << QList<qint64> { 4, 2 };
    QTest::newRow("kind") << AuditFilter { d13, d15, {}, audit::ProductChanged, {} }
                          << QList<qint64> { 4, 1 };
    QTest::newRow("card in the target")
            << AuditFilter { d13, d15, {}, {}, QStringLiteral("8001") } << QList<qint64> { 5, 2 };
    // Rows 1 and 4 both have targets containing 6901, but only row 1 is by admin.
    QTest::newRow("product code and operator")
            << AuditFilter { d13, d15, QStringLiteral("admin"), {}, QStringLiteral("6901") }
            << QList<qint64> { 1 };
    // Only row 4 changed the price from 158; row 1 changed the same field from 99, so it is left
    // out.
    QTest::newRow("text in the changes")
            << AuditFilter { d13, d15, {}, {}, QStringLiteral("零售价：158") }
            << QList<qint64> { 4 };
    // Row 3's target is admin, so ADM matches it despite the case; the operator name is not part
    // of this text search.
    QTest::newRow("letters in another case")
            << AuditFilter { d13, d15, {}, {}, QStringLiteral("ADM") } << QList<qint64> { 3 };
    // Row 5 is admin's only deletion, but it falls on the 15th, so a range of just the 14th leaves
    // nothing.
    QTest::newRow("all filters, nothing left")
            << AuditFilter { d14, d14, QStringLiteral("admin"), audit::MemberDeleted, {} }
            << QList<qint64> {};
}

void TestAuditLog::filters()
{
    QFETCH(AuditFilter, filter);
    QFETCH(QList<qint64>, rows);
    // Each data row gets a new database, so the five keys always start at 1.
    TestDatabase t;
    addTrail(t.db());
    PagedQueryModel model;
    AuditLog(t.db()).show(model, filter);
    model.fetchAll();
    QList<qint64> shown;
    for (int r = 0; r < model.rowCount(); ++r)
        shown << model.value(r, QStringLiteral("序号")).toLongLong();
    QCOMPARE(shown, rows);
    // An empty result is not checked for its column count; any other result must have seven
    // columns.
    if (!rows.isEmpty())
        QCOMPARE(model.columnCount(), 7);
}

void TestAuditLog::operatorsForTheFilter()
{
    TestDatabase t;
    addTrail(t.db());
    // Admin wrote three rows, yet each name is expected once, in this order.
    QCOMPARE(AuditLog(t.db()).operators(),
             (QStringList { QStringLiteral("admin"), QStringLiteral("sales") }));
}

QTEST_GUILESS_MAIN(TestAuditLog)
#include "tst_audit_log.moc"
