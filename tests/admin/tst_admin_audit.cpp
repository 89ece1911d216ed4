// What the administration's services leave in the audit trail: one row per
// change with the old and new values, and neither row nor change when the row
// cannot be written.

#include "AuditRows.h"
#include "ShopFixture.h"
#include "admin/Catalogue.h"
#include "admin/ListTableModel.h"
#include "admin/Operators.h"
#include "admin/SettingsStore.h"
#include "data/AuditTrail.h"
#include "data/DbError.h"
#include "data/Query.h"

#include <QTest>

#include <functional>

using namespace vxr;
using namespace vxr::test;

namespace {

using Change = std::function<void(ShopFixture &)>;

// Runs the given select with the value bound to ":v" and returns the first column of its first row
// as a key. It returns 0 when no row matches, so a missing product or operator reaches the service
// as key 0 rather than throwing here.
qint64 keyOf(ShopFixture &f, const QString &sql, const QString &value)
{
    Query q(f.db(), sql);
    q.bind(QStringLiteral(":v"), value).exec();
    return q.next() ? q.value(0).toLongLong() : 0;
}

// The product's key looked up by its code in Pro2Card; 0 when no product has that code.
qint64 productId(ShopFixture &f, const QString &code)
{
    return keyOf(f, QStringLiteral("select Pro2ID from Pro2 where Pro2Card = :v"), code);
}

// The operator's key looked up by the name in Admin_Name; 0 when no operator has that name.
qint64 operatorId(ShopFixture &f, const QString &name)
{
    return keyOf(f, QStringLiteral("select Admin_ID from Admin where Admin_Name = :v"), name);
}

// The product as the editor would hand it back unchanged.
ProductEntry entryOf(ShopFixture &f, const QString &code)
{
    // The optional from product() is dereferenced without a check, so the code must name an
    // existing product.
    const ProductDetails p = *Catalogue(f.db()).product(productId(f, code));
    // Every field is copied from the stored product, so a test that then changes one field hands
    // modify() an entry that differs only there. That is why each expected audit text lists only
    // the fields the test changed.
    ProductEntry e;
    e.category = p.category;
    e.brand = p.brand;
    e.unit = p.unit;
    e.code = p.code;
    e.name = p.name;
    e.pinyin = p.pinyin;
    e.purchasePrice = p.purchasePrice;
    e.retailPrice = p.retailPrice;
    e.wholesalePrice = p.wholesalePrice;
    e.origin = p.origin;
    e.memo = p.memo;
    e.special = p.special;
    e.forSale = p.forSale;
    return e;
}

// Every row of the table as text, to see that a failed change left it as it was.
QString contentsOf(ShopFixture &f, const QString &table)
{
    // The table name is pasted into the statement, so only the fixed names from the data rows
    // belong here. Ordering by the first column makes two snapshots of an unchanged table compare
    // equal row for row.
    Query q(f.db(), QStringLiteral("select * from %1 order by 1").arg(table));
    q.exec();
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.columnCount(); ++c)
            cells << q.value(c).toString();
        // Cells are joined by '|' and rows by newlines, so any changed, added or removed row
        // changes the whole text.
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

} // namespace

class TestAdminAudit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void changeLeavesOneRow_data();
    void changeLeavesOneRow();
    void settingsSavedUnchangedLeaveNoRow();
};

