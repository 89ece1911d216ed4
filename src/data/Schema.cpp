#include "Schema.h"

#include "Database.h"
#include "DaySummary.h"
#include "DayTenders.h"
#include "DbError.h"
#include "MemberBalances.h"
#include "MobileNumbers.h"
#include "Query.h"
#include "RowCounts.h"
#include "TenderKinds.h"
#include "Transaction.h"

#include <utility>

namespace vxr::schema {

namespace {

// Column types are written as tokens the dialect fills in: {KEY} auto-number key,
// {NUM} number or money, {DT} date-time, {NOW} the local "now" default.
const char *const kTables[] = {
    R"(CREATE TABLE User_Info (
        User_ID {KEY},
        User_Card VARCHAR(18) NOT NULL,
        User_Name VARCHAR(20),
        User_Sex VARCHAR(2),
        User_Brithday DATE,
        User_Tel VARCHAR(30),
        User_Mobi VARCHAR(30),
        User_Address VARCHAR(100),
        User_Work VARCHAR(20),
        User_likeColor VARCHAR(20),
        User_Wenhua VARCHAR(20),
        User_Size VARCHAR(20),
        User_Yaowei VARCHAR(20),
        User_Other VARCHAR(150),
        User_Num {NUM} DEFAULT 0,
        User_MoneyAll {NUM} DEFAULT 0,
        User_ChuZhi {NUM} DEFAULT 0,
        User_InputDate {DT} DEFAULT {NOW}))",
    R"(CREATE TABLE User_Sex (SexID {KEY}, SexName VARCHAR(2)))",
    R"(CREATE TABLE Date_Year (YearID {KEY}, YearName VARCHAR(4)))",
    R"(CREATE TABLE Date_Month (MonthID {KEY}, MonthName VARCHAR(2)))",
    R"(CREATE TABLE Date_Day (DayID {KEY}, DayName VARCHAR(2)))",
    R"(CREATE TABLE User_Cash (
        CashID {KEY},
        UserID INTEGER,
        UserCard VARCHAR(18),
        UserName VARCHAR(20),
        CashProName VARCHAR(100),
        CashProPrice {NUM} DEFAULT 0,
        CashNum {NUM} DEFAULT 0,
        CashNumOld {NUM} DEFAULT 0,
        CashNumNew {NUM} DEFAULT 0,
        CashAddMoney {NUM} DEFAULT 0,
        CashOther VARCHAR(150),
        CashAdmin VARCHAR(50),
        CashDate {DT} DEFAULT {NOW}))",
    R"(CREATE TABLE Admin (
        Admin_ID {KEY},
        Admin_Name VARCHAR(20) NOT NULL,
        Admin_Pwd VARCHAR(255) NOT NULL,
        Admin_Group INTEGER DEFAULT 1))",
    R"(CREATE TABLE SL_Store (StoreID {KEY}, StoreName VARCHAR(50), StoreShow INTEGER DEFAULT 1))",
    R"(CREATE TABLE SL_Brand (BrandID {KEY}, BrandName VARCHAR(50), BrandShow INTEGER DEFAULT 1,
        BrandOrder INTEGER DEFAULT 0))",
    R"(CREATE TABLE SL_ProSort (ProSortID {KEY}, ProSortName VARCHAR(50),
        ProSortShow INTEGER DEFAULT 1, ProSortOrder INTEGER DEFAULT 0))",
    R"(CREATE TABLE SL_Daogou (DaogouID {KEY}, DaogouName VARCHAR(50), DaogouShow INTEGER DEFAULT 1))",
    R"(CREATE TABLE SL_Danwei (DanweiID {KEY}, DanweiName VARCHAR(50), DanweiShow INTEGER DEFAULT 1,
        DanweiOrder INTEGER DEFAULT 0))",
    R"(CREATE TABLE SL_Zhekou (ZhekouID {KEY}, ZhekouValue VARCHAR(10),
        ZhekouSelected VARCHAR(1) DEFAULT '0', zhekouOrder INTEGER DEFAULT 0))",
    R"(CREATE TABLE SL_Color (ColorID {KEY}, ColorName VARCHAR(50)))",
    R"(CREATE TABLE SL_Size (SizeID {KEY}, SizeName VARCHAR(50)))",
    R"(CREATE TABLE DataSeting (
        SetingID {KEY},
        CashSeting INTEGER DEFAULT 0,
        JifenSeting INTEGER DEFAULT 1,
        JifenModiYesOrNo INTEGER DEFAULT 0,
        JinEModiYesOrNo INTEGER DEFAULT 0,
        PrintYesOrNo INTEGER DEFAULT 0,
        PrintBig INTEGER DEFAULT 1,
        Biaoti VARCHAR(30),
        piaowei1 VARCHAR(60),
        piaowei2 VARCHAR(60),
        piaowei3 VARCHAR(60),
        piaowei4 VARCHAR(60),
        piaowei5 VARCHAR(60),
        SaoMaYes VARCHAR(10) DEFAULT '1'))",
    R"(CREATE TABLE TblPrintSet (PrintSetID {KEY}, FAutoPrint INTEGER DEFAULT 0))",
    R"(CREATE TABLE Pro2 (
        Pro2ID {KEY},
        Pro2Card VARCHAR(20) NOT NULL,
        Pro2Name VARCHAR(100),
        Pro2PinYing VARCHAR(50),
        Pro2JinJia {NUM} DEFAULT 0,
        Pro2ShouJia {NUM} DEFAULT 0,
        Pro2PifaJia {NUM} DEFAULT 0,
        Pro2Chandi VARCHAR(50),
        Pro2Other VARCHAR(150),
        Pro2TejiaYes INTEGER DEFAULT 0,
        Pro2Show INTEGER DEFAULT 1,
        Pro2SortID INTEGER DEFAULT 0,
        Pro2BrandID INTEGER DEFAULT 0,
        Pro2DanweiID INTEGER DEFAULT 0))",
    R"(CREATE TABLE S_Order (
        OrderID {KEY},
        UserID INTEGER DEFAULT 0,
        StoreID INTEGER DEFAULT 0,
        BrandID INTEGER DEFAULT 0,
        ProSortID INTEGER DEFAULT 0,
        DaoGouID INTEGER DEFAULT 0,
        AdminID INTEGER DEFAULT 0,
        ProName VARCHAR(100),
        ProPrice {NUM} DEFAULT 0,
        ProSalePrice {NUM} DEFAULT 0,
        ProJiFen {NUM} DEFAULT 0,
        ProShuLiang {NUM} DEFAULT 0,
        ProSalePrice2 {NUM} DEFAULT 0,
        ProJifen2 {NUM} DEFAULT 0,
        OrderOther VARCHAR(150),
        FTiaoID INTEGER DEFAULT 0,
        FBillNo VARCHAR(50),
        FBillDate DATE))",
    R"(CREATE TABLE S_Sale (
        SaleID {KEY},
        UserID INTEGER DEFAULT 0,
        AdminID INTEGER DEFAULT 0,
        StoreID INTEGER DEFAULT 0,
        PriceAll {NUM} DEFAULT 0,
        JiFenAll {NUM} DEFAULT 0,
        SaleDate {DT} DEFAULT {NOW},
        NumAll INTEGER DEFAULT 0,
        FBillNo VARCHAR(60)))",
    R"(CREATE TABLE S_SaleDetail (
        SaleDetailID {KEY},
        SaleID INTEGER NOT NULL,
        UserID INTEGER DEFAULT 0,
        BrandID INTEGER DEFAULT 0,
        ProSortID INTEGER DEFAULT 0,
        DaogouID INTEGER DEFAULT 0,
        ProName VARCHAR(100),
        ProPrice {NUM} DEFAULT 0,
        ProSalePrice {NUM} DEFAULT 0,
        ProJifen INTEGER DEFAULT 0,
        ProShuliang INTEGER DEFAULT 0,
        OrderOther VARCHAR(150),
        FTiaoID INTEGER DEFAULT 0))",
    R"(CREATE TABLE Pro_Huo (
        Pro_HuoID {KEY},
        Pro_HuoCard VARCHAR(50),
        Pro_HuoName VARCHAR(100),
        Pro_ShouJia {NUM} DEFAULT 0,
        Pro_SordID INTEGER DEFAULT 0,
        Pro_BrankID INTEGER DEFAULT 0,
        Pro_Other VARCHAR(150),
        Pro_AllSaleNum {NUM} DEFAULT 0,
        Pro_AllCunNum {NUM} DEFAULT 0,
        Pro_AllSaleJinE {NUM} DEFAULT 0,
        Pro_AllCunJinE {NUM} DEFAULT 0))",
    R"(CREATE TABLE Pro_Kuan (Pro_KuanID {KEY}, Pro_HuoID INTEGER, Pro_KuanCard VARCHAR(50),
        Pro_KuanXing VARCHAR(50)))",
    R"(CREATE TABLE Pro_Tiao (Pro_TiaoID {KEY}, Pro_KuanID INTEGER, Pro_TiaoTiaoMa VARCHAR(50),
        Pro_TiaoColorID INTEGER DEFAULT 0, Pro_TiaoSizeID INTEGER DEFAULT 0))",
    R"(CREATE TABLE VxrSchema (Version INTEGER NOT NULL))",
};

