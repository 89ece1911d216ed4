// Exports of the grids to XLSX and CSV, read back as a spreadsheet would, and
// the figures behind the statistics charts, on a small fixed history. An export
// is readable by its owner only.

#include "AuditRows.h"
#include "ExportShop.h"
#include "FileModes.h"
#include "ReadBack.h"
#include "TestMoney.h"
#include "admin/SalesFigures.h"
#include "admin/Statistics.h"
#include "admin/StatisticsSheet.h"
#include "data/DbError.h"
#include "data/PagedQueryModel.h"
#include "export/CellValue.h"
#include "export/CsvWriter.h"
#include "export/ExportTask.h"
#include "members/MemberListSheet.h"
#include "members/MemberRegister.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vxr;
using namespace vxr::test;

// Registering these types lets QTest::addColumn and QFETCH carry them in the data-driven rows
// below; without the declarations those columns would not compile.
Q_DECLARE_METATYPE(ExportFormat)
Q_DECLARE_METATYPE(ColumnKind)
Q_DECLARE_METATYPE(CellValue::Type)

namespace {

// Splits on single spaces only, so two spaces in a row would yield an empty item; the heading
// lists below rely on exactly one space between titles.
QStringList words(const char *list)
{
    return QString::fromUtf8(list).split(QLatin1Char(' '));
}

// An unreadable or missing file yields an empty array, so a byte comparison against expected
// content fails rather than aborting the test.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads a CSV export the way a spreadsheet opening UTF-8 would: the file must start with the
// three-byte UTF-8 byte order mark, which is cut off before parsing; without it ok is false and no
// records come back.
QList<QStringList> readCsv(const QString &path, bool *ok)
{
    const QByteArray bytes = fileBytes(path);
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        *ok = false;
        return {};
    }
    return parseCsv(QString::fromUtf8(bytes.mid(3)), ok);
}

// An export of an earlier day, at the path a new one goes to.
bool writeOlderExport(const QString &path)
{
    QFile old(path);
    // "older export" is 12 bytes, so a short write counts as failure; later checks compare the
    // file against the same text to prove it was left untouched.
    return old.open(QIODevice::WriteOnly) && old.write("older export") == 12;
}

// Keeps the days' order, so a comparison checks both the amounts and their sequence.
QList<Money> amounts(const QList<DayTakings> &days)
{
    QList<Money> list;
    for (const DayTakings &d : days)
        list << d.amount;
    return list;
}

// Each bar becomes "label=amount" with the amount in its general text, which drops trailing zeros:
// a bar of 269.70 reads "衬衫, 白=269.7".
QStringList barTexts(const QList<FigureBar> &bars)
{
    QStringList list;
    for (const FigureBar &b : bars)
        list << b.label + QLatin1Char('=') + b.amount.toGeneralText();
    return list;
}

// The cancel flag is never set here, so only an error stops the task; the default page of 1000
// rows holds each fixture's rows in one page unless a test asks for smaller pages.
bool runTask(ExportShop &shop, const ExportSheet &sheet, const QString &path, ExportFormat format,
             int pageSize = 1000)
{
    std::atomic_bool cancel { false };
    ExportTask task(shop.t.settings(), sheet, path, format, pageSize);
    // The actor is what the export's audit row names; memberListToXlsx expects "admin" there.
    task.setActor(shop.db().actor());
    return task.run(cancel);
}

// The statistics grid of a range, as the window fills it.
struct StatisticsGrid
{
    // The sheet is built over this model, so the export reads the same query the window's grid was
    // given.
    PagedQueryModel lines;
    StatisticsGrid(ExportShop &shop, const QDate &from, const QDate &to)
    {
        // from and to are both inclusive days: a range of kDay to kDay yields that day's three
        // lines.
        Statistics(shop.db()).showLines(lines, from, to);
    }
};

// The member list grid in one of its orders.
struct MemberGrid
{
    PagedQueryModel list;
    MemberGrid(ExportShop &shop, bool bySpending)
    {
        // false gives newest member first, true orders by spending; memberListToCsv_data lists
        // both orders as rows of membersNewestFirst().
        MemberRegister(shop.db()).showList(list, bySpending);
    }
};

// Sixteen headings, compared with row 1 of the XLSX sheet and with the first CSV record.
const QStringList kMemberTitles = words(
        "序号 卡号 姓名 性别 积分 消费金额 储值金额 出生日期 职业 文化程度 爱好颜色 码号 腰围 "
        "电话 手机 时间");

