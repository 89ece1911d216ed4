// The administration's services on the database: the product catalogue, the
// settings row and the shop's lists with the operators, and the sales statistics.

#include "SalesHistory.h"
#include "ShopFixture.h"
#include "TwoTills.h"
#include "admin/Catalogue.h"
#include "admin/ListTableModel.h"
#include "admin/Operators.h"
#include "admin/SettingsStore.h"
#include "admin/Statistics.h"
#include "data/DaySummary.h"
#include "data/DbError.h"
#include "data/PagedQueryModel.h"
#include "data/Query.h"
#include "data/Transaction.h"

#include <QTest>

using namespace vxr;
using namespace vxr::test;

// QTest data columns and QFETCH need each type used as column data to be a registered metatype.
Q_DECLARE_METATYPE(ProductEntry)
Q_DECLARE_METATYPE(ProductField)
Q_DECLARE_METATYPE(SettingsField)
Q_DECLARE_METATYPE(ShopList)

namespace {

// A valid entry with unit 件 and retail price 10 and no other prices; for sale and not a special
// offer unless told otherwise.
ProductEntry product(const char *code, const char *name, const char *pinyin, const char *category,
                     const char *brand, bool forSale = true, bool special = false)
{
    ProductEntry e;
    e.code = QString::fromUtf8(code);
    e.name = QString::fromUtf8(name);
    e.pinyin = QString::fromUtf8(pinyin);
    e.category = QString::fromUtf8(category);
    e.brand = QString::fromUtf8(brand);
    e.unit = QStringLiteral("件");
    e.retailPrice = QStringLiteral("10");
    e.forSale = forSale;
    e.special = special;
    return e;
}

// Splits on single spaces and skips empty parts, so the expected codes and column titles are
// written as one string.
QStringList codes(const char *list)
{
    return QString::fromUtf8(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The codes a grid lists, top to bottom.
QStringList listedCodes(PagedQueryModel &model)
{
    // The paged model is filled completely first, so rowCount covers every matching product and
    // not only the first page.
    model.fetchAll();
    QStringList list;
    for (int r = 0; r < model.rowCount(); ++r)
        list << model.value(r, QStringLiteral("编码")).toString();
    return list;
}

// The demo shop and four more products: one not for sale whose name has an
// apostrophe, two special offers (one not for sale), one named with LIKE's
// wildcard.
struct CatalogueShop : ShopFixture
{
    // Initialised before the constructor body runs, so the products below are added through the
    // service with all its checks.
    Catalogue catalogue { db() };

    CatalogueShop()
    {
        catalogue.add(product("X100", "O'Neil衫", "ONS", "上衣", "雅衣", false));
        catalogue.add(product("T1", "特价裙", "TJQ", "裙装", "简约风", true, true));
        catalogue.add(product("P50", "50%棉T恤", "WSMTX", "上衣", "森林人"));
        catalogue.add(product("T2", "特价外套", "TJWT", "外套", "雅衣", false, true));
    }

    // The key of the product with that code, or 0 when none has it; used to see that a product is
    // gone.
    qint64 idOf(const QString &code)
    {
        Query q(db(), QStringLiteral("select Pro2ID from Pro2 where Pro2Card = :c"));
        q.bind(QStringLiteral(":c"), code).exec();
        return q.next() ? q.integer(QStringLiteral("Pro2ID")) : 0;
    }
    // The number of products in Pro2, to see that a refused write added none.
    qint64 products() { return number(QStringLiteral("select count(*) as n from Pro2")); }
};

// The display text of a cell; for the password column this is the mask.
QVariant cell(const ListTableModel &list, int row, int column)
{
    return list.data(list.index(row, column));
}

// The first row whose name column (column 1) equals the name, or -1 when no row does.
int rowOf(const ListTableModel &list, const QString &name)
{
    for (int r = 0; r < list.rowCount(); ++r) {
        if (cell(list, r, 1).toString() == name)
            return r;
    }
    return -1;
}

// The name of the row with that key; lists kept in an order of their own may
// show a row elsewhere once reloaded.
QString nameOfRow(const ListTableModel &list, const QVariant &key)
{
    // Rows are matched on the key in column 0, and an empty string is returned when no row has
    // that key.
    for (int r = 0; r < list.rowCount(); ++r) {
        if (cell(list, r, 0) == key)
            return cell(list, r, 1).toString();
    }
    return {};
}

} // namespace

class TestAdminCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void catalogueListsByWeight();
    void catalogueSearch_data();
    void catalogueSearch();
    void specialOffersWhateverForSale();
    void addRefusals_data();
    void addRefusals();
    void addWritesEveryColumn();
    void modifyKeepsOwnCodeAndRefusesAnother();
    void deleteAndLoad();
    void twoTillsTakeTheSameCode_data();
    void twoTillsTakeTheSameCode();

    void basicSettingsRoundTrip_data();
    void basicSettingsRoundTrip();
    void basicSettingsRefusals_data();
    void basicSettingsRefusals();
    void receiptSettingsAsTyped();
    void settingsWithoutRow();

    void listRowsWrittenAsTyped_data();
    void listRowsWrittenAsTyped();
    void listRefusalsKeepTheRowInEdit_data();
    void listRefusalsKeepTheRowInEdit();
    void operatorsPasswordRule();
    void newOperators_data();
    void newOperators();
    void lastAdministratorStays();

    void statisticsRanges_data();
    void statisticsRanges();
    void statisticsLines();
    void dailyFiguresFollowEveryWrite_data();
    void dailyFiguresFollowEveryWrite();
    void dailyFiguresOfReturns();
    void dailyFiguresCheckedAndRebuilt();
};

void TestAdminCore::catalogueListsByWeight()
{
    ShopFixture f;
    // Weights changed before the lists are read: a brand's order, a category hidden through
    // ProSortShow = 0, and a unit's order raised to 9.
    f.t.exec(QStringLiteral("update SL_Brand set BrandOrder = 2 where BrandName = '简约风'"));
    f.t.exec(QStringLiteral("update SL_ProSort set ProSortShow = 0 where ProSortName = '裙装'"));
    f.t.exec(QStringLiteral("update SL_Danwei set DanweiOrder = 9 where DanweiName = '套'"));
    const CatalogueLists lists = Catalogue(f.db()).lists();
    // Heaviest first; equal weights in the order they were added.
    QCOMPARE(lists.brands, codes("雅衣 森林人 简约风"));
    // The hidden category 裙装 is absent.
    QCOMPARE(lists.categories, codes("上衣 裤子 外套"));
    // 套, with order 9, comes first.
    QCOMPARE(lists.units, codes("套 件 条"));
}

void TestAdminCore::catalogueSearch_data()
{
    QTest::addColumn<bool>("includeNotForSale");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("brand");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // SearchColumn travels through the data table as an int and is turned back into the enum in
    // the test.
    const int code = int(SearchColumn::Code);
    const int name = int(SearchColumn::Name);
    const int pinyin = int(SearchColumn::Pinyin);
    // The ten demo products, all for sale, listed in the order they were added.
    const QStringList demo = codes("6901001 6901002 6901003 6901004 6901005 6901006 6901007 "
                                   "6901008 6901009 6901010");
    // X100 and T2 are not for sale, so only T1 and P50 follow the demo products.
    QTest::newRow("for sale only") << false << ""
                                   << "" << name << "" << demo + codes("T1 P50");
    QTest::newRow("not for sale too") << true << ""
                                      << "" << name << "" << demo + codes("X100 T1 P50 T2");
    // X100 is in 上衣 but not for sale, so it appears only in the next row.
    QTest::newRow("category") << false << "上衣"
                              << "" << name << "" << codes("6901001 6901002 6901009 6901010 P50");
    QTest::newRow("category, not for sale too")
            << true << "上衣"
            << "" << name << "" << codes("6901001 6901002 6901009 6901010 X100 P50");
    QTest::newRow("brand") << false << ""
                           << "简约风" << name << "" << codes("6901004 6901006 6901009 6901010 T1");
    QTest::newRow("category and brand") << false << "裙装"
                                        << "森林人" << name << "" << codes("6901005");
    QTest::newRow("name contains") << false << ""
                                   << "" << name << "裤" << codes("6901003 6901004");
    // The search text is trimmed before it is matched.
    QTest::newRow("blanks around the text") << false << ""
                                            << "" << name << "  裤 " << codes("6901003 6901004");
    // Apostrophes in names are stored replaced (see addWritesEveryColumn), and the typed
    // apostrophe still finds X100, so the text is treated the same way before matching.
    QTest::newRow("name typed with an apostrophe") << true << ""
                                                   << "" << name << "O'Neil" << codes("X100");
    // X100 is the only match and is not for sale, so the list is empty.
    QTest::newRow("apostrophe, for sale only") << false << ""
                                               << "" << name << "O'Neil" << QStringList();
    // The lower-case text still finds the demo product, so pinyin matching does not depend on
    // case.
    QTest::newRow("pinyin in lower case") << false << ""
                                          << "" << pinyin << "cmtx" << codes("6901001");
    // The lower-case "x1" finds X100 by its code, so code matching does not depend on case either.
    QTest::newRow("code contains") << true << ""
                                   << "" << code << "x1" << codes("X100");
    QTest::newRow("text and category") << false << "上衣"
                                       << "" << pinyin << "MTX" << codes("6901001 P50");
    // Only P50 has '%' in its name; were '%' a LIKE wildcard, every product would be listed.
    QTest::newRow("percent is a plain character") << false << ""
                                                  << "" << name << "%" << codes("P50");
    // No name contains '_'; were '_' a wildcard, every non-empty name would match.
    QTest::newRow("underscore is a plain character") << false << ""
                                                     << "" << name << "_" << QStringList();
    // No product is in both 外套 and 森林人, so the text never comes into play.
    QTest::newRow("category without products") << false << "外套"
                                               << "森林人" << name << "裤" << QStringList();
}

void TestAdminCore::catalogueSearch()
{
    QFETCH(bool, includeNotForSale);
    QFETCH(QString, category);
    QFETCH(QString, brand);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    // A fresh shop for each row, so products added by one row cannot leak into another.
    CatalogueShop shop;
    ProductSearch search;
    search.includeNotForSale = includeNotForSale;
    // The category and brand are set only when given, so an empty column in the data means "any".
    if (!category.isEmpty())
        search.category = category;
    if (!brand.isEmpty())
        search.brand = brand;
    search.column = SearchColumn(column);
    search.text = text;
    PagedQueryModel model;
    // showSearch fills the model with the query for these conditions; listedCodes then reads the
    // 编码 column.
    shop.catalogue.showSearch(model, search);
    QCOMPARE(listedCodes(model), expected);

    // The plain lists of the window for comparison: with and without the
    // products not for sale.
    if (category.isEmpty() && brand.isEmpty() && text.isEmpty()) {
        shop.catalogue.showProducts(model, includeNotForSale);
        QCOMPARE(listedCodes(model), expected);
    }
}

void TestAdminCore::specialOffersWhateverForSale()
{
    CatalogueShop shop;
    PagedQueryModel model;
    // showSpecialOffers returns the SQL it ran, so the filter can be checked as text.
    const QString sql = shop.catalogue.showSpecialOffers(model);
    QCOMPARE(listedCodes(model), codes("T1 T2"));
    // The filter is on Pro2TejiaYes alone, which is why T2, not for sale, is listed with T1.
    QVERIFY(sql.contains(QStringLiteral(" where Pro2TejiaYes=1 ")));
    const QStringList titles =
            codes("序号 编码 产品名 分类 品牌 单位 零售价 批发价 是否特价 是否销售");
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), titles[c]);
    // Row 0 is T1; column 2 is its name and column 6 its retail price, 10 from product().
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("特价裙"));
    QCOMPARE(model.data(model.index(0, 6)).toString(), QStringLiteral("10"));
    // Row 1 is T2, and column 9 shows its not-for-sale flag as 0.
    QCOMPARE(model.data(model.index(1, 9)).toString(), QStringLiteral("0"));
}