// A missing list row leaves its name empty: every join to a list is an outer join.
const char *const kViews[] = {
    R"(CREATE VIEW S_Order_All AS
       SELECT o.OrderID, o.UserID, o.StoreID, o.BrandID, o.ProSortID, o.DaoGouID, o.AdminID,
              COALESCE(ps.ProSortName, '') AS ProSortName, o.ProName, o.ProPrice, o.ProSalePrice,
              o.ProJiFen AS ProJifen, o.ProShuLiang AS ProShuliang, o.ProSalePrice2, o.ProJifen2,
              COALESCE(b.BrandName, '') AS BrandName, COALESCE(d.DaogouName, '') AS DaogouName,
              COALESCE(s.StoreName, '') AS StoreName, o.OrderOther, o.FTiaoID, o.FBillNo,
              o.FBillDate
       FROM S_Order o
       LEFT JOIN SL_ProSort ps ON ps.ProSortID = o.ProSortID
       LEFT JOIN SL_Brand b ON b.BrandID = o.BrandID
       LEFT JOIN SL_Daogou d ON d.DaogouID = o.DaoGouID
       LEFT JOIN SL_Store s ON s.StoreID = o.StoreID)",
    R"(CREATE VIEW S_Sale_All AS
       SELECT sa.SaleID, sa.UserID, COALESCE(u.User_Name, '') AS User_Name,
              COALESCE(u.User_Card, '') AS User_Card, sa.JiFenAll AS JifenAll, sa.PriceAll,
              sa.SaleDate, sa.StoreID, COALESCE(st.StoreName, '') AS StoreName, sa.AdminID,
              COALESCE(a.Admin_Name, '') AS Admin_name, sa.NumAll, sa.FBillNo
       FROM S_Sale sa
       LEFT JOIN User_Info u ON u.User_ID = sa.UserID
       LEFT JOIN SL_Store st ON st.StoreID = sa.StoreID
       LEFT JOIN Admin a ON a.Admin_ID = sa.AdminID)",
    R"(CREATE VIEW S_SaleDetail_All AS
       SELECT d.SaleDetailID, d.SaleID, d.UserID, COALESCE(u.User_Card, '') AS User_Card,
              COALESCE(u.User_Name, '') AS User_Name, sa.SaleDate, sa.StoreID, d.ProName,
              d.ProPrice, d.ProSalePrice, d.ProJifen, d.ProShuliang,
              COALESCE(ps.ProSortName, '') AS ProSortName, COALESCE(b.BrandName, '') AS BrandName,
              COALESCE(dg.DaogouName, '') AS DaogouName, d.OrderOther, d.BrandID, d.ProSortID,
              d.DaogouID, d.FTiaoID
       FROM S_SaleDetail d
       LEFT JOIN S_Sale sa ON sa.SaleID = d.SaleID
       LEFT JOIN User_Info u ON u.User_ID = d.UserID
       LEFT JOIN SL_ProSort ps ON ps.ProSortID = d.ProSortID
       LEFT JOIN SL_Brand b ON b.BrandID = d.BrandID
       LEFT JOIN SL_Daogou dg ON dg.DaogouID = d.DaogouID)",
    R"(CREATE VIEW Pro2_View_All AS
       SELECT p.Pro2ID, p.Pro2Card, p.Pro2Name, p.Pro2PinYing, p.Pro2JinJia, p.Pro2ShouJia,
              p.Pro2PifaJia, p.Pro2Chandi, p.Pro2Other, p.Pro2TejiaYes, p.Pro2Show,
              p.Pro2SortID, p.Pro2BrandID, p.Pro2DanweiID,
              COALESCE(ps.ProSortName, '') AS ProSortName, COALESCE(b.BrandName, '') AS BrandName,
              COALESCE(dw.DanweiName, '') AS DanweiName
       FROM Pro2 p
       LEFT JOIN SL_ProSort ps ON ps.ProSortID = p.Pro2SortID
       LEFT JOIN SL_Brand b ON b.BrandID = p.Pro2BrandID
       LEFT JOIN SL_Danwei dw ON dw.DanweiID = p.Pro2DanweiID)",
};