// The member rows by hand, newest member first; the CSV form.
QList<QStringList> membersNewestFirst()
{
    // In the CSV form, values beginning with = or + carry a leading apostrophe, while the XLSX
    // test reads the same values back as plain string cells without it; the comma, the quotes and
    // the line break in the names exercise CSV quoting.
    return {
        strs({ "4", "0004", "'=HYPERLINK(\"x\")", "男", "0", "0.00", "0.00", "2001-02-03", "", "",
               "", "", "", "", "", "2026-01-05 12:00:00" }),
        strs({ "3", "0003", "赵\n六", "男", "5", "3000.00", "0.00", "2000-12-31", "", "", "", "",
               "", "", "", "2026-01-04 11:00:00" }),
        strs({ "2", "0002", "王\"小\"五", "男", "0", "50.00", "0.00", "1990-01-01", "", "", "", "",
               "", "", "", "2026-01-03 10:00:00" }),
        strs({ "1", "0001", "张三, 李四", "男", "120", "1234.50", "100.25", "1985-07-09", "", "",
               "", "", "", "0571-8888", "'+86 13800000000", "2026-01-02 09:30:00" }),
    };
}

} // namespace

// Each slot builds its own ExportShop and temporary folder, so no test depends on what another
// wrote.
class TestExportCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void statisticsToXlsx();
    void memberListToXlsx();
    void memberListToCsv_data();
    void memberListToCsv();
    void statisticsToCsv();
    void cellTexts_data();
    void cellTexts();
    void csvFields_data();
    void csvFields();
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
    void failureLeavesNoFile_data();
    void failureLeavesNoFile();
    void unwritableFolder();
    void exportIsTheOwnersAlone_data();
    void exportIsTheOwnersAlone();
    void exportReadsOneSnapshot();

    void takingsPerDayEqualStatistics();
    void takingsOverMonthsAndEmptyRanges();
    void rankings();
    void topTenCutsAndBreaksTiesByName();
};

void TestExportCore::statisticsToXlsx()
{
    ExportShop shop;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stat.xlsx"));
    StatisticsGrid grid(shop, kDay, kDay);
    // A single day, kDay, gives three lines, which land in rows 2 to 4 under the heading row.
    QVERIFY(runTask(shop, salesStatisticsSheet(grid.lines, kDay, kDay), path, ExportFormat::Xlsx));

    const XlsxSheet sheet(path);
    QVERIFY2(sheet.error().isEmpty(), qPrintable(sheet.error()));
    QCOMPARE(sheet.name(), QStringLiteral("销售统计"));
    // Eight columns: the heading row is read as texts up to the time column H.
    QCOMPARE(sheet.rowTexts(1, 8), words("序号 卡号 产品名 销售价 数量 金额 积分 时间"));

    // Line by line: 序号 numbers, the card a text, money numbers with two
    // decimals shown (the value exact), times real date-times.
    QCOMPARE(sheet.rowTexts(2, 7), words("2 0002 牛仔裤 199.5 1 199.5 19"));
    // The price keeps its third decimal as a value; 4 × 9.125 = 36.5 in the amount column.
    QCOMPARE(sheet.rowTexts(3, 7),
             strs({ "3", "0002", "\"加厚\"外套", "9.125", "4", "36.5", "0" }));
    // The walk-in line's card column reads as an empty text because nothing is written in B4; the
    // line break stays inside the product name.
    QCOMPARE(sheet.rowTexts(4, 7), strs({ "4", "", "袜子\n两双", "10", "3", "30", "0" }));
    QVERIFY(!sheet.has(QStringLiteral("B4"))); // a walk-in customer has no card
    // A string cell is what keeps the card's leading zero; the price in D3 must be a number cell.
    QVERIFY(sheet.cell(QStringLiteral("B2")).isString);
    QVERIFY(!sheet.cell(QStringLiteral("D3")).isString);
    // Every line row, 2 to 4, must carry these number formats per column: six columns times three
    // rows gives eighteen checks.
    const struct
    {
        const char *column;
        const char *format;
    } formats[] = { { "A", "0" },    { "D", "0.00" }, { "E", "0" },
                    { "F", "0.00" }, { "G", "0" },    { "H", "yyyy-mm-dd hh:mm:ss" } };
    for (const auto &f : formats) {
        for (int row = 2; row <= 4; ++row)
            QCOMPARE(sheet.format(QLatin1String(f.column) + QString::number(row)),
                     QLatin1String(f.format));
    }
    // Midnight is a whole serial, so the comparison can be exact.
    QCOMPARE(sheet.number(QStringLiteral("H2")), serialOf(2026, 3, 14));
    // 18:30 is 1110/1440 of a day, a fraction binary floating point cannot hold exactly, so the
    // serial is compared within 1e-9.
    QVERIFY(qAbs(sheet.number(QStringLiteral("H4")) - serialOf(2026, 3, 14, 18, 30)) < 1e-9);

    // Row 5 is blank; then the range and the window's totals.
    QVERIFY(sheet.rowTexts(5, 8).join(QString()).isEmpty());
    // Labels go in column A and values in column B from row 6: dates as serials with a date
    // format, then totals of the three lines: 199.5 + 36.5 + 30 = 266, points 19 + 0 + 0 = 19, 3
    // lines, pieces 1 + 4 + 3 = 8.
    const struct
    {
        const char *label;
        double value;
        const char *format;
    } notes[] = { { "从：", serialOf(2026, 3, 14), "yyyy-mm-dd" },
                  { "到：", serialOf(2026, 3, 14), "yyyy-mm-dd" },
                  { "总金额：", 266, "0.00" },
                  { "总积分：", 19, "0" },
                  { "总次数：", 3, "0" },
                  { "总件数：", 8, "0" } };
    // Row 5 is the blank separator, so the notes start at row 6.
    int row = 6;
    for (const auto &n : notes) {
        const QString r = QString::number(row++);
        QCOMPARE(sheet.text(QLatin1Char('A') + r), QString::fromUtf8(n.label));
        QCOMPARE(sheet.number(QLatin1Char('B') + r), n.value);
        QCOMPARE(sheet.format(QLatin1Char('B') + r), QLatin1String(n.format));
    }
    // 1 heading + 3 lines + 1 blank + 6 notes ends at row 11.
    QCOMPARE(sheet.lastRow(), 11);
    // The amount column sums to the total.
    QCOMPARE(sheet.number(QStringLiteral("F2")) + sheet.number(QStringLiteral("F3"))
                     + sheet.number(QStringLiteral("F4")),
             sheet.number(QStringLiteral("B8")));
}

