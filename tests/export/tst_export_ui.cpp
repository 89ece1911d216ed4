// The export buttons and the chart of the statistics window and the member
// list, driven offscreen on a small fixed history.

#include "ExportShop.h"
#include "ReadBack.h"
#include "WidgetDriver.h"
#include "admin/ui/TFTongji.h"
#include "members/ui/TMemberForm.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace vxr;
using namespace vxr::test;

namespace {

// Clicks the button and answers the save dialog with path ("" cancels it).
bool saveThrough(QPushButton *button, const QString &path)
{
    // Set only when a file dialog shows up, so a click that opens some other window or nothing
    // fails.
    bool asked = false;
    const bool modal = withModal([button] { button->click(); },
                                 [&](QWidget &w) {
                                     // Other modal windows are skipped without being answered.
                                     auto *dialog = qobject_cast<QFileDialog *>(&w);
                                     if (!dialog)
                                         return;
                                     asked = true;
                                     // An empty path answers like the operator pressing Cancel.
                                     if (path.isEmpty()) {
                                         dialog->reject();
                                         return;
                                     }
                                     dialog->selectFile(path);
                                     // QFileDialog declares accept() protected; calling it through
                                     // the QDialog base is allowed and still reaches QFileDialog's
                                     // override.
                                     static_cast<QDialog *>(dialog)->accept();
                                 });
    // Both withModal's result and a file dialog having been seen are needed for success.
    return modal && asked;
}

// Gives an empty list unless the chart has exactly one bar series, and for an unstacked series
// exactly one set; otherwise each category's value is the sum of all sets at that index, so a
// stacked 200 plus 66 reads as 266.
QList<double> barValues(QChartView *view)
{
    QList<double> values;
    const QList<QAbstractSeries *> series = view->chart()->series();
    if (series.size() != 1)
        return values;
    // qobject_cast yields null for a series that is not a bar series, which the check below turns
    // into an empty list.
    const auto *bars = qobject_cast<QAbstractBarSeries *>(series.first());
    // Takings stack the cash and the card part: together they are the bar.
    const bool stacked = qobject_cast<const QStackedBarSeries *>(bars);
    if (!bars || bars->barSets().isEmpty() || (!stacked && bars->barSets().size() != 1))
        return values;
    // The first set's count fixes the number of bars; the stacked sets are read at the same
    // indexes.
    for (int i = 0; i < bars->barSets().first()->count(); ++i) {
        double value = 0;
        for (const QBarSet *set : bars->barSets())
            value += set->at(i);
        values << value;
    }
    return values;
}

// The first category axis supplies the labels; a chart without one gives an empty list.
QStringList barLabels(QChartView *view)
{
    for (QAbstractAxis *axis : view->chart()->axes()) {
        if (auto *categories = qobject_cast<QBarCategoryAxis *>(axis))
            return categories->categories();
    }
    return {};
}

// The statistics window counted for March.
struct MarchStatistics : ExportShop
{
    // Base members are built first, so ctx from ExportShop is ready when the form is constructed.
    TFTongji form { ctx };
    QTemporaryDir dir;

    // Label5, Label6, Label9 and Label10 show amount, points, sales and pieces in the order the
    // tests compare them, e.g. 585.7 48 6 12 for March.
    QStringList figures()
    {
        QStringList texts;
        for (const char *name : { "Label5", "Label6", "Label9", "Label10" })
            texts << child<QLabel>(form, name)->text();
        return texts;
    }
    // Both pickers are set before the count button is pressed, since the window counts only on
    // that click.
    void count(const QDate &from, const QDate &to)
    {
        child<QDateEdit>(form, "DateTimePicker1")->setDate(from);
        child<QDateEdit>(form, "DateTimePicker2")->setDate(to);
        child<QPushButton>(form, "BitBtn1")->click();
    }
    QChartView *chart() { return child<QChartView>(form, "ChartView"); }
    // Opening the chart tab is what draws the chart for the current count.
    void showChart()
    {
        auto *tabs = child<QTabWidget>(form, "TabViews");
        tabs->setCurrentWidget(child(form, "TabChart"));
    }
};

} // namespace

class TestExportUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void statisticsExportEqualsWindow();
    void statisticsExportCancelledInDialog();
    void chartFollowsRange();
    void chartKindsAndPicture();
    void memberListExportsInItsOrder();
};