// Each row holds a change run on a fresh fixture, the table that change writes, and the single
// audit row it must leave: its action, its target, the old → new text of every changed field
// joined by "；", and the operator.
void TestAdminAudit::changeLeavesOneRow_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("table");
    QTest::addColumn<AuditRow>("expected");

    // Every expected row names the operator "admin".
    const QString admin = QStringLiteral("admin");
    // Only the retail price differs from the stored entry, so the text has one pair, 99 → 89.
    QTest::newRow("price change") << Change([](ShopFixture &f) {
        ProductEntry e = entryOf(f, QStringLiteral("6901001"));
        e.retailPrice = QStringLiteral("89");
        Catalogue(f.db()).modify(productId(f, QStringLiteral("6901001")), e);
    }) << QStringLiteral("Pro2")
                                  << AuditRow { QStringLiteral("修改产品"),
                                                QStringLiteral("6901001"),
                                                QStringLiteral("零售价：99 → 89"), admin };
    QTest::newRow("product name and brand")
            << Change([](ShopFixture &f) {
                   ProductEntry e = entryOf(f, QStringLiteral("6901002"));
                   e.name = QStringLiteral("修身衬衫 新款");
                   e.brand = QStringLiteral("简约风");
                   Catalogue(f.db()).modify(productId(f, QStringLiteral("6901002")), e);
               })
            << QStringLiteral("Pro2")
            << AuditRow { QStringLiteral("修改产品"), QStringLiteral("6901002"),
                          QStringLiteral("产品名：修身衬衫 → 修身衬衫 新款；品牌：森林人 → 简约风"),
                          admin };
    // Each field given a value shows an empty old value. The retail price typed as "10.50" is
    // recorded as "10.5", and the fields left empty do not appear.
    QTest::newRow("product added")
            << Change([](ShopFixture &f) {
                   ProductEntry e;
                   e.code = QStringLiteral("X1");
                   e.name = QStringLiteral("新品");
                   e.pinyin = QStringLiteral("XP");
                   e.retailPrice = QStringLiteral("10.50");
                   Catalogue(f.db()).add(e);
               })
            << QStringLiteral("Pro2")
            << AuditRow { QStringLiteral("新增产品"), QStringLiteral("X1"),
                          QStringLiteral("零售价： → 10.5；编码： → X1；产品名： → 新品；"
                                         "拼音首字母： → XP；在售：否 → 是"),
                          admin };
    // A deletion records the removed product's name and retail price as plain values, without
    // arrows.
    QTest::newRow("product deleted")
            << Change([](ShopFixture &f) {
                   Catalogue(f.db()).remove(productId(f, QStringLiteral("6901010")));
               })
            << QStringLiteral("Pro2")
            << AuditRow { QStringLiteral("删除产品"), QStringLiteral("6901010"),
                          QStringLiteral("产品名：针织开衫；零售价：19.9"), admin };
    // Only the three settings that differ from the fixture's row appear in the text.
    // topUpConfirmLimit is not set here.
    QTest::newRow("points rule and price editing")
            << Change([](ShopFixture &f) {
                   BasicSettingsEntry e;
                   e.cashSeting = QStringLiteral("100");
                   e.jifenSeting = QStringLiteral("2");
                   e.priceEditable = true;
                   e.salesMode = QStringLiteral("0");
                   SettingsStore(f.db(), f.settings).saveBasic(e);
               })
            << QStringLiteral("DataSeting")
            << AuditRow {
                   QStringLiteral("修改设置"), QStringLiteral("基本设置"),
                   QStringLiteral("每100元积分：1 → 2；允许修改金额：0 → 1；销售方式：1 → 0"), admin
               };
    // Footers are numbered from 1 in the text. Footers 3 and 4 are given empty and do not appear,
    // so they match the stored values, as do the title and paper width.
    QTest::newRow("receipt texts")
            << Change([](ShopFixture &f) {
                   ReceiptSettings r;
                   r.paperWidth = 1;
                   r.title = QStringLiteral("Vexaro服装店");
                   r.footers = { QStringLiteral("谢谢惠顾，欢迎再来！"),
                                 QStringLiteral("七日内可退换"), QString(), QString(),
                                 QStringLiteral("微信同号") };
                   SettingsStore(f.db(), f.settings).saveReceipt(r);
               })
            << QStringLiteral("DataSeting")
            << AuditRow { QStringLiteral("修改设置"), QStringLiteral("小票设置"),
                          QStringLiteral("票尾2：凭小票七日内可退换 → 七日内可退换；"
                                         "票尾5： → 微信同号"),
                          admin };
    // Row 1 is opened with edit(), its name column is set, and post() writes it. The target names
    // the list and a number.
    QTest::newRow("brand renamed") << Change([](ShopFixture &f) {
        ListTableModel list(f.db(), ShopList::Brands);
        list.load();
        QVERIFY(list.edit(1));
        list.setData(list.index(1, 1), QStringLiteral("森林人家"));
        list.post();
    }) << QStringLiteral("SL_Brand")
                                   << AuditRow { QStringLiteral("修改列表"),
                                                 QStringLiteral("品牌 2"),
                                                 QStringLiteral("品牌：森林人 → 森林人家"), admin };
    // A row appended to the list and posted with only its discount typed; its one field shows an
    // empty old value.
    QTest::newRow("discount added") << Change([](ShopFixture &f) {
        ListTableModel list(f.db(), ShopList::Discounts);
        list.load();
        const int row = list.appendRow();
        list.setData(list.index(row, 1), QStringLiteral("0.98"));
        list.post();
    }) << QStringLiteral("SL_Zhekou")
                                    << AuditRow { QStringLiteral("修改列表"),
                                                  QStringLiteral("折扣 21"),
                                                  QStringLiteral("折扣： → 0.98"), admin };
    // A new password is recorded only as changed, never with either value, while the group shows 1
    // → 99.
    QTest::newRow("salesperson made administrator, with a new password")
            << Change([](ShopFixture &f) {
                   OperatorEdit edit;
                   edit.password = QStringLiteral("secret");
                   edit.group = QStringLiteral("99");
                   Operators(f.db()).change(operatorId(f, QStringLiteral("sales")), edit);
               })
            << QStringLiteral("Admin")
            << AuditRow { QStringLiteral("修改操作员"), QStringLiteral("sales"),
                          QStringLiteral("密码：已修改；权限：1 → 99"), admin };
    // An added operator is recorded under the same action as a changed one. The group, never set
    // here, is recorded as 1.
    QTest::newRow("operator added")
            << Change([](ShopFixture &f) {
                   OperatorEdit edit;
                   edit.name = QStringLiteral("小周");
                   edit.password = QStringLiteral("pw");
                   Operators(f.db()).add(edit);
               })
            << QStringLiteral("Admin")
            << AuditRow { QStringLiteral("修改操作员"), QStringLiteral("小周"),
                          QStringLiteral("操作员： → 小周；密码：已修改；权限： → 1"), admin };
    // changeOwn reports success through its return value and is recorded under its own action,
    // with the old name as the target.
    QTest::newRow("own name and password")
            << Change([](ShopFixture &f) {
                   QVERIFY(Operators(f.db()).changeOwn(operatorId(f, QStringLiteral("admin")),
                                                       QStringLiteral("店长"),
                                                       QStringLiteral("new")));
               })
            << QStringLiteral("Admin")
            << AuditRow { QStringLiteral("修改密码"), QStringLiteral("admin"),
                          QStringLiteral("操作员：admin → 店长；密码：已修改"), admin };
}