void TestExportCore::memberListToXlsx()
{
    ExportShop shop;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("members.xlsx"));
    // Newest first, so member 1 is the fourth member and sits in row 5.
    MemberGrid grid(shop, false);
    QVERIFY(runTask(shop, memberListSheet(grid.list), path, ExportFormat::Xlsx));

    const XlsxSheet sheet(path);
    QVERIFY2(sheet.error().isEmpty(), qPrintable(sheet.error()));
    QCOMPARE(sheet.name(), QStringLiteral("会员"));
    QCOMPARE(sheet.rowTexts(1, 16), kMemberTitles);
    // Member 1 is the last of four: row 5. A spreadsheet keeps what was typed:
    // the card's leading zeros, the plus of the mobile number.
    QCOMPARE(sheet.rowTexts(5, 7),
             strs({ "1", "0001", "张三, 李四", "男", "120", "1234.5", "100.25" }));
    // Read as text, the card keeps "0001" rather than becoming the number 1.
    QCOMPARE(sheet.text(QStringLiteral("B5")), QStringLiteral("0001"));
    // The CSV form's apostrophe is absent here; the plus survives because the cell is a string.
    QCOMPARE(sheet.text(QStringLiteral("O5")), QStringLiteral("+86 13800000000"));
    // Row 2 is member 4, whose name looks like a formula; it must come back as its literal text in
    // a string cell, never as a formula.
    QCOMPARE(sheet.text(QStringLiteral("C2")), QStringLiteral("=HYPERLINK(\"x\")"));
    QVERIFY(sheet.cell(QStringLiteral("C2")).isString);
    // Spending and stored value show two decimals, points as a whole number.
    QCOMPARE(sheet.format(QStringLiteral("F5")), QStringLiteral("0.00"));
    QCOMPARE(sheet.format(QStringLiteral("G5")), QStringLiteral("0.00"));
    QCOMPARE(sheet.format(QStringLiteral("E5")), QStringLiteral("0"));
    // A birth date is a whole-day serial, compared exactly.
    QCOMPARE(sheet.number(QStringLiteral("H5")), serialOf(1985, 7, 9));
    QCOMPARE(sheet.format(QStringLiteral("H5")), QStringLiteral("yyyy-mm-dd"));
    QVERIFY(qAbs(sheet.number(QStringLiteral("P5")) - serialOf(2026, 1, 2, 9, 30)) < 1e-9);
    QCOMPARE(sheet.format(QStringLiteral("P5")), QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    QVERIFY(!sheet.has(QStringLiteral("I5"))); // no occupation: nothing written
    QCOMPARE(sheet.lastRow(), 5); // no notes under the member list

    // Personal data left the database: the trail says which list, how much, where.
    QCOMPARE(auditRows(shop.db()),
             (QList<AuditRow> { { QStringLiteral("导出"), QStringLiteral("会员"),
                                  QStringLiteral("行数：4；文件：members.xlsx"),
                                  QStringLiteral("admin") } }));
}