// Version 1: the indexes on what the windows look up.
const char *const kIndexesV1[] = {
    "CREATE UNIQUE INDEX IF NOT EXISTS ix_user_info_card ON User_Info (User_Card)",
    "CREATE UNIQUE INDEX IF NOT EXISTS ix_pro2_card ON Pro2 (Pro2Card)",
    "CREATE INDEX IF NOT EXISTS ix_user_info_name ON User_Info (User_Name)",
    "CREATE INDEX IF NOT EXISTS ix_s_order_user ON S_Order (UserID)",
    "CREATE INDEX IF NOT EXISTS ix_s_order_billno ON S_Order (FBillNo)",
    "CREATE INDEX IF NOT EXISTS ix_s_sale_date ON S_Sale (SaleDate)",
    "CREATE INDEX IF NOT EXISTS ix_s_sale_user ON S_Sale (UserID)",
    "CREATE INDEX IF NOT EXISTS ix_s_saledetail_sale ON S_SaleDetail (SaleID)",
    "CREATE INDEX IF NOT EXISTS ix_pro_tiao_code ON Pro_Tiao (Pro_TiaoTiaoMa)",
};

// Version 2: a member's sale lines without scanning every line, and the member
// list by total spending without sorting the whole register.
const char *const kIndexesV2[] = {
    "CREATE INDEX IF NOT EXISTS ix_s_saledetail_user ON S_SaleDetail (UserID)",
    "CREATE INDEX IF NOT EXISTS ix_user_info_spending ON User_Info (User_MoneyAll, User_ID)",
};

// Version 3: retail bill numbers. Each number is reserved here the moment a till
// hands it out, so two tills never give out the same one; and paid retail sales
// are found by their bill number.
const char *const kVersion3[] = {
    ("CREATE TABLE IF NOT EXISTS VxrRetailBill (BillNo VARCHAR(50) NOT NULL PRIMARY KEY, "
     "Serial BIGINT NOT NULL)"),
    "CREATE INDEX IF NOT EXISTS ix_vxr_retail_bill_serial ON VxrRetailBill (Serial)",
    "CREATE INDEX IF NOT EXISTS ix_s_sale_billno ON S_Sale (FBillNo)",
};

// Version 4: the ledger of every change of a member's stored value and points.
// Rows are only ever added (createLedger makes it append-only).
const char *const kVersion4[] = {
    R"(CREATE TABLE IF NOT EXISTS User_Ledger (
        LedgerID {KEY},
        UserID INTEGER NOT NULL,
        UserCard VARCHAR(18),
        Kind VARCHAR(10) NOT NULL,
        ChuZhiChange {NUM} DEFAULT 0,
        ChuZhiAfter {NUM} DEFAULT 0,
        JifenChange {NUM} DEFAULT 0,
        JifenAfter {NUM} DEFAULT 0,
        JifenShort {NUM} DEFAULT 0,
        SaleID INTEGER DEFAULT 0,
        CashID INTEGER DEFAULT 0,
        ReturnID INTEGER DEFAULT 0,
        AdminID INTEGER DEFAULT 0,
        AdminName VARCHAR(20),
        StoreID INTEGER DEFAULT 0,
        LedgerDate {DT} DEFAULT {NOW},
        Memo VARCHAR(150)))",
    "CREATE INDEX IF NOT EXISTS ix_user_ledger_user ON User_Ledger (UserID, LedgerID)",
    "CREATE INDEX IF NOT EXISTS ix_user_ledger_date ON User_Ledger (LedgerDate)",
    "CREATE INDEX IF NOT EXISTS ix_user_ledger_sale ON User_Ledger (SaleID)",
};

// Version 5: returns of sales, a sale taken back in one or several parts. The
// sale's own rows stay as they were sold; what came back is here, for good
// (createReturns makes both tables append-only).
// Version 7: the program's own settings, kept apart from DataSeting, which
// another program shares. A missing row means the program's default.
const char *const kVersion7[] = {
    R"(CREATE TABLE IF NOT EXISTS VxrSetting (
        Name VARCHAR(50) NOT NULL PRIMARY KEY,
        Value VARCHAR(200) NOT NULL))",
};

const char *const kVersion5[] = {
    R"(CREATE TABLE IF NOT EXISTS S_Return (
        ReturnID {KEY},
        SaleID INTEGER NOT NULL,
        UserID INTEGER DEFAULT 0,
        AdminID INTEGER DEFAULT 0,
        AdminName VARCHAR(20),
        StoreID INTEGER DEFAULT 0,
        ReturnDate {DT} DEFAULT {NOW},
        PriceAll {NUM} DEFAULT 0,
        CardRefund {NUM} DEFAULT 0,
        CashRefund {NUM} DEFAULT 0,
        JifenAll {NUM} DEFAULT 0,
        NumAll INTEGER DEFAULT 0,
        Reason VARCHAR(100)))",
    R"(CREATE TABLE IF NOT EXISTS S_ReturnDetail (
        ReturnDetailID {KEY},
        ReturnID INTEGER NOT NULL,
        SaleID INTEGER NOT NULL,
        SaleDetailID INTEGER NOT NULL,
        ProName VARCHAR(100),
        ProSalePrice {NUM} DEFAULT 0,
        ProJifen INTEGER DEFAULT 0,
        ProShuliang INTEGER DEFAULT 0,
        FTiaoID INTEGER DEFAULT 0))",
    "CREATE INDEX IF NOT EXISTS ix_s_return_sale ON S_Return (SaleID)",
    "CREATE INDEX IF NOT EXISTS ix_s_return_date ON S_Return (ReturnDate)",
    "CREATE INDEX IF NOT EXISTS ix_s_returndetail_return ON S_ReturnDetail (ReturnID)",
    "CREATE INDEX IF NOT EXISTS ix_s_returndetail_line ON S_ReturnDetail (SaleDetailID)",
};

// Version 6: member names searched by a fragment without reading the whole
// register. SQLite keeps a trigram index of the names beside User_Info (an index
// over the table's own rows, kept by triggers, so every program writing members
// keeps it right); PostgreSQL's pg_trgm index serves ILIKE directly.
const char *const kNameIndexSqlite[] = {
    "CREATE VIRTUAL TABLE IF NOT EXISTS VxrMemberName USING fts5(User_Name, "
    "content='User_Info', content_rowid='User_ID', tokenize='trigram')",
    "CREATE TRIGGER IF NOT EXISTS VxrMemberName_ai AFTER INSERT ON User_Info BEGIN "
    "INSERT INTO VxrMemberName(rowid, User_Name) VALUES (new.User_ID, new.User_Name); END",
    "CREATE TRIGGER IF NOT EXISTS VxrMemberName_ad AFTER DELETE ON User_Info BEGIN "
    "INSERT INTO VxrMemberName(VxrMemberName, rowid, User_Name) "
    "VALUES ('delete', old.User_ID, old.User_Name); END",
    "CREATE TRIGGER IF NOT EXISTS VxrMemberName_au AFTER UPDATE OF User_ID, User_Name "
    "ON User_Info BEGIN "
    "INSERT INTO VxrMemberName(VxrMemberName, rowid, User_Name) "
    "VALUES ('delete', old.User_ID, old.User_Name); "
    "INSERT INTO VxrMemberName(rowid, User_Name) VALUES (new.User_ID, new.User_Name); END",
    "INSERT INTO VxrMemberName(VxrMemberName) VALUES ('rebuild')",
};