// Each change runs twice on separate fixtures: once to see its one audit row, and once with the
// audit table refusing inserts, to see that neither the change nor a row is left.
void TestAdminAudit::changeLeavesOneRow()
{
    QFETCH(Change, change);
    QFETCH(QString, table);
    QFETCH(AuditRow, expected);

    {
        // Each block has its own fixture, so the second run starts from the untouched demo shop.
        ShopFixture f;
        change(f);
        QCOMPARE(auditRows(f.db()), QList<AuditRow> { expected });
    }
    {
        // The trail cannot be written: the change is not made either.
        ShopFixture f;
        // The snapshot is taken before inserts fail, so the comparison below shows that the
        // service's write was undone along with the audit row it could not write.
        const QString before = contentsOf(f, table);
        f.t.failInsertsInto(QStringLiteral("VxrAudit"));
        // The insert failure must reach the caller as DbError; a service that swallowed it would
        // fail here.
        QVERIFY_THROWS_EXCEPTION(DbError, change(f));
        f.t.allowInserts(QStringLiteral("VxrAudit"));
        // An unchanged table and an empty trail together show that the change and its audit row
        // stand or fall together.
        QCOMPARE(contentsOf(f, table), before);
        QCOMPARE(auditRows(f.db()).size(), 0);
    }
}

// Every field is filled from the fixture's in-memory settings, so each save hands the store
// exactly the values it already has.
void TestAdminAudit::settingsSavedUnchangedLeaveNoRow()
{
    // Both pages saved as they stand, the top-up limit given as it is: nothing
    // changed, nothing recorded. One field changed afterwards is recorded.
    ShopFixture f;
    const SettingsStore store(f.db(), f.settings);
    BasicSettingsEntry basic;
    basic.cashSeting = QString::number(f.settings.CashSeting);
    basic.jifenSeting = QString::number(f.settings.JifenSeting);
    basic.pointsEditable = f.settings.JifenModiYesOrNo == 1;
    basic.priceEditable = f.settings.JinEModiYesOrNo == 1;
    basic.salesMode = f.settings.SaoMaYes;
    basic.topUpConfirmLimit = QStringLiteral("5000"); // the limit a new shop has
    store.saveBasic(basic);
    ReceiptSettings receipt;
    receipt.autoPrint = f.settings.PrintYesOrNo == 1;
    receipt.paperWidth = f.settings.PrintBig;
    receipt.title = f.settings.Biaoti;
    receipt.footers = { f.settings.piaowei1, f.settings.piaowei2, f.settings.piaowei3,
                        f.settings.piaowei4, f.settings.piaowei5 };
    store.saveReceipt(receipt);
    // Saving the basic page again after the receipt page shows that the receipt save altered
    // nothing the basic page compares against.
    store.saveBasic(basic);
    QCOMPARE(auditRows(f.db()), QList<AuditRow>());

    // Flipping one receipt field makes that save differ, and it must leave exactly one row
    // targeted at the receipt settings page.
    receipt.autoPrint = !receipt.autoPrint;
    store.saveReceipt(receipt);
    QCOMPARE(auditRows(f.db()).size(), 1);
    QCOMPARE(auditRows(f.db()).value(0).target, QStringLiteral("小票设置"));
}

QTEST_MAIN(TestAdminAudit)
#include "tst_admin_audit.moc"