void TestExportCore::memberListToCsv_data()
{
    QTest::addColumn<bool>("bySpending");
    QTest::addColumn<QList<int>>("order"); // rows of membersNewestFirst()
    QTest::newRow("newest first") << false << QList<int> { 0, 1, 2, 3 };
    QTest::newRow("by spending") << true << QList<int> { 1, 3, 2, 0 };
}

void TestExportCore::memberListToCsv()
{
    QFETCH(bool, bySpending);
    QFETCH(QList<int>, order);
    ExportShop shop;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("members.csv"));
    MemberGrid grid(shop, bySpending);
    // Pages of one row: the order holds across pages.
    QVERIFY(runTask(shop, memberListSheet(grid.list), path, ExportFormat::Csv, 1));

    bool ok = false;
    // readCsv also requires the byte order mark, so a missing mark fails ok as well.
    const QList<QStringList> records = readCsv(path, &ok);
    QVERIFY(ok);
    // The heading record comes first, then the members in the order the grid holds.
    QList<QStringList> expected { kMemberTitles };
    for (int i : order)
        expected << membersNewestFirst()[i];
    QCOMPARE(records, expected);
}

void TestExportCore::statisticsToCsv()
{
    ExportShop shop;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stat.csv"));
    // The whole of March: six lines across four days.
    StatisticsGrid grid(shop, kMarch1, kMarch31);
    QVERIFY(runTask(shop, salesStatisticsSheet(grid.lines, kMarch1, kMarch31), path,
                    ExportFormat::Csv));

    bool ok = false;
    const QList<QStringList> records = readCsv(path, &ok);
    QVERIFY(ok);
    // Lines follow sale time, not 序号; money shows two decimals unless more are stored (9.125). The
    // blank record is a single empty field. Totals: 89.90 + 179.80 + 199.50 + 36.50 + 30.00 +
    // 50.00 = 585.70, points 8 + 16 + 19 + 5 = 48, 6 lines, pieces 1 + 2 + 1 + 4 + 3 + 1 = 12.
    const QList<QStringList> expected {
        words("序号 卡号 产品名 销售价 数量 金额 积分 时间"),
        strs({ "6", "0002", "衬衫, 白", "89.90", "1", "89.90", "8", "2026-03-01 10:00:00" }),
        strs({ "1", "0001", "衬衫, 白", "89.90", "2", "179.80", "16", "2026-03-13 23:59:59" }),
        strs({ "2", "0002", "牛仔裤", "199.50", "1", "199.50", "19", "2026-03-14 00:00:00" }),
        strs({ "3", "0002", "\"加厚\"外套", "9.125", "4", "36.50", "0", "2026-03-14 00:00:00" }),
        strs({ "4", "", "袜子\n两双", "10.00", "3", "30.00", "0", "2026-03-14 18:30:00" }),
        strs({ "5", "0003", "围巾", "50.00", "1", "50.00", "5", "2026-03-15 00:00:00" }),
        strs({ "" }),
        strs({ "从：", "2026-03-01" }),
        strs({ "到：", "2026-03-31" }),
        strs({ "总金额：", "585.70" }),
        strs({ "总积分：", "48" }),
        strs({ "总次数：", "6" }),
        strs({ "总件数：", "12" }),
    };
    QCOMPARE(records, expected);
}

