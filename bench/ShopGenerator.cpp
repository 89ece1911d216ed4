/*
 * Fills an empty shop database with generated rows; the bulk tables each come from one INSERT …
 * SELECT over a number series the engine itself produces, so no row passes through the program.
 * Small helpers build the fragments that differ between SQLite and the server (the series,
 * date-time arithmetic, casts to text), and run binds the name character lists into any statement
 * that uses them. The generated functions compute in C++ the same values the SQL gives row i, so
 * benchmarks can address existing members, products and barcodes without querying first.
 * generateShop writes the one-row lists first, then members, products, articles, styles, barcodes,
 * sales and sale lines, all in one transaction, then runs ANALYZE.
 */
#include "ShopGenerator.h"

#include "data/Database.h"
#include "data/Query.h"
#include "data/Transaction.h"

using namespace vxr;

namespace {

// Surnames and given-name characters the generated members are named from.
const QString kSurnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗");
const QString kGiven =
        QStringLiteral("伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚桂英华飞鹏玲晨雪梅琳");

// A number series 1 … count as a table with the column i.
QString series(const Database &db, qint64 count)
{
    // The recursive CTE counts i from 1 to count and is aliased g like the server form, so every
    // caller can write FROM over either string.
    if (db.dialect().isSqlite())
        return QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < %1) SELECT i FROM n) g")
                .arg(count);
    // bigint, so that the spreading products (i * 7919) do not overflow.
    return QStringLiteral("generate_series(1::bigint, %1) AS g(i)").arg(count);
}

// A date-time some seconds after a fixed start, in the engine's own terms.
QString secondsAfterStart(const Database &db, const QString &seconds)
{
    if (db.dialect().isSqlite())
        return QStringLiteral("datetime('2024-12-16 09:00:00', '+' || (%1) || ' seconds')")
                .arg(seconds);
    // Parenthesised, so the fragment can sit anywhere in a select list.
    return QStringLiteral("(TIMESTAMP '2024-12-16 09:00:00' + (%1) * INTERVAL '1 second')")
            .arg(seconds);
}

// Casts to text under the type name each engine takes, so numbers such as cards and mobiles are
// stored as strings.
QString text(const Database &db, const QString &number)
{
    return db.dialect().isSqlite() ? QStringLiteral("CAST(%1 AS TEXT)").arg(number)
                                   : QStringLiteral("CAST(%1 AS VARCHAR)").arg(number);
}

// The given name of member i: a surname and two characters.
QString nameExpression()
{
    // Same picks as generatedNameOf, 1-based for substr: for i = 821, 821 % 20 = 1 gives position
    // 2 of the surnames, (821 / 20) % 40 = 1 and (821 / 800) % 40 = 1 give position 2 of the given
    // characters twice.
    return QStringLiteral("substr(:surnames, CAST(i %% 20 AS INTEGER) + 1, 1) || "
                          "substr(:given, CAST((i / 20) %% 40 AS INTEGER) + 1, 1) || "
                          "substr(:given, CAST((i / 800) %% 40 AS INTEGER) + 1, 1)")
            .replace(QStringLiteral("%%"), QStringLiteral("%"));
}

// The lists are bound only when the text contains their placeholder, so plain statements run with
// no bindings.
void run(Database &db, const QString &sql)
{
    Query q(db, sql);
    if (sql.contains(QLatin1String(":surnames")))
        q.bind(QStringLiteral(":surnames"), kSurnames);
    if (sql.contains(QLatin1String(":given")))
        q.bind(QStringLiteral(":given"), kGiven);
    q.exec();
}

// The price of sale line k: 10 … 499, spread over the lines.
QString linePrice(const QString &k)
{
    // k % 490 lies in 0 … 489, so the price is 10 … 499; e.g. k = 1 gives 47, k = 14 gives 10 +
    // 518 % 490 = 38.
    return QStringLiteral("(10 + ((%1) * 37) % 490)").arg(k);
}

} // namespace

// The same number the member INSERT stores as User_Card, e.g. i = 1 gives 10000001.
QString generatedCard(qint64 i)
{
    return QString::number(10000000 + i);
}

QString generatedMobile(qint64 i)
{
    return QString::number(13800000000 + i);
}

QString generatedCode(qint64 i)
{
    return QString::number(6900000000 + i);
}

QString generatedBarcode(qint64 i)
{
    // Matches the Pro_Tiao barcode of series row i.
    return QString::number(6920000000 + i);
}

QString generatedNameOf(qint64 i)
{
    // mid is 0-based, so these are the same characters substr picks in nameExpression.
    return kSurnames.mid(int(i % 20), 1) + kGiven.mid(int((i / 20) % 40), 1)
            + kGiven.mid(int((i / 800) % 40), 1);
}