// Version 8: how each amount was taken. The shop's tenders beside cash and the
// card (PayTypeKind, see TenderKinds.h), kept like the other lists: rows are
// hidden, never deleted. And one row per tender of every sale, top-up and
// return (Kind), written with the posting: money taken is positive, money
// paid back negative. Rows are only ever added (createTenders).
const char *const kVersion8[] = {
    R"(CREATE TABLE IF NOT EXISTS SL_PayType (
        PayTypeID {KEY},
        PayTypeName VARCHAR(20),
        PayTypeKind INTEGER DEFAULT 3,
        PayTypeShow INTEGER DEFAULT 1,
        PayTypeOrder INTEGER DEFAULT 0))",
    R"(CREATE TABLE IF NOT EXISTS S_PayDetail (
        PayDetailID {KEY},
        Kind VARCHAR(10) NOT NULL,
        SaleID INTEGER DEFAULT 0,
        ReturnID INTEGER DEFAULT 0,
        LedgerID INTEGER DEFAULT 0,
        PayTypeID INTEGER NOT NULL,
        Amount {NUM} NOT NULL,
        PayRef VARCHAR(50),
        AdminID INTEGER DEFAULT 0,
        StoreID INTEGER DEFAULT 0,
        PayDate {DT} DEFAULT {NOW}))",
    "CREATE INDEX IF NOT EXISTS ix_s_paydetail_sale ON S_PayDetail (SaleID)",
    "CREATE INDEX IF NOT EXISTS ix_s_paydetail_return ON S_PayDetail (ReturnID)",
    "CREATE INDEX IF NOT EXISTS ix_s_paydetail_ledger ON S_PayDetail (LedgerID)",
    "CREATE INDEX IF NOT EXISTS ix_s_paydetail_date ON S_PayDetail (PayDate)",
};

// Version 9: a member found by the mobile number typed where a card is asked
// for, as fast as by the card. Not unique: registers from before mobiles were
// kept unique may hold one number for several members, and they stay readable.
const char *const kVersion9[] = {
    "CREATE INDEX IF NOT EXISTS ix_user_info_mobile ON User_Info (User_Mobi)",
};

// Version 10: the mark each posting leaves with its work, so that a till that
// lost the answer to its commit asks before it posts again (PostingMark).
const char *const kVersion10[] = {
    "CREATE TABLE IF NOT EXISTS VxrPosting (PostingKey VARCHAR(40) NOT NULL PRIMARY KEY, "
    "Made BIGINT DEFAULT 0, PostedAt {DT} DEFAULT {NOW})",
    "CREATE INDEX IF NOT EXISTS ix_vxr_posting_date ON VxrPosting (PostedAt)",
};

// Version 11: who changed what (AuditTrail): one row per change, kept for good
// (createAudit makes it append-only); and the wrong passwords in a row per
// operator name with the lock they led to (SignInLock).
const char *const kVersion11[] = {
    R"(CREATE TABLE IF NOT EXISTS VxrAudit (
        AuditID {KEY},
        AuditDate {DT} DEFAULT {NOW},
        AdminID INTEGER DEFAULT 0,
        AdminName VARCHAR(20),
        Till VARCHAR(64),
        Kind VARCHAR(20) NOT NULL,
        Target VARCHAR(100),
        Changes VARCHAR(2000)))",
    "CREATE INDEX IF NOT EXISTS ix_vxr_audit_date ON VxrAudit (AuditDate, AuditID)",
    R"(CREATE TABLE IF NOT EXISTS VxrSignIn (
        AdminName VARCHAR(20) NOT NULL PRIMARY KEY,
        Failures INTEGER DEFAULT 0,
        LockedUntil {DT}))",
};

// Version 13: the day whose backup a till has made, so that of the tills sharing
// a server database only one makes it (DailyBackup); MadeAt stays empty while it
// is being made.
const char *const kVersion13[] = {
    "CREATE TABLE IF NOT EXISTS VxrBackupDay (BackupDay DATE NOT NULL PRIMARY KEY, "
    "MadeAt {DT})",
};

// Version 18: the stock behind the stock-system tables, in tables of the
// program's own beside them. The order and visibility of colours and sizes (a
// list row missing here is shown, in the order of its key); the pieces on hand
// per barcode; every movement of a barcode's stock, for good; the goods
// receipts and their lines, for good too: a wrong receipt is reversed by another
// that names it (ReversesID, once at most).
const char *const kVersion18[] = {
    R"(CREATE TABLE IF NOT EXISTS VxrColor (
        ColorID INTEGER NOT NULL PRIMARY KEY,
        ColorOrder INTEGER DEFAULT 0,
        ColorShow INTEGER DEFAULT 1))",
    R"(CREATE TABLE IF NOT EXISTS VxrSize (
        SizeID INTEGER NOT NULL PRIMARY KEY,
        SizeOrder INTEGER DEFAULT 0,
        SizeShow INTEGER DEFAULT 1))",
    R"(CREATE TABLE IF NOT EXISTS VxrStock (
        Pro_TiaoID INTEGER NOT NULL PRIMARY KEY,
        OnHand BIGINT NOT NULL DEFAULT 0))",
    R"(CREATE TABLE IF NOT EXISTS VxrStockMove (
        MoveID {KEY},
        Kind VARCHAR(10) NOT NULL,
        Pro_TiaoID INTEGER NOT NULL,
        Quantity BIGINT NOT NULL,
        PostingID INTEGER DEFAULT 0,
        AdminID INTEGER DEFAULT 0,
        AdminName VARCHAR(20),
        MoveDate {DT} DEFAULT {NOW},
        Reason VARCHAR(100)))",
    "CREATE INDEX IF NOT EXISTS ix_vxr_stock_move_tiao ON VxrStockMove (Pro_TiaoID, MoveID)",
    "CREATE INDEX IF NOT EXISTS ix_vxr_stock_move_posting ON VxrStockMove (Kind, PostingID)",
    R"(CREATE TABLE IF NOT EXISTS VxrReceipt (
        ReceiptID {KEY},
        ReceiptDate {DT} DEFAULT {NOW},
        Supplier VARCHAR(50),
        Memo VARCHAR(150),
        AdminID INTEGER DEFAULT 0,
        AdminName VARCHAR(20),
        Pieces BIGINT DEFAULT 0,
        Amount {NUM} DEFAULT 0,
        ReversesID INTEGER DEFAULT 0))",
    R"(CREATE UNIQUE INDEX IF NOT EXISTS ix_vxr_receipt_reverses ON VxrReceipt (ReversesID)
        WHERE ReversesID > 0)",
    "CREATE INDEX IF NOT EXISTS ix_vxr_receipt_date ON VxrReceipt (ReceiptDate)",
    R"(CREATE TABLE IF NOT EXISTS VxrReceiptLine (
        ReceiptLineID {KEY},
        ReceiptID INTEGER NOT NULL,
        Pro_TiaoID INTEGER NOT NULL,
        Quantity BIGINT NOT NULL,
        Price {NUM} DEFAULT 0,
        Cost {NUM}))",
    "CREATE INDEX IF NOT EXISTS ix_vxr_receipt_line ON VxrReceiptLine (ReceiptID)",
    "CREATE INDEX IF NOT EXISTS ix_pro_kuan_huo ON Pro_Kuan (Pro_HuoID)",
    "CREATE INDEX IF NOT EXISTS ix_pro_tiao_kuan ON Pro_Tiao (Pro_KuanID)",
};