void TestExportCore::cellTexts_data()
{
    // Stored values as either engine hands them over, read by the column's kind.
    using T = CellValue::Type;
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<ColumnKind>("kind");
    QTest::addColumn<CellValue::Type>("type");
    QTest::addColumn<QString>("text");
    // Reused in two rows: the same stored text read as a date-time and as a date.
    const QVariant at = QStringLiteral("2026-03-14 18:30:05");
    QTest::newRow("date-time text")
            << at << ColumnKind::DateTime << T::DateTime << QStringLiteral("2026-03-14 18:30:05");
    // The ISO "T" separator is written as a space.
    QTest::newRow("date-time text, T")
            << QVariant(QStringLiteral("2026-03-14T18:30:05")) << ColumnKind::DateTime
            << T::DateTime << QStringLiteral("2026-03-14 18:30:05");
    // A date column cuts a date-time text down to its day.
    QTest::newRow("date-time text as a date")
            << at << ColumnKind::Date << T::Date << QStringLiteral("2026-03-14");
    // A bare date in a date-time column gains midnight.
    QTest::newRow("date text as a date-time")
            << QVariant(QStringLiteral("2026-03-14")) << ColumnKind::DateTime << T::DateTime
            << QStringLiteral("2026-03-14 00:00:00");
    QTest::newRow("QDateTime") << QVariant(QDateTime(QDate(2026, 3, 14), QTime(0, 0, 1)))
                               << ColumnKind::DateTime << T::DateTime
                               << QStringLiteral("2026-03-14 00:00:01");
    QTest::newRow("QDate") << QVariant(QDate(1985, 7, 9)) << ColumnKind::Date << T::Date
                           << QStringLiteral("1985-07-09");
    // February has no 30th, so the value falls back to text unchanged instead of becoming a date.
    QTest::newRow("no such day") << QVariant(QStringLiteral("2026-02-30")) << ColumnKind::Date
                                 << T::Text << QStringLiteral("2026-02-30");
    QTest::newRow("no date") << QVariant(QStringLiteral("不详")) << ColumnKind::Date << T::Text
                             << QStringLiteral("不详");
    // A null string variant becomes an empty cell, the same as the empty text in the last row.
    QTest::newRow("null date") << QVariant(QMetaType::fromType<QString>()) << ColumnKind::Date
                               << T::Empty << QString();
    // The real 89.9 is shown with two decimals.
    QTest::newRow("money from a real")
            << QVariant(89.9) << ColumnKind::Money << T::Number << QStringLiteral("89.90");
    // Extra zeros are trimmed down to the digits needed but never below two decimals: 9.1250 gives
    // 9.125, -3.5000 gives -3.50.
    QTest::newRow("money, four decimals") << QVariant(QStringLiteral("9.1250")) << ColumnKind::Money
                                          << T::Number << QStringLiteral("9.125");
    QTest::newRow("negative money") << QVariant(QStringLiteral("-3.5000")) << ColumnKind::Money
                                    << T::Number << QStringLiteral("-3.50");
    // A whole column drops the zero decimals: 120.0000 gives 120.
    QTest::newRow("whole from a numeric")
            << QVariant(QStringLiteral("120.0000")) << ColumnKind::Whole << T::Number
            << QStringLiteral("120");
    // Text that is not a number stays text even in a money column.
    QTest::newRow("text in a money column") << QVariant(QStringLiteral("面议")) << ColumnKind::Money
                                            << T::Text << QStringLiteral("面议");
    // The column's kind wins over the stored type: the integer 42 is written as text.
    QTest::newRow("number in a text column")
            << QVariant(qint64(42)) << ColumnKind::Text << T::Text << QStringLiteral("42");
    QTest::newRow("empty text") << QVariant(QString()) << ColumnKind::Text << T::Empty << QString();
}

void TestExportCore::cellTexts()
{
    QFETCH(QVariant, stored);
    QFETCH(ColumnKind, kind);
    QFETCH(CellValue::Type, type);
    QFETCH(QString, text);
    // cellValue decides the cell's type from the stored value and the column kind; plainText then
    // gives its text for that kind.
    const CellValue cell = cellValue(stored, kind);
    QCOMPARE(cell.type, type);
    QCOMPARE(plainText(cell, kind), text);
}

// A field is quoted only when it holds a comma, a quote, CR or LF; inner quotes are doubled, so
// say "hi" becomes "say ""hi""". Blanks are kept untrimmed and an empty text stays an unquoted
// empty field.
void TestExportCore::csvFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << QStringLiteral("张三") << QStringLiteral("张三");
    QTest::newRow("comma") << QStringLiteral("a,b") << QStringLiteral("\"a,b\"");
    QTest::newRow("quotes") << QStringLiteral("say \"hi\"") << QStringLiteral("\"say \"\"hi\"\"\"");
    QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("\"a\nb\"");
    QTest::newRow("carriage return") << QStringLiteral("a\rb") << QStringLiteral("\"a\rb\"");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blanks kept") << QStringLiteral(" a ") << QStringLiteral(" a ");
}

void TestExportCore::csvFields()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(CsvWriter::field(text), field);
}

// With pages of 2 rows and 4 members, progress arrives at 0, 2 and 4 rows; cancelAfter 4 cancels
// only after every row has been written, and still no file may result.
void TestExportCore::cancelLeavesNoFile_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<int>("cancelAfter"); // rows; 0: before the first page
    QTest::newRow("xlsx, before the first page") << ExportFormat::Xlsx << 0;
    QTest::newRow("xlsx, after a page") << ExportFormat::Xlsx << 2;
    QTest::newRow("xlsx, after the last page") << ExportFormat::Xlsx << 4;
    QTest::newRow("csv, after a page") << ExportFormat::Csv << 2;
    QTest::newRow("csv, after the last page") << ExportFormat::Csv << 4;
}