void TestExportUi::statisticsExportEqualsWindow()
{
    MarchStatistics s;
    QVERIFY(showActive(s.form));
    // Counting March gives the figures compared next.
    s.count(kMarch1, kMarch31);
    QCOMPARE(s.figures(), strs({ "585.7", "48", "6", "12" }));
    // The pickers move on; the export is of what the window shows.
    child<QDateEdit>(s.form, "DateTimePicker1")->setDate(kDay);

    const QString path = s.dir.filePath(QStringLiteral("三月.xlsx"));
    // The export runs after the first picker moved to kDay, yet must still hold March.
    QVERIFY(saveThrough(child<QPushButton>(s.form, "BtnExport"), path));
    // The path in the message uses the platform's native separators.
    QCOMPARE(s.messages.last(), QStringLiteral("导出完成：") + QDir::toNativeSeparators(path));
    const XlsxSheet sheet(path);
    QVERIFY2(sheet.error().isEmpty(), qPrintable(sheet.error()));
    // Six lines, a blank row, from, to, then the four totals.
    QCOMPARE(sheet.lastRow(), 1 + 6 + 1 + 6);
    // 1 heading + 6 lines + 1 blank puts the from date in row 9 and the to date in row 10.
    QCOMPARE(sheet.number(QStringLiteral("B9")), serialOf(2026, 3, 1));
    QCOMPARE(sheet.number(QStringLiteral("B10")), serialOf(2026, 3, 31));
    const QStringList shown = s.figures();
    // B11 to B14 hold the totals as the window's labels show them.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(sheet.text(QStringLiteral("B%1").arg(11 + i)), shown[i]);
    // The window is as it was.
    QCOMPARE(child<QDateEdit>(s.form, "DateTimePicker1")->date(), kDay);
    // Exporting changes neither the pickers nor the shown figures.
    QCOMPARE(s.figures(), shown);
}