void generateShop(Database &db, const ShopSize &size)
{
    Transaction tx(db);
    run(db, QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES ('总店')"));
    run(db, QStringLiteral("INSERT INTO SL_Brand (BrandName) VALUES ('森林人')"));
    run(db, QStringLiteral("INSERT INTO SL_ProSort (ProSortName) VALUES ('上衣')"));
    run(db, QStringLiteral("INSERT INTO SL_Daogou (DaogouName) VALUES ('小王')"));
    run(db, QStringLiteral("INSERT INTO SL_Danwei (DanweiName) VALUES ('件')"));

    // Members: stored value and points enough for every benchmark's sales.
    run(db,
        QStringLiteral("INSERT INTO User_Info (User_Card, User_Name, User_Sex, User_Tel, "
                       "User_Mobi, User_Address, User_Num, User_MoneyAll, User_ChuZhi, "
                       "User_InputDate) SELECT %1, %2, '女', '0571-8888', %3, '杭州市', i %% 500, "
                       "i %% 10000, 100000000, %4 FROM %5")
                .replace(QStringLiteral("%%"), QStringLiteral("%"))
                .arg(text(db, QStringLiteral("10000000 + i")), nameExpression(),
                     text(db, QStringLiteral("13800000000 + i")),
                     secondsAfterStart(db, QStringLiteral("i % 63072000")),
                     series(db, size.members)));

    // Product i gets code 6900000000 + i, as generatedCode gives, and the price linePrice(i).
    run(db,
        QStringLiteral("INSERT INTO Pro2 (Pro2Card, Pro2Name, Pro2PinYing, Pro2JinJia, "
                       "Pro2ShouJia, Pro2PifaJia, Pro2Chandi, Pro2TejiaYes, Pro2Show, Pro2SortID, "
                       "Pro2BrandID, Pro2DanweiID) SELECT %1, '产品' || %2, 'cp' || %2, 50, "
                       "%3, 80, '广州', 0, 1, 1, 1, 1 FROM %4")
                .arg(text(db, QStringLiteral("6900000000 + i")), text(db, QStringLiteral("i")),
                     linePrice(QStringLiteral("i")), series(db, size.products())));

    // The stock system: articles, one style each, ten barcodes a style.
    run(db,
        QStringLiteral("INSERT INTO Pro_Huo (Pro_HuoCard, Pro_HuoName, Pro_ShouJia, "
                       "Pro_SordID, Pro_BrankID, Pro_AllSaleNum, Pro_AllCunNum, "
                       "Pro_AllSaleJinE, Pro_AllCunJinE) SELECT 'H' || %1, '货品' || %1, %2, 1, "
                       "1, 0, 1000000, 0, 100000000 FROM %3")
                .arg(text(db, QStringLiteral("i")), linePrice(QStringLiteral("i")),
                     series(db, size.articles())));
    // Style i points at article i, relying on the articles in the empty database having IDs 1 …
    // articles.
    run(db,
        QStringLiteral("INSERT INTO Pro_Kuan (Pro_HuoID, Pro_KuanCard, Pro_KuanXing) "
                       "SELECT i, 'K' || %1, '常规款' FROM %2")
                .arg(text(db, QStringLiteral("i")), series(db, size.articles())));
    // Barcodes 1–10 go to style 1, 11–20 to style 2, and so on; e.g. i = 25 gives (24 / 10) + 1 =
    // 3.
    run(db,
        QStringLiteral("INSERT INTO Pro_Tiao (Pro_KuanID, Pro_TiaoTiaoMa, Pro_TiaoColorID, "
                       "Pro_TiaoSizeID) SELECT (i - 1) / 10 + 1, %1, 0, 0 FROM %2")
                .arg(text(db, QStringLiteral("6920000000 + i")), series(db, size.barcodes())));

    // Sales over two years, oldest first, each with its lines; a sale's amount
    // is the sum of its lines.
    const int lines = size.linesPerSale();
    // Spreads the sales evenly over two years in seconds: a million sales are 63 s apart; more
    // sales than seconds would give 0, so the spacing is at least 1.
    const qint64 spacing = qMax<qint64>(1, 63072000 / size.sales());
    QString total;
    // With 3 lines, sale i's total is linePrice over k = 3(i − 1) + 1 … 3(i − 1) + 3, the same k
    // the detail rows get below, so PriceAll equals the sum of the sale's line prices.
    for (int j = 0; j < lines; ++j)
        total += (j ? QStringLiteral(" + ") : QString())
                + linePrice(QStringLiteral("(i - 1) * %1 + %2").arg(lines).arg(j + 1));
    // The member is 1 + (i × 7919) % members, scattering sales over members; e.g. 2000 members and
    // i = 1 give 1 + 7919 % 2000 = 1920.
    run(db,
        QStringLiteral("INSERT INTO S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, "
                       "SaleDate, NumAll) SELECT 1 + (i * 7919) %% %1, 1, 1, %2, %3, %4, %5 "
                       "FROM %6")
                .replace(QStringLiteral("%%"), QStringLiteral("%"))
                .arg(size.members)
                .arg(total)
                .arg(lines)
                .arg(secondsAfterStart(db, QStringLiteral("i * %1").arg(spacing)))
                .arg(lines)
                .arg(series(db, size.sales())));
    // Detail row i belongs to sale (i − 1) / lines + 1 (with 3 lines, i = 4 goes to sale 2) and
    // repeats that sale's member formula, so a line's UserID matches its sale's.
    run(db,
        QStringLiteral("INSERT INTO S_SaleDetail (SaleID, UserID, BrandID, ProSortID, DaogouID, "
                       "ProName, ProPrice, ProSalePrice, ProJifen, ProShuliang) SELECT "
                       "(i - 1) / %1 + 1, 1 + (((i - 1) / %1 + 1) * 7919) %% %2, 1, 1, 1, "
                       "'产品' || %3, %4, %4, 1, 1 FROM %5")
                .replace(QStringLiteral("%%"), QStringLiteral("%"))
                .arg(lines)
                .arg(size.members)
                .arg(text(db, QStringLiteral("i % 1000")))
                .arg(linePrice(QStringLiteral("i")))
                .arg(series(db, qint64(size.sales()) * lines)));
    tx.commit();
    // Run after the commit so the statistics cover the committed rows.
    execute(db, QStringLiteral("ANALYZE"));
}