QString withTypes(const Database &db, const char *sql)
{
    const Dialect &d = db.dialect();
    QString text = QString::fromUtf8(sql);
    text.replace(QLatin1String("{KEY}"), d.autoKey());
    text.replace(QLatin1String("{NUM}"), d.numberType());
    text.replace(QLatin1String("{DT}"), d.dateTimeType());
    text.replace(QLatin1String("{NOW}"), d.nowDefault());
    return text;
}

// The values a unique index would refuse, as "8001（2个）" each; a few at most.
QStringList clashes(const Database &db, const QString &table, const QString &column)
{
    constexpr int Shown = 10;
    Query q(db,
            QStringLiteral("SELECT %2 AS v, COUNT(*) AS n FROM %1 WHERE %2 IS NOT NULL GROUP BY %2 "
                           "HAVING COUNT(*) > 1 ORDER BY %2")
                    .arg(table, column));
    q.exec();
    QStringList found;
    int more = 0;
    while (q.next()) {
        if (found.size() < Shown)
            found << QStringLiteral("%1（%2个）")
                             .arg(q.text(QStringLiteral("v")))
                             .arg(q.integer(QStringLiteral("n")));
        else
            ++more;
    }
    if (more > 0)
        found << QStringLiteral("另有%1个").arg(more);
    return found;
}

// Cards and product codes must be unique before their indexes can be built; a
// database kept by older programs may hold the same one twice. Say which, and
// change nothing, rather than fail on the index.
void refuseClashes(const Database &db)
{
    QStringList problems;
    const QStringList cards = clashes(db, QStringLiteral("User_Info"), QStringLiteral("User_Card"));
    if (!cards.isEmpty())
        problems << QStringLiteral("会员卡号重复：") + cards.join(QStringLiteral("、"));
    const QStringList codes = clashes(db, QStringLiteral("Pro2"), QStringLiteral("Pro2Card"));
    if (!codes.isEmpty())
        problems << QStringLiteral("产品编码重复：") + codes.join(QStringLiteral("、"));
    if (!problems.isEmpty())
        throw DbError(QStringLiteral("数据库没有升级，也没有任何改动。请先改正重复的编号：\n")
                      + problems.join(QLatin1Char('\n')));
}

void setVersion(const Database &db, int version)
{
    execute(db, QStringLiteral("DELETE FROM VxrSchema"));
    Query(db, QStringLiteral("INSERT INTO VxrSchema (Version) VALUES (:v)"))
            .bind(QStringLiteral(":v"), version)
            .exec();
}

// Runs the statements of one version step.
template<size_t N>
void createIndexes(const Database &db, const char *const (&indexes)[N])
{
    for (const char *sql : indexes)
        execute(db, withTypes(db, sql));
}

// A record of what happened (the ledger, the returns): an update or a delete
// of one of its rows is refused by the database itself, whoever tries. The
// names of the triggers and functions follow the table's.
void appendOnly(const Database &db, const QString &table, const QString &message)
{
    const QString name = QStringLiteral("vxr_") + table.toLower();
    if (db.dialect().isSqlite()) {
        for (const char *event : { "UPDATE", "DELETE" })
            execute(db,
                    QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_no_%2 BEFORE %3 ON %4 BEGIN "
                                   "SELECT RAISE(ABORT, '%5'); END")
                            .arg(name, QString::fromLatin1(event).toLower(),
                                 QString::fromLatin1(event), table, message));
        return;
    }
    execute(db,
            QStringLiteral("CREATE OR REPLACE FUNCTION %1_append_only() RETURNS trigger AS $$ "
                           "BEGIN RAISE EXCEPTION '%2'; END $$ LANGUAGE plpgsql")
                    .arg(name, message));
    execute(db, QStringLiteral("DROP TRIGGER IF EXISTS %1_append_only ON %2").arg(name, table));
    execute(db,
            QStringLiteral("CREATE TRIGGER %1_append_only BEFORE UPDATE OR DELETE ON %2 FOR EACH "
                           "ROW EXECUTE FUNCTION %1_append_only()")
                    .arg(name, table));
}

void createLedger(const Database &db)
{
    createIndexes(db, kVersion4);
    appendOnly(db, QStringLiteral("User_Ledger"),
               QStringLiteral("储值积分明细只能增加，不能修改或删除。"));
}

void createReturns(const Database &db)
{
    createIndexes(db, kVersion5);
    for (const char *table : { "S_Return", "S_ReturnDetail" })
        appendOnly(db, QString::fromLatin1(table),
                   QStringLiteral("退货记录只能增加，不能修改或删除。"));
}

void createNameIndex(const Database &db)
{
    if (db.dialect().isSqlite()) {
        createIndexes(db, kNameIndexSqlite);
        return;
    }
    const QString where = addTrigramExtension(db);
    if (!where.isEmpty())
        execute(db,
                QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON User_Info "
                               "USING gin (User_Name %2.gin_trgm_ops)")
                        .arg(QLatin1String(NameTrigramIndex), where));
}

void createAudit(const Database &db)
{
    createIndexes(db, kVersion11);
    appendOnly(db, QStringLiteral("VxrAudit"),
               QStringLiteral("操作日志只能增加，不能修改或删除。"));
}