void TestExportUi::statisticsExportCancelledInDialog()
{
    MarchStatistics s;
    QVERIFY(showActive(s.form));
    // An empty path cancels the dialog; no message follows.
    QVERIFY(saveThrough(child<QPushButton>(s.form, "BtnExport"), QString()));
    QVERIFY(s.messages.shown().isEmpty());
    // A name without a suffix gets the chosen kind's; CSV chosen by its filter.
    const QString path = s.dir.filePath(QStringLiteral("today"));
    bool asked = false;
    withModal([&] { child<QPushButton>(s.form, "BtnExport")->click(); },
              [&](QWidget &w) {
                  auto *dialog = qobject_cast<QFileDialog *>(&w);
                  QVERIFY(dialog);
                  asked = true;
                  // The operator picks the second kind in the list.
                  auto *kinds = child<QComboBox>(*dialog, "fileTypeCombo");
                  kinds->setFocus();
                  // One Down key moves the type list from the first filter to the second.
                  QTest::keyClick(kinds, Qt::Key_Down);
                  QCOMPARE(dialog->selectedNameFilter(), dialog->nameFilters().value(1));
                  dialog->selectFile(path);
                  static_cast<QDialog *>(dialog)->accept();
              });
    QVERIFY(asked);
    // The name without suffix gains ".csv" from the chosen filter.
    QCOMPARE(filesIn(s.dir.path()), QStringList { QStringLiteral("today.csv") });
    QFile csv(path + QStringLiteral(".csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark and the first two headings separated by a
    // comma.
    QVERIFY(csv.readAll().startsWith("\xEF\xBB\xBF序号,卡号"));
}

void TestExportUi::chartFollowsRange()
{
    MarchStatistics s; // opens on 14 March
    // Each sale came to its lines and was paid in cash, as a posted sale is:
    // the chart stacks what the tenders took.
    s.t.exec(
            QStringLiteral("UPDATE S_Sale SET PriceAll = (SELECT SUM(d.ProSalePrice*d.ProShuliang) "
                           "FROM S_SaleDetail d WHERE d.SaleID = S_Sale.SaleID)"));
    QVERIFY(showActive(s.form));
    s.showChart();
    // 266 is the day's sales once PriceAll equals the lines; the bar is the sum of the two stacked
    // parts.
    QCOMPARE(barValues(s.chart()), QList<double> { 266 });
    QCOMPARE(s.chart()->chart()->title(), QStringLiteral("每日销售额  2026-03-14"));
    const auto *stack = qobject_cast<QStackedBarSeries *>(s.chart()->chart()->series().value(0));
    QVERIFY(stack);
    // Two stacked sets per bar, labelled by tender.
    QCOMPARE(stack->barSets().size(), 2);
    QCOMPARE(stack->barSets()[0]->label(), QStringLiteral("现金"));
    QCOMPARE(stack->barSets()[1]->label(), QStringLiteral("储值卡"));

    // The month, one bar a day; the day's bar is the day's statistics.
    s.count(kMarch1, kMarch31);
    // One bar per March day, index = day − 1: 1st 89.9, 13th 179.8, 14th 266, 15th 50.
    QList<double> march(31, 0.0);
    march[0] = 89.9;
    march[12] = 179.8;
    march[13] = 266;
    march[14] = 50;
    QCOMPARE(barValues(s.chart()), march);
    // Bars over one month are labelled by day number.
    QCOMPARE(barLabels(s.chart()).first(), QStringLiteral("1"));
    QCOMPARE(barLabels(s.chart()).last(), QStringLiteral("31"));
    s.count(kDay.addDays(1), kDay.addDays(1));
    // The amount label shows 15 March's 50.
    QCOMPARE(s.figures().first(), QStringLiteral("50"));
    QCOMPARE(barValues(s.chart()), QList<double> { 50 });

    // Counted while the lines show: the chart is drawn when its page opens.
    child<QTabWidget>(s.form, "TabViews")->setCurrentIndex(0);
    // The count happens while the lines page shows; the chart is only drawn once showChart opens
    // its page.
    s.count(kDay.addDays(-1), kDay);
    s.showChart();
    QCOMPARE(barValues(s.chart()), QList<double>({ 179.8, 266 }));
    QCOMPARE(barLabels(s.chart()), strs({ "13", "14" }));

    // A quarter is charted month by month.
    s.count(QDate(2026, 1, 1), kMarch31);
    // 1 January to 31 March is charted per month: January and February are empty, March is 585.7.
    QCOMPARE(barValues(s.chart()), QList<double>({ 0, 0, 585.7 }));
    // Monthly bars are labelled year-month.
    QCOMPARE(barLabels(s.chart()), strs({ "2026-01", "2026-02", "2026-03" }));
}

void TestExportUi::chartKindsAndPicture()
{
    MarchStatistics s;
    QVERIFY(showActive(s.form));
    s.count(kMarch1, kMarch31);
    s.showChart();
    auto *kinds = child<QComboBox>(s.form, "ChartKind");
    // Four kinds: index 0 takings, 1 products, 2 brands, 3 assistants, judging by the values
    // checked below.
    QCOMPARE(kinds->count(), 4);

    // Horizontal bars: the best seller at the top, which is the end of the list.
    kinds->setCurrentIndex(1);
    QVERIFY(qobject_cast<QHorizontalBarSeries *>(s.chart()->chart()->series().value(0)));
    // Ascending amounts, so the highest, 269.7, is the last bar.
    QCOMPARE(barValues(s.chart()), QList<double>({ 30, 36.5, 50, 199.5, 269.7 }));
    QCOMPARE(barLabels(s.chart()).last(), QStringLiteral("衬衫, 白"));
    kinds->setCurrentIndex(2);
    // Brands are also listed lowest first.
    QCOMPARE(barValues(s.chart()), QList<double>({ 30, 249.5, 306.2 }));
    QCOMPARE(barLabels(s.chart()), strs({ "（无品牌）", "森林人", "雅衣" }));
    kinds->setCurrentIndex(3);
    // Assistants, by contrast, are listed highest first.
    QCOMPARE(barValues(s.chart()), QList<double>({ 286, 269.7, 30 }));
    QCOMPARE(barLabels(s.chart()), strs({ "小李", "小王", "（无营业员）" }));

    const QString path = s.dir.filePath(QStringLiteral("assistants.png"));
    // The picture saved is of the assistants chart, the kind last selected.
    QVERIFY(saveThrough(child<QPushButton>(s.form, "BtnSaveChart"), path));
    QCOMPARE(s.messages.last(), QStringLiteral("图片已保存：") + QDir::toNativeSeparators(path));
    const QImage picture(path);
    QVERIFY(!picture.isNull());
    // Divided by the pixel ratio, the picture matches the view's size, whatever the screen's
    // ratio.
    QCOMPARE(picture.size() / picture.devicePixelRatio(), s.chart()->size());
    // The picture is the only file written.
    QCOMPARE(filesIn(s.dir.path()), QStringList { QStringLiteral("assistants.png") });
}

void TestExportUi::memberListExportsInItsOrder()
{
    ExportShop shop;
    TMemberForm list(shop.ctx);
    QVERIFY(showActive(list));
    // CheckBox1 switches the list to spending order, as the expected cards below show.
    child<QCheckBox>(list, "CheckBox1")->click();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("members.csv"));
    QVERIFY(saveThrough(child<QPushButton>(list, "BtnExport"), path));
    QCOMPARE(shop.messages.last(), QStringLiteral("导出完成：") + QDir::toNativeSeparators(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    bool ok = false;
    // mid(3) drops the byte order mark without checking it.
    const QList<QStringList> records = parseCsv(QString::fromUtf8(file.readAll().mid(3)), &ok);
    QVERIFY(ok);
    // One heading plus four members.
    QCOMPARE(records.size(), 5);
    QStringList cards;
    // Starting at 1 skips the heading; field 1 is the card.
    for (int r = 1; r < records.size(); ++r)
        cards << records[r][1];
    // By spending: 3000, 1234.5, 50, 0.
    QCOMPARE(cards, strs({ "0003", "0001", "0002", "0004" }));
}

// The windows need a full application object, unlike the core tests.
QTEST_MAIN(TestExportUi)
#include "tst_export_ui.moc"