void TestAdminCore::addRefusals_data()
{
    QTest::addColumn<ProductEntry>("entry");
    QTest::addColumn<QString>("message");
    QTest::addColumn<ProductField>("field");

    // The base entry is valid, so each row below fails on just the one change it makes.
    const ProductEntry good = product("N1", "新品", "XP", "上衣", "雅衣");
    // A copy of the valid entry with one change applied.
    auto with = [&good](auto change) {
        ProductEntry e = good;
        change(e);
        return e;
    };
    // With every field empty the code is reported, so the code is checked first.
    QTest::newRow("everything empty")
            << ProductEntry() << QStringLiteral("编码不能为空！") << ProductField::Code;
    QTest::newRow("code of blanks") << with([](ProductEntry &e) { e.code = QStringLiteral("  "); })
                                    << QStringLiteral("编码不能为空！") << ProductField::Code;
    QTest::newRow("no name") << with([](ProductEntry &e) { e.name.clear(); })
                             << QStringLiteral("产品名不能为空！") << ProductField::Name;
    // Both pinyin and price are missing, yet pinyin is reported, so pinyin is checked before the
    // retail price. A pinyin of one blank counts as empty.
    QTest::newRow("no pinyin, no price") << with([](ProductEntry &e) {
        e.pinyin = QStringLiteral(" ");
        e.retailPrice.clear();
    }) << QStringLiteral("拼音首字母不能为空！")
                                         << ProductField::Pinyin;
    QTest::newRow("no retail price")
            << with([](ProductEntry &e) { e.retailPrice.clear(); })
            << QStringLiteral("零售价不能为空！") << ProductField::RetailPrice;
    QTest::newRow("code taken") << with([](ProductEntry &e) { e.code = QStringLiteral("6901001"); })
                                << Catalogue::DuplicateOnAdd << ProductField::Code;
    // The code is trimmed before the duplicate check, so " 6901001 " clashes with 6901001.
    QTest::newRow("code taken, typed with blanks")
            << with([](ProductEntry &e) { e.code = QStringLiteral(" 6901001 "); })
            << Catalogue::DuplicateOnAdd << ProductField::Code;
    // 21 characters is one over the 20 the message allows.
    QTest::newRow("code of 21 characters")
            << with([](ProductEntry &e) { e.code = QString(21, QLatin1Char('7')); })
            << QStringLiteral("编码最多20个字，请缩短后再保存。") << ProductField::Code;
    // A price that does not parse is refused with the text quoted.
    QTest::newRow("pasted price with two points")
            << with([](ProductEntry &e) { e.retailPrice = QStringLiteral("1.2.3"); })
            << QStringLiteral("“1.2.3”不是有效的数值。") << ProductField::RetailPrice;
    QTest::newRow("pasted negative purchase price")
            << with([](ProductEntry &e) { e.purchasePrice = QStringLiteral("-5"); })
            << QStringLiteral("进货价不能为负数！") << ProductField::PurchasePrice;
    // Prices are typed to the cent.
    QTest::newRow("wholesale price with a third decimal")
            << with([](ProductEntry &e) { e.wholesalePrice = QStringLiteral("1.005"); })
            << QStringLiteral("“1.005”的小数位数太多，输入的金额最多两位小数（到分）。")
            << ProductField::WholesalePrice;
    // 151 characters is one over the 150 the message allows.
    QTest::newRow("memo of 151 characters")
            << with([](ProductEntry &e) { e.memo = QString(151, QChar(0x5907)); })
            << QStringLiteral("备注最多150个字，请缩短后再保存。") << ProductField::Memo;
}