// Version 12 on PostgreSQL: the pairs of characters of every member's name
// (lower case), kept by a trigger, so that a two-character search, which no
// trigram can narrow, reads the members that have the pair instead of the
// whole register. The comparison of the name itself still decides.
void createNameBigrams(const Database &db)
{
    execute(db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS VxrNameBigram (Bigram VARCHAR(2) NOT NULL, "
                           "User_ID BIGINT NOT NULL, PRIMARY KEY (Bigram, User_ID))"));
    execute(db,
            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_vxrnamebigram_user ON "
                           "VxrNameBigram (User_ID)"));
    const QString pairsOf = QStringLiteral(
            "INSERT INTO VxrNameBigram (Bigram, User_ID) SELECT DISTINCT substr(l.n, i, 2), %1 "
            "FROM (SELECT lower(%2) AS n) l, generate_series(1, char_length(l.n) - 1) AS i");
    execute(db,
            QStringLiteral("CREATE OR REPLACE FUNCTION vxr_name_bigram() RETURNS trigger AS $$ "
                           "BEGIN IF TG_OP <> 'INSERT' THEN DELETE FROM VxrNameBigram WHERE "
                           "User_ID = OLD.User_ID; END IF; IF TG_OP <> 'DELETE' THEN ")
                    + pairsOf.arg(QStringLiteral("NEW.User_ID"), QStringLiteral("NEW.User_Name"))
                    + QStringLiteral("; END IF; RETURN NULL; END $$ LANGUAGE plpgsql"));
    execute(db, QStringLiteral("DROP TRIGGER IF EXISTS vxr_name_bigram ON User_Info"));
    execute(db,
            QStringLiteral("CREATE TRIGGER vxr_name_bigram AFTER INSERT OR DELETE OR UPDATE OF "
                           "User_ID, User_Name ON User_Info FOR EACH ROW EXECUTE FUNCTION "
                           "vxr_name_bigram()"));
    execute(db, QStringLiteral("DELETE FROM VxrNameBigram"));
    execute(db,
            QStringLiteral(
                    "INSERT INTO VxrNameBigram (Bigram, User_ID) SELECT DISTINCT "
                    "substr(l.n, i, 2), l.User_ID FROM (SELECT User_ID, lower(User_Name) "
                    "AS n FROM User_Info) l, generate_series(1, char_length(l.n) - 1) AS i"));
}

// Version 12: the daily sales summary; on PostgreSQL the name pairs.
void createDailyFigures(const Database &db)
{
    daysummary::create(db);
    if (!db.dialect().isSqlite())
        createNameBigrams(db);
}

// Version 15 on SQLite: the same pairs as on PostgreSQL. A trigger cannot count
// up to a name's length by itself, so it reads the positions from a small table;
// a name longer than those positions reach gets the empty pair, which every
// two-character search reads as well, so the comparison still sees that member.
constexpr int NamePositions = 255;

void createSqliteNameBigrams(const Database &db)
{
    execute(db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS VxrNamePosition (Pos INTEGER PRIMARY KEY)"));
    execute(db,
            QStringLiteral("INSERT OR IGNORE INTO VxrNamePosition (Pos) WITH RECURSIVE p(i) AS "
                           "(SELECT 1 UNION ALL SELECT i + 1 FROM p WHERE i < %1) SELECT i FROM p")
                    .arg(NamePositions));
    execute(db,
            QStringLiteral(
                    "CREATE TABLE IF NOT EXISTS VxrNameBigram (Bigram TEXT NOT NULL, "
                    "User_ID INTEGER NOT NULL, PRIMARY KEY (Bigram, User_ID)) WITHOUT ROWID"));
    execute(db,
            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_vxrnamebigram_user ON "
                           "VxrNameBigram (User_ID)"));
    const QString reach = QString::number(NamePositions + 1);
    // %1 the member's ID, %2 the name.
    const QString added =
            QStringLiteral("INSERT OR IGNORE INTO VxrNameBigram (Bigram, User_ID) SELECT "
                           "substr(lower(%2), Pos, 2), %1 FROM VxrNamePosition WHERE Pos < "
                           "length(%2); INSERT OR IGNORE INTO VxrNameBigram (Bigram, User_ID) "
                           "SELECT '', %1 WHERE length(%2) > %3;")
                    .arg(QStringLiteral("new.User_ID"), QStringLiteral("new.User_Name"), reach);
    const QString removed =
            QStringLiteral("DELETE FROM VxrNameBigram WHERE User_ID = old.User_ID;");
    execute(db,
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS vxr_name_bigram_ai AFTER INSERT ON "
                           "User_Info BEGIN ")
                    + added + QStringLiteral(" END"));
    execute(db,
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS vxr_name_bigram_ad AFTER DELETE ON "
                           "User_Info BEGIN ")
                    + removed + QStringLiteral(" END"));
    execute(db,
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS vxr_name_bigram_au AFTER UPDATE OF "
                           "User_ID, User_Name ON User_Info BEGIN ")
                    + removed + QLatin1Char(' ') + added + QStringLiteral(" END"));
    execute(db, QStringLiteral("DELETE FROM VxrNameBigram"));
    // In key order, so that a large register's pairs are appended, not scattered.
    execute(db,
            QStringLiteral("INSERT OR IGNORE INTO VxrNameBigram (Bigram, User_ID) SELECT b, id "
                           "FROM (SELECT substr(lower(u.User_Name), p.Pos, 2) AS b, u.User_ID AS "
                           "id FROM User_Info u JOIN VxrNamePosition p ON p.Pos < "
                           "length(u.User_Name) UNION SELECT '', u.User_ID FROM User_Info u "
                           "WHERE length(u.User_Name) > %1) ORDER BY b, id")
                    .arg(reach));
}

// Version 15: the member register's kept row count; on SQLite the name pairs.
void createKeptCounts(const Database &db)
{
    rowcounts::create(db);
    if (db.dialect().isSqlite())
        createSqliteNameBigrams(db);
}

// Version 17: a member found by a mobile number however it was typed, in the
// cleaned form (blanks, dashes and +86 dropped) that lookups and the check for
// a taken number compare. Not unique either: registers may still hold one
// number for several members, which vxr-initdb reports and nothing changes.
void createCleanedMobileIndex(const Database &db)
{
    execute(db,
            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_user_info_mobile_cleaned ON User_Info "
                           "((%1))")
                    .arg(mobiles::cleanedSql(QStringLiteral("User_Mobi"))));
}

// Version 18: the stock tables. The colours and sizes already there keep the
// order of their keys. The stock of a barcode starts at 0; where an article has one
// barcode only, its pieces in stock are that barcode's, with an opening
// movement that says so. An article with several barcodes cannot say how its
// pieces split by colour and size: its barcodes start at 0 until they are
// counted.
void createStock(const Database &db)
{
    createIndexes(db, kVersion18);
    for (const char *table : { "VxrStockMove", "VxrReceipt", "VxrReceiptLine" })
        appendOnly(db, QString::fromLatin1(table),
                   QStringLiteral("库存记录只能增加，不能修改或删除。"));
    execute(db,
            QStringLiteral("INSERT INTO VxrColor (ColorID, ColorOrder, ColorShow) SELECT ColorID, "
                           "ColorID, 1 FROM SL_Color WHERE ColorID NOT IN (SELECT ColorID FROM "
                           "VxrColor)"));
    execute(db,
            QStringLiteral("INSERT INTO VxrSize (SizeID, SizeOrder, SizeShow) SELECT SizeID, "
                           "SizeID, 1 FROM SL_Size WHERE SizeID NOT IN (SELECT SizeID FROM "
                           "VxrSize)"));
    execute(db,
            QStringLiteral(
                    "INSERT INTO VxrStock (Pro_TiaoID, OnHand) SELECT t.Pro_TiaoID, COALESCE(("
                    "SELECT CAST(ROUND(COALESCE(h.Pro_AllCunNum, 0)) AS INTEGER) FROM Pro_Kuan k "
                    "JOIN Pro_Huo h ON h.Pro_HuoID = k.Pro_HuoID WHERE k.Pro_KuanID = "
                    "t.Pro_KuanID AND (SELECT COUNT(*) FROM Pro_Tiao t2 JOIN Pro_Kuan k2 ON "
                    "k2.Pro_KuanID = t2.Pro_KuanID WHERE k2.Pro_HuoID = h.Pro_HuoID) = 1), 0) "
                    "FROM Pro_Tiao t WHERE t.Pro_TiaoID NOT IN (SELECT Pro_TiaoID FROM VxrStock)"));
    execute(db,
            QStringLiteral("INSERT INTO VxrStockMove (Kind, Pro_TiaoID, Quantity, PostingID, "
                           "AdminID, AdminName, Reason) SELECT '调整', Pro_TiaoID, OnHand, 0, 0, "
                           "'', '升级时的库存' FROM VxrStock WHERE OnHand <> 0 ORDER BY "
                           "Pro_TiaoID"));
}