void TestExportCore::cancelLeavesNoFile()
{
    QFETCH(ExportFormat, format);
    QFETCH(int, cancelAfter);
    ExportShop shop;
    QTemporaryDir dir;
    // An older export of the same name stays as it was.
    const QString path = dir.filePath(QStringLiteral("members.out"));
    QVERIFY(writeOlderExport(path));
    MemberGrid grid(shop, false);
    std::atomic_bool cancel { false };
    QList<qint64> reports;
    // Pages of two rows, so the four members take two pages.
    const ExportTask task(shop.t.settings(), memberListSheet(grid.list), path, format, 2);
    // Every report appends done and total; the flag is raised at the first report where done
    // reaches cancelAfter, which for 0 is the first one.
    const bool written = task.run(cancel, [&](qint64 done, qint64 total) {
        reports << done << total;
        if (done >= cancelAfter)
            cancel = true;
    });
    QVERIFY(!written);
    // The first report, 0 of 4, comes before any row is read.
    QCOMPARE(reports.mid(0, 2), QList<qint64>({ 0, 4 }));
    // No partial or temporary file may be left beside the older export.
    QCOMPARE(filesIn(dir.path()), QStringList { QStringLiteral("members.out") });
    QCOMPARE(fileBytes(path), QByteArray("older export"));
}

void TestExportCore::failureLeavesNoFile_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::newRow("xlsx") << ExportFormat::Xlsx;
    QTest::newRow("csv") << ExportFormat::Csv;
}

void TestExportCore::failureLeavesNoFile()
{
    QFETCH(ExportFormat, format);
    ExportShop shop;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stat.out"));
    QVERIFY(writeOlderExport(path));
    StatisticsGrid grid(shop, kMarch1, kMarch31);
    // The lines are written, then the totals fail.
    ExportSheet sheet = salesStatisticsSheet(grid.lines, kMarch1, kMarch31);
    // The notes are asked for after the lines, so the failure comes once rows are already written.
    sheet.notes = [](const Database &) -> QList<ExportNote> {
        throw DbError(QStringLiteral("连接已断开"));
    };
    // Pages of two rows mean several pages go out before the throw; the DbError must leave runTask
    // rather than be swallowed.
    QVERIFY_THROWS_EXCEPTION(DbError, runTask(shop, sheet, path, format, 2));
    // A statement that fails at once: the same.
    ExportSheet broken;
    broken.name = QStringLiteral("x");
    // The table does not exist, so the statement fails before any row is read.
    broken.rows = TableSource(QStringLiteral("select x from NoSuchTable order by x"), {}, {});
    QVERIFY_THROWS_EXCEPTION(DbError, runTask(shop, broken, path, format));
    // After both failures the folder holds only the older export, unchanged.
    QCOMPARE(filesIn(dir.path()), QStringList { QStringLiteral("stat.out") });
    QCOMPARE(fileBytes(path), QByteArray("older export"));
}

void TestExportCore::unwritableFolder()
{
    ExportShop shop;
    QTemporaryDir dir;
    MemberGrid grid(shop, false);
    // The subfolder "missing" is never created, so the file cannot be opened.
    const QString path = dir.filePath(QStringLiteral("missing/members.xlsx"));
    try {
        runTask(shop, memberListSheet(grid.list), path, ExportFormat::Xlsx);
        // Reached only when runTask returns without throwing.
        QFAIL("the export should fail");
    } catch (const ExportError &e) {
        // The message must begin with the cannot-write text and name the file.
        QVERIFY2(e.message().startsWith(QStringLiteral("无法写入文件“")), qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("members.xlsx")));
    }
    // A folder in the file's place is refused, and stays a folder.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.csv")));
    // The target path is an existing folder, which must be refused with an ExportError.
    QVERIFY_THROWS_EXCEPTION(ExportError,
                             runTask(shop, memberListSheet(grid.list),
                                     dir.filePath(QStringLiteral("taken.csv")), ExportFormat::Csv));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("taken.csv"))).isDir());
    // Neither attempt left anything listed in the folder.
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void TestExportCore::exportIsTheOwnersAlone_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<bool>("replacing"); // an older export of that name, readable by all
    QTest::newRow("xlsx") << ExportFormat::Xlsx << false;
    QTest::newRow("csv") << ExportFormat::Csv << false;
    QTest::newRow("xlsx over an older export") << ExportFormat::Xlsx << true;
    QTest::newRow("csv over an older export") << ExportFormat::Csv << true;
}