void TestAdminCore::addRefusals()
{
    QFETCH(ProductEntry, entry);
    QFETCH(QString, message);
    QFETCH(ProductField, field);

    CatalogueShop shop;
    const qint64 before = shop.products();
    // Each entry is tried both as a new product and as the new contents of T1.
    for (bool modify : { false, true }) {
        try {
            if (modify)
                shop.catalogue.modify(shop.idOf(QStringLiteral("T1")), entry);
            else
                shop.catalogue.add(entry);
            // Reached only when the service did not throw.
            QFAIL("the product was written");
        } catch (const ProductRefusal &refusal) {
            // Changing a product refuses a code of another product in its own words.
            const QString expected = modify && message == Catalogue::DuplicateOnAdd
                    ? Catalogue::DuplicateOnModify
                    : message;
            QCOMPARE(refusal.message(), expected);
            QCOMPARE(refusal.field(), field);
        }
    }
    // No refusal added a product.
    QCOMPARE(shop.products(), before);
    // T1 still has its original code and name, so a refused modify wrote nothing.
    QCOMPARE(shop.number(QStringLiteral("select count(*) as n from Pro2 where Pro2Card = 'T1' "
                                        "and Pro2Name = '特价裙'")),
             1);
}

void TestAdminCore::addWritesEveryColumn()
{
    ShopFixture f;
    // The stored brand name has a typographic apostrophe while the entry types a straight one. The
    // service replaces it, so brand 3 is found (Pro2BrandID below).
    f.t.exec(QStringLiteral("update SL_Brand set BrandName = 'O’Brand' where BrandID = 3"));
    ProductEntry e;
    e.category = QStringLiteral("裤子");
    e.brand = QStringLiteral("O'Brand");
    e.unit = QStringLiteral("不存在的单位");
    // The code is trimmed and its apostrophe replaced, giving "A’1".
    e.code = QStringLiteral(" A'1 ");
    e.name = QStringLiteral("Levi's 501");
    e.pinyin = QStringLiteral("LVS");
    // An empty purchase price and a wholesale price of blanks are both stored as NULL.
    e.purchasePrice = QString();
    e.retailPrice = QStringLiteral("88.5");
    e.wholesalePrice = QStringLiteral(" ");
    e.origin = QStringLiteral("St. John's");
    // The memo is trimmed on the way in.
    e.memo = QStringLiteral("  备注 ");
    e.special = true;
    e.forSale = false;
    const qint64 id = Catalogue(f.db()).add(e);

    Query q(f.db(), QStringLiteral("select * from Pro2 where Pro2ID = :id"));
    q.bind(QStringLiteral(":id"), id).exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("Pro2Card")), QStringLiteral("A’1"));
    QCOMPARE(q.text(QStringLiteral("Pro2Name")), QStringLiteral("Levi’s 501"));
    QCOMPARE(q.text(QStringLiteral("Pro2PinYing")), QStringLiteral("LVS"));
    QVERIFY(q.value(QStringLiteral("Pro2JinJia")).isNull());
    QCOMPARE(q.money(QStringLiteral("Pro2ShouJia")), *Money::parse(u"88.5"));
    QVERIFY(q.value(QStringLiteral("Pro2PifaJia")).isNull());
    QCOMPARE(q.text(QStringLiteral("Pro2Chandi")), QStringLiteral("St. John’s"));
    QCOMPARE(q.value(QStringLiteral("Pro2Other")).toString(), QStringLiteral("备注"));
    // The special and for-sale flags are stored as 1 and 0.
    QCOMPARE(q.integer(QStringLiteral("Pro2TejiaYes")), 1);
    QCOMPARE(q.integer(QStringLiteral("Pro2Show")), 0);
    // The names of the lists, apostrophes replaced, find their rows; an unknown
    // one gives 0.
    QCOMPARE(q.integer(QStringLiteral("Pro2SortID")), 2);
    QCOMPARE(q.integer(QStringLiteral("Pro2BrandID")), 3);
    QCOMPARE(q.integer(QStringLiteral("Pro2DanweiID")), 0);

    // Read back for the editor: the names of its lists and the values as text.
    const std::optional<ProductDetails> p = Catalogue(f.db()).product(id);
    QVERIFY(p);
    QCOMPARE(p->category, QStringLiteral("裤子"));
    QCOMPARE(p->brand, QStringLiteral("O’Brand"));
    // The unknown unit was stored as id 0, so reading it back gives no unit name.
    QCOMPARE(p->unit, QString());
    // A NULL price reads back as empty text.
    QCOMPARE(p->purchasePrice, QString());
    QCOMPARE(p->retailPrice, QStringLiteral("88.5"));
    QVERIFY(p->special);
    QVERIFY(!p->forSale);
}

void TestAdminCore::modifyKeepsOwnCodeAndRefusesAnother()
{
    CatalogueShop shop;
    const qint64 id = shop.idOf(QStringLiteral("T1"));
    ProductEntry e = product("T1", "特价连衣裙", "TJLYQ", "裙装", "雅衣", false, false);
    e.purchasePrice = QStringLiteral("40");
    // Keeping its own code is no duplicate, so this modify succeeds.
    shop.catalogue.modify(id, e);
    const std::optional<ProductDetails> p = shop.catalogue.product(id);
    QCOMPARE(p->name, QStringLiteral("特价连衣裙"));
    QCOMPARE(p->brand, QStringLiteral("雅衣"));
    QCOMPARE(p->purchasePrice, QStringLiteral("40"));
    QVERIFY(!p->forSale);

    e.code = QStringLiteral("6901001");
    // Another product's code is refused, and the stored code stays T1.
    QVERIFY_THROWS_EXCEPTION(ProductRefusal, shop.catalogue.modify(id, e));
    QCOMPARE(shop.catalogue.product(id)->code, QStringLiteral("T1"));

    // A product another till deleted meanwhile is not written again.
    shop.catalogue.remove(id);
    e.code = QStringLiteral("T1");
    // Modifying a deleted product throws Refusal instead of inserting it again, so T1 stays
    // absent.
    QVERIFY_THROWS_EXCEPTION(Refusal, shop.catalogue.modify(id, e));
    QCOMPARE(shop.idOf(QStringLiteral("T1")), 0);
}

void TestAdminCore::deleteAndLoad()
{
    CatalogueShop shop;
    const qint64 before = shop.products();
    const qint64 id = shop.idOf(QStringLiteral("P50"));
    QVERIFY(shop.catalogue.product(id));
    shop.catalogue.remove(id);
    QCOMPARE(shop.products(), before - 1);
    // After removal, product() gives an empty optional.
    QVERIFY(!shop.catalogue.product(id));
    // Nothing to delete is no failure.
    shop.catalogue.remove(0);
    QCOMPARE(shop.products(), before - 1);
}

void TestAdminCore::twoTillsTakeTheSameCode_data()
{
    QTest::addColumn<bool>("modify");
    QTest::newRow("add") << false;
    QTest::newRow("modify") << true;
}