void insertRow(const Database &db, const QString &sql, const QVariantList &values)
{
    Query q(db, sql);
    for (int i = 0; i < values.size(); ++i)
        q.bind(QStringLiteral(":v%1").arg(i), values[i]);
    q.exec();
}

// Cash and the card first, then the tenders a shop takes today.
void createTenders(const Database &db)
{
    createIndexes(db, kVersion8);
    appendOnly(db, QStringLiteral("S_PayDetail"),
               QStringLiteral("收款记录只能增加，不能修改或删除。"));
    Query any(db, QStringLiteral("SELECT COUNT(*) AS n FROM SL_PayType"));
    any.exec();
    if (any.next() && any.integer(QStringLiteral("n")) > 0)
        return;
    const std::pair<const char16_t *, TenderKind> tenders[] = {
        { u"现金", TenderKind::Cash },    { u"储值卡", TenderKind::StoredValue },
        { u"银行卡", TenderKind::Other }, { u"微信", TenderKind::Other },
        { u"支付宝", TenderKind::Other },
    };
    int order = 0;
    for (const auto &[name, kind] : tenders)
        insertRow(db,
                  QStringLiteral("INSERT INTO SL_PayType (PayTypeName, PayTypeKind, PayTypeShow, "
                                 "PayTypeOrder) VALUES (:v0, :v1, 1, :v2)"),
                  { QString::fromUtf16(name), int(kind), order++ });
}

void seed(const Database &db, const FirstOperator &admin)
{
    insertRow(db,
              QStringLiteral("INSERT INTO DataSeting (CashSeting, JifenSeting, JifenModiYesOrNo, "
                             "JinEModiYesOrNo, PrintYesOrNo, PrintBig, Biaoti, piaowei1, piaowei2, "
                             "piaowei3, piaowei4, piaowei5, SaoMaYes) VALUES (:v0, :v1, :v2, :v3, "
                             ":v4, :v5, :v6, :v7, :v8, :v9, :v10, :v11, :v12)"),
              { 100, 1, 0, 0, 0, 1, QStringLiteral("Vexaro服装店"),
                QStringLiteral("谢谢惠顾，欢迎再来！"), QStringLiteral("凭小票七日内可退换"),
                QString(), QString(), QString(), QStringLiteral("1") });
    insertRow(db, QStringLiteral("INSERT INTO TblPrintSet (FAutoPrint) VALUES (:v0)"), { 0 });

    const QString sexSql =
            QStringLiteral("INSERT INTO User_Sex (SexID, SexName) VALUES (:v0, :v1)");
    insertRow(db, sexSql, { 1, QStringLiteral("男") });
    insertRow(db, sexSql, { 2, QStringLiteral("女") });

    // A century of birth years; the card window preselects the 21st row (1970).
    for (int year = 1950; year < 2050; ++year)
        insertRow(db, QStringLiteral("INSERT INTO Date_Year (YearName) VALUES (:v0)"),
                  { QString::number(year) });
    for (int month = 1; month <= 12; ++month)
        insertRow(db, QStringLiteral("INSERT INTO Date_Month (MonthName) VALUES (:v0)"),
                  { QString::number(month) });
    for (int day = 1; day <= 31; ++day)
        insertRow(db, QStringLiteral("INSERT INTO Date_Day (DayName) VALUES (:v0)"),
                  { QString::number(day) });

    const char *const discounts[] = { "1",    "0.95", "0.9",  "0.88", "0.85", "0.8",  "0.75",
                                      "0.7",  "0.65", "0.6",  "0.55", "0.5",  "0.45", "0.4",
                                      "0.35", "0.3",  "0.25", "0.2",  "0.15", "0.1" };
    int order = 0;
    for (const char *value : discounts) {
        insertRow(db,
                  QStringLiteral("INSERT INTO SL_Zhekou (ZhekouValue, ZhekouSelected, zhekouOrder) "
                                 "VALUES (:v0, :v1, :v2)"),
                  { QString::fromLatin1(value),
                    order == 0 ? QStringLiteral("1") : QStringLiteral("0"), order });
        ++order;
    }

    insertRow(db,
              QStringLiteral("INSERT INTO Admin (Admin_Name, Admin_Pwd, Admin_Group) "
                             "VALUES (:v0, :v1, :v2)"),
              { admin.name, admin.passwordHash, 99 });
}

} // namespace

void create(const Database &db, const FirstOperator &admin)
{
    if (admin.name.isEmpty() || admin.passwordHash.isEmpty())
        throw DbError(QStringLiteral("第一个操作员必须有名称和密码。"));
    Transaction tx(db);
    for (const char *sql : kTables)
        execute(db, withTypes(db, sql));
    for (const char *sql : kViews)
        execute(db, QString::fromUtf8(sql));
    createIndexes(db, kIndexesV1);
    createIndexes(db, kIndexesV2);
    createIndexes(db, kVersion3);
    createLedger(db);
    createReturns(db);
    createNameIndex(db);
    createIndexes(db, kVersion7);
    createTenders(db);
    createIndexes(db, kVersion9);
    createIndexes(db, kVersion10);
    createAudit(db);
    createDailyFigures(db);
    createIndexes(db, kVersion13);
    createKeptCounts(db);
    daytenders::create(db);
    createCleanedMobileIndex(db);
    createStock(db);
    seed(db, admin);
    setVersion(db, CurrentVersion);
    tx.commit();
}

