/*
 * Fills the database with a demo shop inside one transaction that commits only at the end: stores,
 * brands, categories, salespeople, units, colours and sizes, one salesperson login, twelve members
 * whose balances then open their ledgers, ten catalogue products, and four stock-system articles.
 * The short lists go through insertAll, which binds each row's values to :v0, :v1 and so on by
 * position; members, products and articles are bound statement by statement. The plain numbers
 * used later as category, brand, unit, colour and size IDs count from 1 in the order of the lists
 * written here, so they line up only when those tables start empty and number their rows from 1.
 */
#include "DemoShop.h"

#include "Database.h"
#include "MemberBalances.h"
#include "Query.h"
#include "Transaction.h"

#include <QDate>

namespace vxr {

namespace {

// Turns a brace list of mixed values into one row for insertAll.
QVariantList row(std::initializer_list<QVariant> values)
{
    return QVariantList(values);
}

// Prepares a fresh Query for each row and binds value i to :v{i}, so the SQL's placeholders must
// be named :v0, :v1 and so on in the row's order; an empty list of rows writes nothing.
void insertAll(const Database &db, const QString &sql, const QList<QVariantList> &rows)
{
    for (const QVariantList &values : rows) {
        Query q(db, sql);
        for (int i = 0; i < values.size(); ++i)
            q.bind(QStringLiteral(":v%1").arg(i), values[i]);
        q.exec();
    }
}

// The shop's sample texts are UTF-8 literals; fromUtf8 turns them into QString without depending
// on the source's locale.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Parses decimal text such as "520.5"; text that does not parse becomes a default Money rather
// than raising an error.
Money amount(const char *text)
{
    return Money::parse(QString::fromLatin1(text)).value_or(Money());
}

} // namespace

void addDemoShop(const Database &db, const QString &salespersonPasswordHash)
{
    // Member rows are bound as plain values, so their dates and amounts are put into the engine's
    // own form here rather than through bindMoney.
    const Dialect &d = db.dialect();
    Transaction tx(db);

    insertAll(db, QStringLiteral("INSERT INTO SL_Store (StoreName, StoreShow) VALUES (:v0, 1)"),
              { row({ s("总店") }), row({ s("东门分店") }) });
    insertAll(
            db,
            QStringLiteral(
                    "INSERT INTO SL_Brand (BrandName, BrandShow, BrandOrder) VALUES (:v0, 1, :v1)"),
            { row({ s("雅衣"), 3 }), row({ s("森林人"), 2 }), row({ s("简约风"), 1 }) });
    insertAll(db,
              QStringLiteral("INSERT INTO SL_ProSort (ProSortName, ProSortShow, ProSortOrder) "
                             "VALUES (:v0, 1, :v1)"),
              { row({ s("上衣"), 4 }), row({ s("裤子"), 3 }), row({ s("裙装"), 2 }),
                row({ s("外套"), 1 }) });
    insertAll(db, QStringLiteral("INSERT INTO SL_Daogou (DaogouName, DaogouShow) VALUES (:v0, 1)"),
              { row({ s("小王") }), row({ s("小李") }), row({ s("小张") }) });
    insertAll(db,
              QStringLiteral("INSERT INTO SL_Danwei (DanweiName, DanweiShow, DanweiOrder) VALUES "
                             "(:v0, 1, :v1)"),
              { row({ s("件"), 3 }), row({ s("条"), 2 }), row({ s("套"), 1 }) });
    insertAll(db, QStringLiteral("INSERT INTO SL_Color (ColorName) VALUES (:v0)"),
              { row({ s("黑色") }), row({ s("白色") }), row({ s("蓝色") }) });
    insertAll(db, QStringLiteral("INSERT INTO SL_Size (SizeName) VALUES (:v0)"),
              { row({ QStringLiteral("S") }), row({ QStringLiteral("M") }),
                row({ QStringLiteral("L") }), row({ QStringLiteral("XL") }) });

    // The only login; the hash is taken from the caller and stored as it is, with group 1.
    insertAll(
            db,
            QStringLiteral(
                    "INSERT INTO Admin (Admin_Name, Admin_Pwd, Admin_Group) VALUES (:v0, :v1, 1)"),
            { row({ QStringLiteral("sales"), salespersonPasswordHash }) });

    // Sixteen placeholders, filled from the sixteen values below in the same order.
    const QString memberSql = QStringLiteral("INSERT INTO User_Info (User_Card, User_Name, "
                                             "User_Sex, User_Brithday, User_Tel, User_Mobi, "
                                             "User_Address, User_Work, User_likeColor, "
                                             "User_Wenhua, User_Size, User_Yaowei, User_Other, "
                                             "User_Num, User_MoneyAll, User_ChuZhi) VALUES (:v0, "
                                             ":v1, :v2, :v3, :v4, :v5, :v6, :v7, :v8, "
                                             ":v9, :v10, :v11, :v12, :v13, :v14, :v15)");
    // Birthdays are numbers for QDate; points, amount spent and stored value are decimal texts
    // read by amount().
    struct Member
    {
        const char *card, *name, *sex;
        int year, month, day;
        const char *mobile, *work, *color, *size, *waist;
        const char *points, *spent, *stored;
    };
    const Member members[] = {
        { "8001", "张丽", "女", 1985, 3, 12, "13800000001", "教师", "红色", "M", "2尺1", "120",
          "1580", "300" },
        { "8002", "王强", "男", 1979, 7, 2, "13800000002", "工程师", "蓝色", "XL", "2尺8", "45",
          "450", "0" },
        { "8003", "李娜", "女", 1992, 11, 23, "13800000003", "会计", "白色", "S", "1尺9", "0", "0",
          "100" },
        { "8004", "赵敏", "女", 1988, 5, 30, "13800000004", "医生", "紫色", "M", "2尺", "310",
          "3100", "520.5" },
        { "8005", "陈刚", "男", 1975, 1, 8, "13800000005", "司机", "黑色", "L", "2尺7", "12", "120",
          "0" },
        { "8006", "刘洋", "男", 1995, 9, 15, "13800000006", "学生", "灰色", "L", "2尺5", "0", "0",
          "0" },
        { "8007", "周婷", "女", 1990, 4, 4, "13800000007", "设计师", "粉色", "S", "1尺8", "88",
          "880", "50" },
        { "8008", "吴军", "男", 1968, 12, 1, "13800000008", "经理", "藏青", "XL", "3尺", "1024",
          "10240", "2000" },
        { "8009", "郑芳", "女", 1982, 6, 18, "13800000009", "护士", "绿色", "M", "2尺1", "5", "50",
          "0" },
        { "8010", "孙杰", "男", 1999, 2, 27, "13800000010", "程序员", "黑色", "M", "2尺4", "0", "0",
          "10" },
        { "8011", "钱红", "女", 1970, 8, 8, "13800000011", "个体", "红色", "L", "2尺3", "260",
          "2600", "0" },
        { "8012", "冯涛", "男", 1987, 10, 10, "13800000012", "销售", "白色", "L", "2尺6", "33",
          "330", "150" },
    };
    for (const Member &m : members) {
        Query q(db, memberSql);
        // Telephone, the value at position 9 and the free note are left as empty strings. The
        // address reuses the birthday's day of the month as a house number, so member 8001, born
        // on the 12th, gets 本市中山路12号.
        const QVariantList values = { s(m.card),
                                      s(m.name),
                                      s(m.sex),
                                      d.date(QDate(m.year, m.month, m.day)),
                                      QString(),
                                      s(m.mobile),
                                      QString(s("本市中山路") + QString::number(m.day) + s("号")),
                                      s(m.work),
                                      s(m.color),
                                      QString(),
                                      s(m.size),
                                      s(m.waist),
                                      QString(),
                                      d.money(amount(m.points)),
                                      d.money(amount(m.spent)),
                                      d.money(amount(m.stored)) };
        // Binding by position keeps this list and memberSql's placeholders in step; adding a
        // column means adding it to both at the same place.
        for (int i = 0; i < values.size(); ++i)
            q.bind(QStringLiteral(":v%1").arg(i), values[i]);
        q.exec();
    }
    // The sample members' balances are where their ledgers start.
    MemberBalances::openLedger(db, QStringLiteral("示例会员的余额"));

    // Catalogue products for code scanning: code, name, pinyin, purchase, retail,
    // wholesale price, category, brand, unit.
    struct Product
    {
        // Prices are decimal texts read by amount(); sort, brand and unit are row IDs of the lists
        // written above.
        const char *code, *name, *pinyin, *cost, *price, *wholesale;
        int sort, brand, unit;
    };
    const Product products[] = {
        { "6901001", "纯棉T恤", "CMTX", "35", "99", "60", 1, 1, 1 },
        { "6901002", "修身衬衫", "XSCS", "60", "158", "110", 1, 2, 1 },
        { "6901003", "牛仔裤", "NZK", "80", "199", "140", 2, 1, 2 },
        { "6901004", "休闲长裤", "XXCK", "55", "139", "95", 2, 3, 2 },
        { "6901005", "碎花连衣裙", "SHLYQ", "90", "239", "170", 3, 2, 1 },
        { "6901006", "百褶半身裙", "BZBSQ", "45", "119", "80", 3, 3, 2 },
        { "6901007", "羊毛大衣", "YMDY", "300", "799", "560", 4, 1, 1 },
        { "6901008", "羽绒服", "YRF", "260", "659", "460", 4, 2, 1 },
        { "6901009", "运动套装", "YDTZ", "120", "299", "210", 1, 3, 3 },
        { "6901010", "针织开衫", "ZZKS", "48", "19.9", "30", 1, 3, 1 },
    };
    for (const Product &p : products) {
        // Every product gets the same origin, an empty note, no special price and is shown.
        Query q(db,
                QStringLiteral("INSERT INTO Pro2 (Pro2Card, Pro2Name, Pro2PinYing, Pro2JinJia, "
                               "Pro2ShouJia, Pro2PifaJia, Pro2Chandi, Pro2Other, Pro2TejiaYes, "
                               "Pro2Show, Pro2SortID, Pro2BrandID, Pro2DanweiID) VALUES (:code, "
                               ":name, :pinyin, :cost, :price, :wholesale, :origin, '', 0, 1, "
                               ":sort, :brand, :unit)"));
        q.bind(QStringLiteral(":code"), s(p.code))
                .bind(QStringLiteral(":name"), s(p.name))
                .bind(QStringLiteral(":pinyin"), s(p.pinyin))
                .bindMoney(QStringLiteral(":cost"), amount(p.cost))
                .bindMoney(QStringLiteral(":price"), amount(p.price))
                .bindMoney(QStringLiteral(":wholesale"), amount(p.wholesale))
                .bind(QStringLiteral(":origin"), s("广州"))
                .bind(QStringLiteral(":sort"), p.sort)
                .bind(QStringLiteral(":brand"), p.brand)
                .bind(QStringLiteral(":unit"), p.unit)
                .exec();
    }

    // Stock-system articles, each with one style and a barcode per colour and size.
    struct Article
    {
        const char *number, *name, *price;
        int sort, brand;
        int stock;
    };
    const Article articles[] = {
        { "A1001", "条纹T恤", "89", 1, 1, 60 },
        { "A1002", "直筒牛仔裤", "219", 2, 2, 40 },
        { "A1003", "雪纺长裙", "259", 3, 3, 25 },
        { "A1004", "呢子短外套", "499", 4, 1, 15 },
    };
    int articleIndex = 0;
    for (const Article &a : articles) {
        ++articleIndex;
        const Money price = amount(a.price);
        // RETURNING hands back the new article's key, which the style row below needs. Stock is
        // bound as money from a whole count, and its value is price times count, e.g. A1001: 89 ×
        // 60 = 5340; the sales totals start at zero.
        Query huo(
                db,
                QStringLiteral("INSERT INTO Pro_Huo (Pro_HuoCard, Pro_HuoName, Pro_ShouJia, "
                               "Pro_SordID, Pro_BrankID, Pro_Other, Pro_AllSaleNum, Pro_AllCunNum, "
                               "Pro_AllSaleJinE, Pro_AllCunJinE) VALUES (:card, :name, :price, "
                               ":sort, :brand, '', 0, :stock, 0, :value) RETURNING Pro_HuoID"));
        huo.bind(QStringLiteral(":card"), s(a.number))
                .bind(QStringLiteral(":name"), s(a.name))
                .bindMoney(QStringLiteral(":price"), price)
                .bind(QStringLiteral(":sort"), a.sort)
                .bind(QStringLiteral(":brand"), a.brand)
                .bindMoney(QStringLiteral(":stock"), Money::fromWhole(a.stock))
                .bindMoney(QStringLiteral(":value"), price.times(a.stock))
                .exec();
        // The query must be moved onto the returned row before the key can be read.
        huo.next();
        const qint64 huoId = huo.integer(QStringLiteral("Pro_HuoID"));

        Query kuan(db,
                   QStringLiteral("INSERT INTO Pro_Kuan (Pro_HuoID, Pro_KuanCard, Pro_KuanXing) "
                                  "VALUES (:huo, :card, :style) RETURNING Pro_KuanID"));
        kuan.bind(QStringLiteral(":huo"), huoId)
                .bind(QStringLiteral(":card"), QString(s(a.number) + QStringLiteral("-01")))
                .bind(QStringLiteral(":style"), s("常规款"))
                .exec();
        kuan.next();
        const qint64 kuanId = kuan.integer(QStringLiteral("Pro_KuanID"));

        // Colours 1 and 2 by sizes 2 and 3 give four barcodes per article. Each code is 69200
        // followed by the article's place in the list, the colour and the size, e.g. the third
        // article in colour 2, size 3 gets 69200323; codes stay distinct only while the article
        // count stays below ten.
        for (int color = 1; color <= 2; ++color) {
            for (int size = 2; size <= 3; ++size) {
                Query tiao(db,
                           QStringLiteral("INSERT INTO Pro_Tiao (Pro_KuanID, Pro_TiaoTiaoMa, "
                                          "Pro_TiaoColorID, Pro_TiaoSizeID) VALUES (:kuan, :code, "
                                          ":color, :size)"));
                tiao.bind(QStringLiteral(":kuan"), kuanId)
                        .bind(QStringLiteral(":code"),
                              QStringLiteral("69200%1%2%3").arg(articleIndex).arg(color).arg(size))
                        .bind(QStringLiteral(":color"), color)
                        .bind(QStringLiteral(":size"), size)
                        .exec();
            }
        }
    }

    // Nothing written above is committed before this point, so the demo data goes in whole.
    tx.commit();
}

} // namespace vxr