void TestAdminCore::twoTillsTakeTheSameCode()
{
    QFETCH(bool, modify);
    CatalogueShop shop;
    const qint64 own = shop.idOf(QStringLiteral("T1"));

    // The other till has written the code and not committed yet, so this till's
    // check finds nothing: its write meets the other's at the unique index and
    // waits there. Once the other till commits, the index decides.
    const std::unique_ptr<Database> other = shop.t.connectAgain(QStringLiteral("till2"));
    Transaction otherTx(*other);
    execute(*other,
            QStringLiteral("INSERT INTO Pro2 (Pro2Card, Pro2Name) VALUES ('RACE', '别人的')"));

    const ProductEntry e = product("RACE", "我的", "WD", "上衣", "雅衣");
    // This till's add or modify runs on its own connection in another thread, so it can block on
    // the other till's uncommitted row.
    TillInThread thisTill(shop.t, [&](const Database &db) {
        const Catalogue catalogue(db);
        if (modify)
            catalogue.modify(own, e);
        else
            catalogue.add(e);
    });
    // The thread must be blocked on the lock before the other till commits, or the race being
    // tested never happens.
    QVERIFY(thisTill.waitsForLock());
    otherTx.commit();
    // After the commit the unique index rejects this till's write, and the service reports it with
    // the same duplicate message as its own check would.
    QCOMPARE(thisTill.outcome(),
             TillOutcome::refused(modify ? Catalogue::DuplicateOnModify
                                         : Catalogue::DuplicateOnAdd));
    // Only the other till's RACE row exists.
    QCOMPARE(shop.number(QStringLiteral("select count(*) as n from Pro2 where Pro2Card = 'RACE'")),
             1);
    // On modify, T1 keeps its old name, so the failed write left nothing behind.
    QCOMPARE(shop.catalogue.product(own)->name, QStringLiteral("特价裙"));
}

void TestAdminCore::basicSettingsRoundTrip_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("points");
    QTest::addColumn<bool>("pointsEditable");
    QTest::addColumn<bool>("priceEditable");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("cashStored");
    QTest::addColumn<int>("pointsStored");

    QTest::newRow("scanning") << "0"
                              << "20" << true << false << "1" << 0 << 20;
    // Blanks are trimmed and leading zeros dropped: "007" is stored as 7.
    QTest::newRow("blanks and leading zeros") << " 150 "
                                              << "007" << false << true << "0" << 150 << 7;
    QTest::newRow("stock system") << "99999"
                                  << "1" << true << true << "2" << 99999 << 1;
    QTest::newRow("other software") << "5"
                                    << "0" << false << false << "3" << 5 << 0;
}

void TestAdminCore::basicSettingsRoundTrip()
{
    QFETCH(QString, cash);
    QFETCH(QString, points);
    QFETCH(bool, pointsEditable);
    QFETCH(bool, priceEditable);
    QFETCH(QString, mode);
    QFETCH(int, cashStored);
    QFETCH(int, pointsStored);

    ShopFixture f;
    // A receipt field is set to a sentinel to show that saveBasic leaves the receipt part of the
    // in-memory settings alone.
    f.settings.Biaoti = QStringLiteral("untouched");
    SettingsStore(f.db(), f.settings)
            .saveBasic({ cash, points, pointsEditable, priceEditable, mode, std::nullopt });
    QCOMPARE(f.settings.CashSeting, cashStored);
    QCOMPARE(f.settings.JifenSeting, pointsStored);
    QCOMPARE(f.settings.JifenModiYesOrNo, pointsEditable ? 1 : 0);
    QCOMPARE(f.settings.JinEModiYesOrNo, priceEditable ? 1 : 0);
    QCOMPARE(f.settings.SaoMaYes, mode);
    QCOMPARE(f.settings.Biaoti, QStringLiteral("untouched"));

    ShopSettings row;
    // The row is read back from the database, so both the stored values and the in-memory settings
    // are checked.
    QVERIFY(loadShopSettings(f.db(), row));
    QCOMPARE(row.CashSeting, cashStored);
    QCOMPARE(row.JifenSeting, pointsStored);
    QCOMPARE(row.JifenModiYesOrNo, pointsEditable ? 1 : 0);
    QCOMPARE(row.JinEModiYesOrNo, priceEditable ? 1 : 0);
    QCOMPARE(row.SaoMaYes, mode);
    // storedSalesMode reads the mode from the row, not from the in-memory settings.
    QCOMPARE(SettingsStore(f.db(), f.settings).storedSalesMode(), mode);
}

void TestAdminCore::basicSettingsRefusals_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("message");
    QTest::addColumn<SettingsField>("field");

    // The refusal messages are public constants of the store, one per field.
    const QString cashMessage = SettingsStore::CashSetingMessage;
    const QString pointsMessage = SettingsStore::JifenSetingMessage;
    QTest::newRow("letter") << "1a"
                            << "10" << cashMessage << SettingsField::CashSeting;
    QTest::newRow("points with a sign") << "10"
                                        << "-1" << pointsMessage << SettingsField::JifenSeting;
    // The character check of both fields comes before the whole-number check.
    QTest::newRow("point, then a letter") << "1.5"
                                          << "x" << pointsMessage << SettingsField::JifenSeting;
    // With the points valid, the cash field's decimal point is what gets refused.
    QTest::newRow("point") << "1.5"
                           << "10" << cashMessage << SettingsField::CashSeting;
    QTest::newRow("lone point") << "10"
                                << "." << pointsMessage << SettingsField::JifenSeting;
    QTest::newRow("empty") << ""
                           << "10" << cashMessage << SettingsField::CashSeting;
    QTest::newRow("empty points") << "10"
                                  << "  " << pointsMessage << SettingsField::JifenSeting;
    // Eleven digits overflow the stored column and are refused with the points message instead of
    // being written.
    QTest::newRow("too large for the column")
            << "10"
            << "99999999999" << pointsMessage << SettingsField::JifenSeting;
}

void TestAdminCore::basicSettingsRefusals()
{
    QFETCH(QString, cash);
    QFETCH(QString, points);
    QFETCH(QString, message);
    QFETCH(SettingsField, field);

    ShopFixture f;
    // A copy taken before the save, to show afterwards that a refusal changed neither the
    // in-memory settings nor the row.
    const ShopSettings before = f.settings;
    try {
        SettingsStore(f.db(), f.settings)
                .saveBasic({ cash, points, true, true, QStringLiteral("0"), std::nullopt });
        QFAIL("the settings were saved");
    } catch (const SettingsRefusal &refusal) {
        QCOMPARE(refusal.message(), message);
        QCOMPARE(refusal.field().field, field);
    }
    ShopSettings row;
    loadShopSettings(f.db(), row);
    // Both the in-memory settings and the freshly loaded row are compared with the copy.
    for (const ShopSettings &s : { f.settings, row }) {
        QCOMPARE(s.CashSeting, before.CashSeting);
        QCOMPARE(s.JifenSeting, before.JifenSeting);
        QCOMPARE(s.JifenModiYesOrNo, before.JifenModiYesOrNo);
        QCOMPARE(s.SaoMaYes, before.SaoMaYes);
    }
}