void TestExportCore::exportIsTheOwnersAlone()
{
    QFETCH(ExportFormat, format);
    QFETCH(bool, replacing);
    // A session that leaves new files readable by everyone.
    const ScopedUmask umask(022);
    ExportShop shop;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("members.out"));
    if (replacing) {
        QVERIFY(writeOlderExport(path));
        // The older export's 644 confirms the umask took effect before the export runs.
        QCOMPARE(modeOf(path), QStringLiteral("644"));
    }
    MemberGrid grid(shop, false);
    QVERIFY(runTask(shop, memberListSheet(grid.list), path, format));
    // The export ends at 600 even when it replaces a 644 file, so the older file's mode is not
    // carried over.
    QCOMPARE(modeOf(path), QStringLiteral("600"));
    QVERIFY(fileBytes(path) != QByteArray("older export"));
    // Only the one name remains: no temporary file from the replacement.
    QCOMPARE(filesIn(dir.path()), QStringList { QStringLiteral("members.out") });
}

void TestExportCore::exportReadsOneSnapshot()
{
    // Another till registers a member and sells while a long export reads page
    // after page: the export shows the shop as it was when it began, without a
    // row twice, and its totals agree with its lines.
    ExportShop shop;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("members.csv"));
    // A second connection, so its writes come from outside the export's own reads.
    const auto other = shop.t.connectAgain(QStringLiteral("till2"));
    MemberGrid grid(shop, false);
    std::atomic_bool cancel { false };
    // Pages of two rows: the insert happens between the first page and the second.
    const ExportTask task(shop.t.settings(), memberListSheet(grid.list), path, ExportFormat::Csv,
                          2);
    bool inserted = false;
    // The callback inserts once, when two rows are done; the inserted flag keeps later reports
    // from inserting again.
    QVERIFY(task.run(cancel, [&](qint64 done, qint64) {
        if (done == 2 && !inserted) {
            Query(*other,
                  QStringLiteral("INSERT INTO User_Info (User_Card, User_Name) "
                                 "VALUES ('0005', '新会员')"))
                    .exec();
            inserted = true;
        }
    }));
    QVERIFY(inserted);
    // The new member did reach the database, yet the export below holds only the four it began
    // with.
    QCOMPARE(shop.number(QStringLiteral("select COUNT(*) as n from User_Info")), 5);
    bool ok = false;
    QList<QStringList> expected { kMemberTitles };
    expected << membersNewestFirst();
    QCOMPARE(readCsv(path, &ok), expected);
    QVERIFY(ok);

    // The statistics: a sale on 14 March lands between the lines and the totals.
    const QString statPath = dir.filePath(QStringLiteral("stat.csv"));
    StatisticsGrid lines(shop, kDay, kDay);
    const ExportTask statistics(shop.t.settings(), salesStatisticsSheet(lines.lines, kDay, kDay),
                                statPath, ExportFormat::Csv, 1);
    inserted = false;
    QVERIFY(statistics.run(cancel, [&](qint64 done, qint64) {
        if (done == 1 && !inserted) {
            // The new sale has no lines; only the count of sales on 14 March would change.
            Query(*other,
                  QStringLiteral("INSERT INTO S_Sale (UserID, SaleDate) VALUES "
                                 "(1, '2026-03-14 15:00:00')"))
                    .exec();
            inserted = true;
        }
    }));
    QVERIFY(inserted);
    const QList<QStringList> records = readCsv(statPath, &ok);
    QVERIFY(ok);
    // 1 heading + 3 lines + 1 blank + 6 notes.
    QCOMPARE(records.size(), 1 + 3 + 1 + 6);
    QCOMPARE(records[10], strs({ "总件数：", "8" }));
    // A total counted after the insert would read 4 sales; 3 shows the totals come from the same
    // snapshot as the lines.
    QCOMPARE(records[9], strs({ "总次数：", "3" })); // the new sale came later
}

void TestExportCore::takingsPerDayEqualStatistics()
{
    ExportShop shop;
    const SalesFigures figures(shop.db());
    const Statistics statistics(shop.db());
    // Each day's bar is that day's total amount.
    const QList<DayTakings> days = figures.takingsPerDay(kDay.addDays(-1), kDay.addDays(1));
    QCOMPARE(days.size(), 3);
    // 13 March 179.8; 14 March 199.5 + 36.5 + 30 = 266; 15 March 50.
    QCOMPARE(amounts(days), QList<Money>({ money("179.8"), money("266"), money("50") }));
    for (const DayTakings &d : days) {
        // Each bar's amount, in general text, must equal the statistics window's total for that
        // single day.
        QCOMPARE(d.amount.toGeneralText(), statistics.totals(d.day, d.day).amount);
    }
    QCOMPARE(days[1].day, kDay);
    // A day alone.
    const QList<DayTakings> one = figures.takingsPerDay(kDay, kDay);
    QCOMPARE(one.size(), 1);
    QCOMPARE(one[0].amount, money("266"));
}