QString addTrigramExtension(const Database &db)
{
    // The extension is trusted, so the database's owner may add it. It goes into
    // the public schema, not the shop's own, so that a dump of the shop's schema
    // restores wherever the database has the extension.
    try {
        Transaction inner(db);
        execute(db, QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public"));
        // Named with the schema it lives in, which need not be on the search path.
        Query where(db,
                    QStringLiteral("SELECT quote_ident(n.nspname) AS s FROM pg_extension e "
                                   "JOIN pg_namespace n ON n.oid = e.extnamespace "
                                   "WHERE e.extname = 'pg_trgm'"));
        where.exec();
        const QString schemaName = where.next() ? where.text(QStringLiteral("s")) : QString();
        inner.commit();
        return schemaName;
    } catch (const DbError &) {
        return {};
    }
}

int version(const Database &db)
{
    Query q(db, QStringLiteral("SELECT Version FROM VxrSchema"));
    q.exec();
    return q.next() ? int(q.integer(QStringLiteral("Version"))) : 0;
}

int upgrade(const Database &db)
{
    Transaction tx(db);
    const int from = version(db);
    if (from > CurrentVersion)
        throw DbError(QStringLiteral("数据库版本 %1 比本程序支持的版本 %2 新，请升级程序。")
                              .arg(from)
                              .arg(CurrentVersion));
    if (from < 1) {
        refuseClashes(db);
        createIndexes(db, kIndexesV1);
    }
    if (from < 2)
        createIndexes(db, kIndexesV2);
    if (from < 3)
        createIndexes(db, kVersion3);
    if (from < 4) {
        createLedger(db);
        // The ledger starts from the balances of today, so every member's rows
        // add up to the member's balances from the first day.
        MemberBalances::openLedger(db, QStringLiteral("升级时的余额"));
    }
    if (from < 5)
        createReturns(db);
    if (from < 6)
        createNameIndex(db);
    if (from < 7)
        createIndexes(db, kVersion7);
    if (from < 8)
        createTenders(db);
    if (from < 9)
        createIndexes(db, kVersion9);
    if (from < 10)
        createIndexes(db, kVersion10);
    if (from < 11)
        createAudit(db);
    if (from < 12)
        createDailyFigures(db);
    if (from < 13)
        createIndexes(db, kVersion13);
    if (from < 15)
        createKeptCounts(db);
    if (from < 16)
        daytenders::create(db);
    if (from < 17)
        createCleanedMobileIndex(db);
    if (from < 18)
        createStock(db);
    if (from != CurrentVersion)
        setVersion(db, CurrentVersion);
    tx.commit();
    return from;
}

namespace {

Relation relation(const char *name, const char *columns)
{
    return { QString::fromLatin1(name),
             QString::fromLatin1(columns).split(QLatin1Char(' '), Qt::SkipEmptyParts) };
}

} // namespace

const QList<Relation> &tables()
{
    static const QList<Relation> list = {
        relation("User_Info",
                 "User_ID User_Card User_Name User_Sex User_Brithday User_Tel User_Mobi "
                 "User_Address User_Work User_likeColor User_Wenhua User_Size User_Yaowei "
                 "User_Other User_Num User_MoneyAll User_ChuZhi User_InputDate"),
        relation("User_Sex", "SexID SexName"),
        relation("Date_Year", "YearID YearName"),
        relation("Date_Month", "MonthID MonthName"),
        relation("Date_Day", "DayID DayName"),
        relation("User_Cash",
                 "CashID UserID UserCard UserName CashProName CashProPrice CashNum CashNumOld "
                 "CashNumNew CashAddMoney CashOther CashAdmin CashDate"),
        relation("Admin", "Admin_ID Admin_Name Admin_Pwd Admin_Group"),
        relation("SL_Store", "StoreID StoreName StoreShow"),
        relation("SL_Brand", "BrandID BrandName BrandShow BrandOrder"),
        relation("SL_ProSort", "ProSortID ProSortName ProSortShow ProSortOrder"),
        relation("SL_Daogou", "DaogouID DaogouName DaogouShow"),
        relation("SL_Danwei", "DanweiID DanweiName DanweiShow DanweiOrder"),
        relation("SL_Zhekou", "ZhekouID ZhekouValue ZhekouSelected zhekouOrder"),
        relation("SL_Color", "ColorID ColorName"),
        relation("SL_Size", "SizeID SizeName"),
        relation("DataSeting",
                 "CashSeting JifenSeting JifenModiYesOrNo JinEModiYesOrNo PrintYesOrNo PrintBig "
                 "Biaoti piaowei1 piaowei2 piaowei3 piaowei4 piaowei5 SaoMaYes"),
        relation("TblPrintSet", "FAutoPrint"),
        relation("Pro2",
                 "Pro2ID Pro2Card Pro2Name Pro2PinYing Pro2JinJia Pro2ShouJia Pro2PifaJia "
                 "Pro2Chandi Pro2Other Pro2TejiaYes Pro2Show Pro2SortID Pro2BrandID Pro2DanweiID"),
        relation("S_Order",
                 "OrderID UserID StoreID BrandID ProSortID DaoGouID AdminID ProName ProPrice "
                 "ProSalePrice ProJiFen ProShuLiang ProSalePrice2 ProJifen2 OrderOther FTiaoID "
                 "FBillNo FBillDate"),
        relation("S_Sale",
                 "SaleID UserID AdminID StoreID PriceAll JiFenAll SaleDate NumAll FBillNo"),
        relation("S_SaleDetail",
                 "SaleDetailID SaleID UserID BrandID ProSortID DaogouID ProName ProPrice "
                 "ProSalePrice ProJifen ProShuliang OrderOther FTiaoID"),
        relation("Pro_Huo",
                 "Pro_HuoID Pro_HuoCard Pro_HuoName Pro_ShouJia Pro_SordID Pro_BrankID Pro_Other "
                 "Pro_AllSaleNum Pro_AllCunNum Pro_AllSaleJinE Pro_AllCunJinE"),
        relation("Pro_Kuan", "Pro_KuanID Pro_HuoID Pro_KuanCard Pro_KuanXing"),
        relation("Pro_Tiao", "Pro_TiaoID Pro_KuanID Pro_TiaoTiaoMa Pro_TiaoColorID Pro_TiaoSizeID"),
    };
    return list;
}

const QList<Relation> &views()
{
    static const QList<Relation> list = {
        relation("S_Order_All",
                 "OrderID UserID ProSortName ProName ProPrice ProSalePrice ProJifen ProShuliang "
                 "ProSalePrice2 ProJifen2 brandName DaogouName StoreName"),
        relation("S_Sale_All",
                 "SaleID UserID User_Name JifenAll PriceAll SaleDate StoreName Admin_name"),
        relation("S_SaleDetail_All",
                 "SaleDetailID SaleID User_Card SaleDate ProName ProPrice ProSalePrice ProJifen "
                 "ProShuliang ProSortName BrandName DaogouName OrderOther"),
        relation("Pro2_View_All",
                 "Pro2ID Pro2Card Pro2Name Pro2PinYing Pro2JinJia Pro2ShouJia Pro2PifaJia "
                 "Pro2Chandi Pro2Other Pro2TejiaYes Pro2Show ProSortName BrandName DanweiName"),
    };
    return list;
}

} // namespace vxr::schema