void TestAdminCore::receiptSettingsAsTyped()
{
    ShopFixture f;
    ReceiptSettings r;
    r.autoPrint = true;
    r.paperWidth = 2;
    // The title is saved untrimmed, with its blanks and apostrophe, in memory and in the row.
    r.title = QStringLiteral(" O'Shop 服装 ");
    r.footers = { QStringLiteral("谢谢  "), QString(), QStringLiteral("第三行"),
                  QString(60, QLatin1Char('x')), QStringLiteral("5") };
    SettingsStore(f.db(), f.settings).saveReceipt(r);
    QCOMPARE(f.settings.PrintYesOrNo, 1);
    QCOMPARE(f.settings.PrintBig, 2);
    QCOMPARE(f.settings.Biaoti, r.title);
    QCOMPARE(f.settings.piaowei1, QStringLiteral("谢谢  "));
    QCOMPARE(f.settings.piaowei4, QString(60, QLatin1Char('x')));
    QCOMPARE(f.settings.piaowei5, QStringLiteral("5"));

    Query q(f.db(), QStringLiteral("select * from DataSeting"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.value(QStringLiteral("Biaoti")).toString(), r.title);
    QCOMPARE(q.value(QStringLiteral("piaowei1")).toString(), QStringLiteral("谢谢  "));
    QCOMPARE(q.integer(QStringLiteral("PrintYesOrNo")), 1);
    QCOMPARE(q.integer(QStringLiteral("PrintBig")), 2);
    // The next sign-in reads them trimmed.
    ShopSettings next;
    loadShopSettings(f.db(), next);
    // loadShopSettings trims the title, so the next sign-in sees it without the blanks.
    QCOMPARE(next.Biaoti, QStringLiteral("O'Shop 服装"));

    // Texts longer than their columns are refused, naming the field.
    r.title = QString(31, QChar(0x6807));
    QVERIFY_THROWS_EXCEPTION(SettingsRefusal, SettingsStore(f.db(), f.settings).saveReceipt(r));
    r.title = QStringLiteral("短");
    // Footers are indexed from 0 in the refusal field but numbered from 1 in its message: index 2
    // is 票尾3.
    r.footers[2] = QString(61, QLatin1Char('y'));
    try {
        SettingsStore(f.db(), f.settings).saveReceipt(r);
        QFAIL("a footer of 61 characters was saved");
    } catch (const SettingsRefusal &refusal) {
        QCOMPARE(refusal.field().field, SettingsField::Footer);
        QCOMPARE(refusal.field().footer, 2);
        QCOMPARE(refusal.message(), QStringLiteral("票尾3最多60个字，请缩短后再保存。"));
    }
    // The refused saves left the title from the earlier successful save untouched.
    QCOMPARE(f.settings.Biaoti, QStringLiteral(" O'Shop 服装 "));
}

void TestAdminCore::settingsWithoutRow()
{
    ShopFixture f;
    // With the settings row gone, storedSalesMode gives an empty string and the first save must
    // create the row.
    f.t.exec(QStringLiteral("delete from DataSeting"));
    SettingsStore store(f.db(), f.settings);
    QCOMPARE(store.storedSalesMode(), QString());
    store.saveBasic({ QStringLiteral("3"), QStringLiteral("4"), false, false, QStringLiteral("1"),
                      std::nullopt });
    ReceiptSettings r;
    r.title = QStringLiteral("新标题");
    store.saveReceipt(r);
    // One row after two saves, so the receipt save updated the row that saveBasic created.
    QCOMPARE(f.number(QStringLiteral("select count(*) as n from DataSeting")), 1);
    ShopSettings row;
    QVERIFY(loadShopSettings(f.db(), row));
    QCOMPARE(row.CashSeting, 3);
    QCOMPARE(row.JifenSeting, 4);
    QCOMPARE(row.SaoMaYes, QStringLiteral("1"));
    QCOMPARE(row.Biaoti, QStringLiteral("新标题"));
    // The paper width, not set in r, comes through unchanged from the in-memory settings, so
    // creating the row wrote those settings too.
    QCOMPARE(row.PrintBig, f.settings.PrintBig);
}

void TestAdminCore::listRowsWrittenAsTyped_data()
{
    QTest::addColumn<ShopList>("list");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<QString>("nameColumn");
    QTest::addColumn<QString>("showColumn");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("assistants") << ShopList::Assistants << "SL_Daogou"
                                << "DaogouID"
                                << "DaogouName"
                                << "DaogouShow" << codes("序号 姓名");
    QTest::newRow("stores") << ShopList::Stores << "SL_Store"
                            << "StoreID"
                            << "StoreName"
                            << "StoreShow" << codes("序号 店名");
    QTest::newRow("brands") << ShopList::Brands << "SL_Brand"
                            << "BrandID"
                            << "BrandName"
                            << "BrandShow" << codes("序号 品牌");
    QTest::newRow("categories") << ShopList::Categories << "SL_ProSort"
                                << "ProSortID"
                                << "ProSortName"
                                << "ProSortShow" << codes("序号 分类");
    // The discount list has no show column; the empty name skips that check below.
    QTest::newRow("discounts") << ShopList::Discounts << "SL_Zhekou"
                               << "ZhekouID"
                               << "ZhekouValue"
                               << "" << codes("序号 折扣 默认折扣");
    QTest::newRow("tenders") << ShopList::Tenders << "SL_PayType"
                             << "PayTypeID"
                             << "PayTypeName"
                             << "PayTypeShow" << codes("序号 支付方式 显示 顺序");
}

void TestAdminCore::listRowsWrittenAsTyped()
{
    QFETCH(ShopList, list);
    QFETCH(QString, table);
    QFETCH(QString, keyColumn);
    QFETCH(QString, nameColumn);
    QFETCH(QString, showColumn);
    QFETCH(QStringList, titles);

    ShopFixture f;
    ListTableModel model(f.db(), list);
    model.load();
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), titles[c]);
    // The key column is read-only: it is not flagged editable, and setData on it returns false.
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(model.index(0, 0), 777));
    const int rows = model.rowCount();
    // The typed text keeps its blanks and apostrophe, and the row must store it verbatim.
    const QString typed =
            list == ShopList::Discounts ? QStringLiteral(" 0.85") : QStringLiteral(" O'Neil 店 ");

    // A new row: only what was typed is written, the rest takes its default.
    const int row = model.appendRow();
    QCOMPARE(row, rows);
    // A second append while a row is pending is refused with -1.
    QCOMPARE(model.appendRow(), -1);
    QVERIFY(model.setData(model.index(row, 1), typed));
    model.post();
    QVERIFY(!model.isEditing());
    // After posting, the key column shows the key the database gave the new row.
    const qint64 id = cell(model, row, 0).toLongLong();
    QVERIFY(id > 0);
    Query q(f.db(), QStringLiteral("select * from %1 where %2 = :id").arg(table, keyColumn));
    q.bind(QStringLiteral(":id"), id).exec();
    QVERIFY(q.next());
    QCOMPARE(q.value(nameColumn).toString(), typed);
    // A list with a show column gives a new row 1 there.
    if (!showColumn.isEmpty())
        QCOMPARE(q.integer(showColumn), 1);

    // Changing a row, then cancelling a change.
    const QVariant firstKey = cell(model, 0, 0), secondKey = cell(model, 1, 0);
    // Editing row 0 makes it the row in edit; row 1 cannot be touched until it is posted.
    QVERIFY(model.setData(model.index(0, 1), QString(typed + QStringLiteral("2"))));
    QVERIFY(!model.setData(model.index(1, 1), QStringLiteral("another row")));
    model.post();
    // The change shows in the model until cancel() drops it, and the reload proves it never
    // reached the database.
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("not kept")));
    const QString second = cell(model, 1, 1).toString();
    QCOMPARE(second, QStringLiteral("not kept"));
    model.cancel();
    // After reloading, rows are found by key, since lists kept in their own order may move them.
    model.load();
    QCOMPARE(model.rowCount(), rows + 1);
    QCOMPARE(nameOfRow(model, firstKey), typed + QStringLiteral("2"));
    QVERIFY(!nameOfRow(model, secondKey).isEmpty());
    QVERIFY(nameOfRow(model, secondKey) != QStringLiteral("not kept"));
    QVERIFY(rowOf(model, typed) >= 0);

    // A new row nothing was typed into goes away on posting.
    model.appendRow();
    model.post();
    QCOMPARE(model.rowCount(), rows + 1);
    model.load();
    QCOMPARE(model.rowCount(), rows + 1);
}