void TestExportCore::takingsOverMonthsAndEmptyRanges()
{
    ExportShop shop;
    const SalesFigures figures(shop.db());
    // Every day of the range gets an entry, empty days included, so March gives 31.
    const QList<DayTakings> march = figures.takingsPerDay(kMarch1, kMarch31);
    QCOMPARE(march.size(), 31);
    Money sum;
    for (const DayTakings &d : march)
        sum += d.amount;
    QCOMPARE(sum, money("585.7"));
    QCOMPARE(march[0].amount, money("89.9"));
    // 2 March had no sale: an empty Money, not a missing entry.
    QCOMPARE(march[1].amount, Money());
    QCOMPARE(march[30].day, kMarch31);

    // Grouped by month: February's last days and March's first.
    const QList<DayTakings> months =
            SalesFigures::perMonth(figures.takingsPerDay(QDate(2026, 2, 27), QDate(2026, 4, 2)));
    // 27 February to 2 April spans three months, each keyed by its first day.
    QCOMPARE(months.size(), 3);
    QCOMPARE(months[0].day, QDate(2026, 2, 1));
    QCOMPARE(months[1].day, kMarch1);
    // Only March has sales; February's and April's days sum to empty Money.
    QCOMPARE(amounts(months), QList<Money>({ Money(), money("585.7"), Money() }));

    // First day after the last: nothing, as the statistics count nothing.
    QVERIFY(figures.takingsPerDay(kDay, kDay.addDays(-1)).isEmpty());
    // A reversed range yields no products, just as it yields no days.
    QVERIFY(figures.topProducts(kDay, kDay.addDays(-1)).isEmpty());
}

void TestExportCore::rankings()
{
    ExportShop shop;
    const SalesFigures figures(shop.db());
    // Highest amount first: the shirt's two lines give 89.9 + 179.8 = 269.7.
    QCOMPARE(barTexts(figures.topProducts(kMarch1, kMarch31)),
             strs({ "衬衫, 白=269.7", "牛仔裤=199.5", "围巾=50", "\"加厚\"外套=36.5",
                    "袜子\n两双=30" }));
    // 雅衣 is the shirt plus the coat, 269.7 + 36.5 = 306.2; 森林人 is 199.5 + 50 = 249.5; lines
    // without a brand are grouped under one label.
    QCOMPARE(barTexts(figures.topBrands(kMarch1, kMarch31)),
             strs({ "雅衣=306.2", "森林人=249.5", "（无品牌）=30" }));
    QCOMPARE(barTexts(figures.byAssistant(kMarch1, kMarch31)),
             strs({ "小李=286", "小王=269.7", "（无营业员）=30" }));
    // One day: the rankings of that day alone.
    QCOMPARE(barTexts(figures.byAssistant(kDay, kDay)), strs({ "小李=236", "（无营业员）=30" }));
}

void TestExportCore::topTenCutsAndBreaksTiesByName()
{
    ExportShop shop;
    const QDate day(2026, 4, 1);
    // One sale on 1 April holds every line, so only these twelve products compete.
    const qint64 sale = shop.addSale(QDateTime(day, QTime(9, 0)), 0);
    // Nine products of 20 down to 12, then two of 5 and one of 1.
    for (int i = 0; i < 9; ++i)
        shop.addLine(sale, 0, QStringLiteral("K%1").arg(i), QString::number(20 - i), 1, 0, 0, 0);
    // 2.5 × 2 = 5, the same amount as TieA's single 5.
    shop.addLine(sale, 0, QStringLiteral("TieB"), QStringLiteral("2.5"), 2, 0, 0, 0);
    shop.addLine(sale, 0, QStringLiteral("TieA"), QStringLiteral("5"), 1, 0, 0, 0);
    shop.addLine(sale, 0, QStringLiteral("Last"), QStringLiteral("1"), 1, 0, 0, 0);
    const QList<FigureBar> top = SalesFigures(shop.db()).topProducts(day, day);
    // Twelve products are cut to ten: K0 to K8 and one of the two tied at 5.
    QCOMPARE(top.size(), 10);
    QCOMPARE(top.first().label, QStringLiteral("K0"));
    QCOMPARE(top[8].label, QStringLiteral("K8"));
    // TieA beats TieB on name, so TieB and Last (1) fall off.
    QCOMPARE(barTexts(top).last(), QStringLiteral("TieA=5"));
}

// No widget is needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestExportCore)
#include "tst_export_core.moc"