void TestAdminCore::listRefusalsKeepTheRowInEdit_data()
{
    QTest::addColumn<ShopList>("list");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    QTest::newRow("brand of 51 characters") << ShopList::Brands << 1 << QString(51, QChar(0x724c))
                                            << QStringLiteral("品牌最多50个字，请缩短后再保存。");
    QTest::newRow("discount that is no number")
            << ShopList::Discounts << 1 << "九折" << QStringLiteral("折扣只能是0到1之间的数字！");
    QTest::newRow("discount above 1")
            << ShopList::Discounts << 1 << "1.5" << QStringLiteral("折扣只能是0到1之间的数字！");
    QTest::newRow("negative discount")
            << ShopList::Discounts << 1 << "-0.1" << QStringLiteral("折扣只能是0到1之间的数字！");
    // Column 2 of the discount list holds a default mark of at most one character.
    QTest::newRow("default mark of two characters")
            << ShopList::Discounts << 2 << "11"
            << QStringLiteral("默认折扣最多1个字，请缩短后再保存。");
    QTest::newRow("tender without a name")
            << ShopList::Tenders << 1 << "  " << QStringLiteral("支付方式不能为空！");
    QTest::newRow("tender of 21 characters")
            << ShopList::Tenders << 1 << QString(21, QChar(0x4ed8))
            << QStringLiteral("支付方式最多20个字，请缩短后再保存。");
    // A tender's show column takes only 1 or 0, and column 3 takes its order.
    QTest::newRow("tender shown as 2") << ShopList::Tenders << 2 << "2"
                                       << QStringLiteral("显示只能是1（显示）或0（不显示）！");
    QTest::newRow("tender order below 0")
            << ShopList::Tenders << 3 << "-1" << QStringLiteral("顺序只能是不超过5位的整数！");
    QTest::newRow("tender order of six digits")
            << ShopList::Tenders << 3 << "100000" << QStringLiteral("顺序只能是不超过5位的整数！");
}

void TestAdminCore::listRefusalsKeepTheRowInEdit()
{
    QFETCH(ShopList, list);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);

    ShopFixture f;
    ListTableModel model(f.db(), list);
    model.load();
    const int rows = model.rowCount();
    const int row = model.appendRow();
    // Column 1 gets a valid value first, so only the cell under test can fail; where that is
    // column 1 itself, the next line overwrites it.
    model.setData(model.index(row, 1), QStringLiteral("0.5"));
    model.setData(model.index(row, column), typed);
    try {
        model.post();
        QFAIL("the row was written");
    } catch (const ListRefusal &refusal) {
        QCOMPARE(refusal.message(), message);
        // The refusal names the model column at fault.
        QCOMPARE(refusal.field().index, column);
    }
    // After the refusal the row is still new and still holds what was typed, so the user can
    // correct it.
    QVERIFY(model.isNewRow(row));
    QCOMPARE(cell(model, row, column).toString(), typed);
    // Cancelling drops the new row, and the reload shows nothing was written.
    model.cancel();
    QCOMPARE(model.rowCount(), rows);
    model.load();
    QCOMPARE(model.rowCount(), rows);
}

void TestAdminCore::operatorsPasswordRule()
{
    ShopFixture f;
    ListTableModel model(f.db(), ShopList::Operators);
    model.load();
    // The fixture has two operators: admin and sales.
    QCOMPARE(model.rowCount(), 2);
    const QStringList titles = codes("序号 操作员 密码 权限");
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), titles[c]);
    for (int r = 0; r < model.rowCount(); ++r) {
        // The password cell shows a mask, while its edit text is empty, so an editor starts blank.
        QCOMPARE(cell(model, r, 2).toString(), ListTableModel::PasswordMask);
        QCOMPARE(model.data(model.index(r, 2), Qt::EditRole).toString(), QString());
        // No cell shows the stored hash.
        for (int c = 0; c < 4; ++c)
            QVERIFY(!cell(model, r, c).toString().contains(QStringLiteral("argon")));
    }
    const int sales = rowOf(model, QStringLiteral("sales"));
    QCOMPARE(cell(model, sales, 3).toString(), QStringLiteral("1"));

    // An empty password cell keeps the password.
    model.setData(model.index(sales, 2), QString());
    model.post();
    const Operators operators(f.db());
    QVERIFY(operators.signIn(QStringLiteral("sales"), QStringLiteral("sales")));

    // Typed like at sign-in: blanks around it do not count, apostrophes are
    // replaced on both sides.
    model.setData(model.index(sales, 2), QStringLiteral(" n'ew "));
    QCOMPARE(cell(model, sales, 2).toString(), ListTableModel::PasswordMask);
    model.post();
    QVERIFY(!operators.signIn(QStringLiteral("sales"), QStringLiteral("sales")));
    const std::optional<SignedInOperator> signedIn =
            operators.signIn(QStringLiteral("sales"), QStringLiteral("n’ew"));
    QVERIFY(signedIn);
    QCOMPARE(signedIn->group, QStringLiteral("1"));
    // Both operators' passwords are stored as argon2id hashes.
    QCOMPARE(f.number(QStringLiteral("select count(*) as n from Admin where Admin_Pwd like "
                                     "'$argon2id$%'")),
             2);

    // Renaming and promoting leaves the password alone.
    model.setData(model.index(sales, 1), QStringLiteral("店长"));
    // The group typed with a leading blank is trimmed to 99.
    model.setData(model.index(sales, 3), QStringLiteral(" 99"));
    model.post();
    QCOMPARE(operators.signIn(QStringLiteral("店长"), QStringLiteral("n’ew"))->group,
             QStringLiteral("99"));
    QCOMPARE(cell(model, sales, 3).toString(), QStringLiteral("99"));
}

void TestAdminCore::newOperators_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("signedInGroup");

    // A null group leaves the group cell unset, and a new operator then becomes group 1.
    QTest::newRow("salesperson by default") << "小刘"
                                            << "abc" << QString() << QString() << 0 << "1";
    QTest::newRow("administrator") << "老板"
                                   << "boss"
                                   << "99" << QString() << 0 << "99";
    // In a refused row, column is the model column named by the refusal and signedInGroup is
    // empty.
    QTest::newRow("no name") << " "
                             << "abc"
                             << "1"
                             << "操作员不能为空！" << 1 << QString();
    QTest::newRow("no password") << "小刘" << QString() << "1"
                                 << "密码不能为空！" << 2 << QString();
    QTest::newRow("password of blanks") << "小刘"
                                        << "   "
                                        << "1"
                                        << "密码不能为空！" << 2 << QString();
    QTest::newRow("group 5") << "小刘"
                             << "abc"
                             << "5"
                             << "权限只能是99（管理员）或1（销售员）！" << 3 << QString();
    QTest::newRow("name of 21 characters")
            << QString(21, QLatin1Char('n')) << "abc"
            << "1"
            << "操作员最多20个字，请缩短后再保存。" << 1 << QString();
    QTest::newRow("password of 21 characters")
            << "小刘" << QString(21, QLatin1Char('p')) << "1"
            << "密码最多20个字，请缩短后再保存。" << 2 << QString();
}

void TestAdminCore::newOperators()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, group);
    QFETCH(QString, message);
    QFETCH(int, column);
    QFETCH(QString, signedInGroup);

    ShopFixture f;
    ListTableModel model(f.db(), ShopList::Operators);
    model.load();
    const int row = model.appendRow();
    model.setData(model.index(row, 1), name);
    model.setData(model.index(row, 2), password);
    // isNull, not isEmpty, so only the rows given QString() skip the group cell.
    if (!group.isNull())
        model.setData(model.index(row, 3), group);
    QString refused;
    try {
        model.post();
    } catch (const ListRefusal &refusal) {
        refused = refusal.message();
        QCOMPARE(refusal.field().index, column);
        QVERIFY(model.isNewRow(row));
    }
    QCOMPARE(refused, message);
    const std::optional<SignedInOperator> signedIn =
            Operators(f.db()).signIn(name, password.trimmed());
    QCOMPARE(signedIn ? signedIn->group : QString(), signedInGroup);
    // A written operator makes three rows; a refusal leaves the demo's two.
    QCOMPARE(f.number(QStringLiteral("select count(*) as n from Admin")),
             message.isEmpty() ? 3 : 2);
    if (message.isEmpty()) {
        // The row's key cell is filled with the new operator's id.
        QCOMPARE(cell(model, row, 0).toString(), signedIn->id);
        QCOMPARE(cell(model, row, 3).toString(), signedInGroup);
    }
}

void TestAdminCore::lastAdministratorStays()
{
    ShopFixture f;
    ListTableModel model(f.db(), ShopList::Operators);
    model.load();
    const int admin = rowOf(model, QStringLiteral("admin"));
    // Demoting the only administrator is refused and the group stays 99.
    model.setData(model.index(admin, 3), QStringLiteral("1"));
    QVERIFY_THROWS_EXCEPTION(ListRefusal, model.post());
    QCOMPARE(f.number(QStringLiteral("select Admin_Group as n from Admin where Admin_Name = "
                                     "'admin'")),
             99);
    // The refused change must be cancelled before the next edit.
    model.cancel();

    const int sales = rowOf(model, QStringLiteral("sales"));
    // Once sales is an administrator, admin is no longer the last one and may be demoted.
    model.setData(model.index(sales, 3), QStringLiteral("99"));
    model.post();
    model.setData(model.index(admin, 3), QStringLiteral("1"));
    model.post();
    QCOMPARE(f.number(QStringLiteral("select Admin_Group as n from Admin where Admin_Name = "
                                     "'admin'")),
             1);
}

void TestAdminCore::statisticsRanges_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("figures"); // amount, points, sales, pieces

    // The 14th: 3 × 9.5 at 2 points, a retail sale of 1 × 100.1 and 2 × 0.2 at 1
    // point, a sale without lines.
    QTest::newRow("one day, first and last minute") << kDay << kDay << codes("129 8 3 6");
    QTest::newRow("the day before, last second")
            << kDay.addDays(-1) << kDay.addDays(-1) << codes("10 1 1 1");
    // The 13th and 14th added: 10+129 = 139, 1+8 = 9, 1+3 = 4, 1+6 = 7.
    QTest::newRow("two days") << kDay.addDays(-1) << kDay << codes("139 9 4 7");
    // 1×5: amount 5, points 1×5 = 5, one sale, five pieces.
    QTest::newRow("next day, first second")
            << kDay.addDays(1) << kDay.addDays(1) << codes("5 5 1 5");
    // With no sales in range, the sums are empty text and only the count shows 0.
    QTest::newRow("from after to")
            << kDay.addDays(1) << kDay.addDays(-1)
            << QStringList({ QString::fromUtf8(""), QString::fromUtf8(""), QString::fromUtf8("0"),
                             QString::fromUtf8("") });
    QTest::newRow("a day without sales")
            << kDay.addDays(5) << kDay.addDays(5)
            << QStringList({ QString::fromUtf8(""), QString::fromUtf8(""), QString::fromUtf8("0"),
                             QString::fromUtf8("") });
}

void TestAdminCore::statisticsRanges()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, figures);

    SalesShop shop;
    // The totals come back as text, ready for display.
    const SalesTotals totals = Statistics(shop.db()).totals(from, to);
    QCOMPARE(QStringList({ totals.amount, totals.points, totals.sales, totals.pieces }), figures);

    // The lines agree with the totals.
    PagedQueryModel lines;
    Statistics(shop.db()).showLines(lines, from, to);
    lines.fetchAll();
    // The lines are summed here to check that they add up to the totals; the sale without lines
    // contributes no line.
    Money amount;
    qint64 pieces = 0;
    for (int r = 0; r < lines.rowCount(); ++r) {
        amount += Money::fromVariant(lines.value(r, QStringLiteral("金额")));
        pieces += lines.value(r, QStringLiteral("数量")).toLongLong();
    }
    // With no lines the expected figures are empty text, not 0.
    QCOMPARE(lines.rowCount() == 0 ? QString() : amount.toGeneralText(), figures[0]);
    QCOMPARE(lines.rowCount() == 0 ? QString() : QString::number(pieces), figures[3]);
}

void TestAdminCore::statisticsLines()
{
    SalesShop shop;
    PagedQueryModel lines;
    Statistics(shop.db()).showLines(lines, kDay, kDay);
    const QStringList titles = codes("序号 卡号 产品名 销售价 数量 金额 积分 时间");
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(lines.headerData(c, Qt::Horizontal).toString(), titles[c]);
    // Three lines: the sale without lines has none, and the other days are outside the range.
    QCOMPARE(lines.rowCount(), 3);
    auto row = [&lines](int r) {
        // Column 0, the serial number, is skipped.
        QStringList texts;
        for (int c = 1; c < lines.columnCount(); ++c)
            texts << lines.data(lines.index(r, c)).toString();
        return texts;
    };
    // Oldest first; a walk-in customer's retail lines have no card.
    QCOMPARE(row(0),
             QStringList({ QString::fromUtf8("8001"), QString::fromUtf8("货品"),
                           QString::fromUtf8("9.5"), QString::fromUtf8("3"),
                           QString::fromUtf8("28.5"), QString::fromUtf8("6"),
                           QString::fromUtf8("2026-03-14 00:00:00") }));
    QCOMPARE(row(1),
             QStringList({ QString::fromUtf8(""), QString::fromUtf8("货品"),
                           QString::fromUtf8("100.1"), QString::fromUtf8("1"),
                           QString::fromUtf8("100.1"), QString::fromUtf8("0"),
                           QString::fromUtf8("2026-03-14 23:59:00") }));
    QCOMPARE(row(2),
             QStringList({ QString::fromUtf8(""), QString::fromUtf8("货品"),
                           QString::fromUtf8("0.2"), QString::fromUtf8("2"),
                           QString::fromUtf8("0.4"), QString::fromUtf8("2"),
                           QString::fromUtf8("2026-03-14 23:59:00") }));
}

namespace {

// The sales of a day by their moment, for statements written by hand.
QString saleAt(const char *moment)
{
    // A subquery for the sale at exactly that moment; each SalesShop sale has its own moment.
    return QStringLiteral("(select SaleID from S_Sale where SaleDate = '%1')")
            .arg(QLatin1String(moment));
}

QStringList figuresOf(const SalesTotals &t)
{
    return { t.amount, t.points, t.sales, t.pieces };
}

} // namespace

void TestAdminCore::dailyFiguresFollowEveryWrite_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("day"); // the 14th: amount, points, sales, pieces
    QTest::addColumn<QStringList>("nextDay");

    // Written by hand or by another program, as the stock system does. Before:
    // the 14th "129 8 3 6", the 15th "5 5 1 5" (see SalesShop).
    const auto lineInto = [](const QString &sale, const char *priceJifenQuantity) {
        return QStringLiteral("insert into S_SaleDetail (SaleID, ProName, ProSalePrice, ProJifen, "
                              "ProShuliang) values (%1, 'x', %2)")
                .arg(sale, QLatin1String(priceJifenQuantity));
    };
    // 2.5×4 = 10 more: amount 139, points 8 + 3×4 = 20, pieces 10; still three sales.
    QTest::newRow("a line added to the sale without lines")
            << QStringList { lineInto(saleAt("2026-03-14 12:00:00"), "2.5, 3, 4") }
            << codes("139 20 3 10") << codes("5 5 1 5");
    // The 9.5 line drops from 3 pieces to 1: amount 129 − 19 = 110, points 8 − 4 = 4, pieces 4.
    QTest::newRow("a line's quantity changed") << QStringList {
        QStringLiteral("update S_SaleDetail set ProShuliang = 1 where ProSalePrice = 9.5")
    } << codes("110 4 3 4") << codes("5 5 1 5");
    // The 100.1 line had no points: amount 28.9, points 8, pieces 5.
    QTest::newRow("a line deleted")
            << QStringList { QStringLiteral("delete from S_SaleDetail where ProSalePrice = 100.1") }
            << codes("28.9 8 3 5") << codes("5 5 1 5");
    // The midnight sale (28.5, 6 points, 3 pieces) moves to the 15th: 100.5 2 2 3 and 33.5 11 2 8.
    QTest::newRow("a sale moved to the next day, its lines with it")
            << QStringList { QStringLiteral("update S_Sale set SaleDate = '2026-03-15 09:00:00' "
                                            "where SaleDate = '2026-03-14 00:00:00'") }
            << codes("100.5 2 2 3") << codes("33.5 11 2 8");
    // Lines without their sale no longer count: the 14th loses 100.5, 2 points, 3 pieces and one
    // sale.
    QTest::newRow("a sale deleted, its lines left behind") << QStringList {
        QStringLiteral("delete from S_Sale where SaleDate = '2026-03-14 23:59:00'")
    } << codes("28.5 6 2 3") << codes("5 5 1 5");
    // The line counts once its sale arrives: 4×2 = 8 more, giving 137, 8 + 1×2 = 10 points, 4
    // sales, 8 pieces.
    QTest::newRow("lines written before their sale")
            << QStringList { lineInto(QStringLiteral("900"), "4, 1, 2"),
                             QStringLiteral("insert into S_Sale (SaleID, UserID, SaleDate) "
                                            "values (900, 0, '2026-03-14 15:00:00')") }
            << codes("137 10 4 8") << codes("5 5 1 5");
    // The line moves to the 15th while its empty sale stays on the 14th: 100.5 2 3 3 and 33.5 11 1
    // 8.
    QTest::newRow("a line moved to another sale")
            << QStringList { QStringLiteral("update S_SaleDetail set SaleID = %1 where "
                                            "ProSalePrice = 9.5")
                                     .arg(saleAt("2026-03-15 00:00:00")) }
            << codes("100.5 2 3 3") << codes("33.5 11 1 8");
    // With the day's only line priceless the amount is empty text, not 0, while points, sales and
    // pieces stay.
    QTest::newRow("the only line of a day without a price")
            << QStringList { QStringLiteral(
                       "update S_SaleDetail set ProSalePrice = NULL where ProSalePrice = 1") }
            << codes("129 8 3 6")
            << QStringList { QString(), QStringLiteral("5"), QStringLiteral("1"),
                             QStringLiteral("5") };
    // With every sale of the day gone, the figures are empty and only the sale count shows 0.
    QTest::newRow("every sale of the next day deleted") << QStringList {
        QStringLiteral("delete from S_Sale where SaleDate >= '2026-03-15 00:00:00'")
    } << codes("129 8 3 6") << QStringList { QString(), QString(), QStringLiteral("0"), QString() };
}

void TestAdminCore::dailyFiguresFollowEveryWrite()
{
    QFETCH(QStringList, statements);
    QFETCH(QStringList, day);
    QFETCH(QStringList, nextDay);

    SalesShop shop;
    // The statements go straight to the database, past the services, so only the summary's own
    // upkeep can keep the figures right.
    for (const QString &sql : statements)
        shop.t.exec(sql);
    const Statistics statistics(shop.db());
    QCOMPARE(figuresOf(statistics.totals(kDay, kDay)), day);
    QCOMPARE(figuresOf(statistics.totals(kDay.addDays(1), kDay.addDays(1))), nextDay);
    // The day before is untouched; the summary says what the base tables say.
    QCOMPARE(figuresOf(statistics.totals(kDay.addDays(-1), kDay.addDays(-1))), codes("10 1 1 1"));
    const QDate first = kDay.addDays(-3), last = kDay.addDays(3);
    QList<DayFigures> kept = daysummary::read(shop.db(), first, last);
    // Days the summary holds with no figures are dropped before comparing with the base tables.
    kept.removeIf([](const DayFigures &d) { return d.isEmpty(); });
    QCOMPARE(kept, daysummary::fromBaseTables(shop.db(), first, last));
    // check() names the days on which the summary and the base tables disagree; an empty list
    // means none.
    QCOMPARE(daysummary::check(shop.db()), QList<QDate>());
}

void TestAdminCore::dailyFiguresOfReturns()
{
    SalesShop shop;
    // Two returns of the 14th, written by hand; one of the next day.
    for (const char *row : { "'2026-03-14 18:00:00', 9.5", "'2026-03-14 23:59:59', 100.1",
                             "'2026-03-15 00:00:00', 1" })
        shop.t.exec(QStringLiteral("insert into S_Return (SaleID, ReturnDate, PriceAll) values "
                                   "(1, %1)")
                            .arg(QLatin1String(row)));
    const ReturnTotals r = Statistics(shop.db()).returns(kDay, kDay);
    QCOMPARE(r.returns, 2);
    // 9.5 + 100.1 = 109.6.
    QCOMPARE(r.amount.toGeneralText(), QStringLiteral("109.6"));
    QCOMPARE(r.net.toGeneralText(), QStringLiteral("19.4")); // 129 − 109.6
    QCOMPARE(Statistics(shop.db()).returns(kDay.addDays(1), kDay.addDays(1)).returns, 1);
    // Writing returns leaves the summary consistent with the base tables.
    QCOMPARE(daysummary::check(shop.db()), QList<QDate>());
}

void TestAdminCore::dailyFiguresCheckedAndRebuilt()
{
    SalesShop shop;
    // The summary spoiled around its triggers: the check names the days.
    shop.t.exec(QStringLiteral("update VxrDaySales set Amount = 0"));
    // Every day with sales is named, since each amount was zeroed.
    QCOMPARE(daysummary::check(shop.db()),
             QList<QDate>({ kDay.addDays(-1), kDay, kDay.addDays(1) }));
    daysummary::rebuild(shop.db());
    QCOMPARE(daysummary::check(shop.db()), QList<QDate>());
    // After the rebuild, the three days together give 10+129+5 = 144, points 1+8+5 = 14, sales
    // 1+3+1 = 5, pieces 1+6+5 = 12.
    QCOMPARE(figuresOf(Statistics(shop.db()).totals(kDay.addDays(-1), kDay.addDays(1))),
             codes("144 14 5 12"));
}

// Runs without a GUI application object, since these tests use no widgets.
QTEST_GUILESS_MAIN(TestAdminCore)
#include "tst_admin_core.moc"
