// The catalogue, settings and statistics windows driven offscreen on the demo
// shop, and their commands on the main window.

#include "PostedSales.h"
#include "SalesHistory.h"
#include "ShopFixture.h"
#include "WidgetDriver.h"
#include "admin/Catalogue.h"
#include "admin/ListTableModel.h"
#include "admin/Operators.h"
#include "admin/ui/TFPro2.h"
#include "admin/ui/TFTongji.h"
#include "admin/ui/TOptionForm.h"
#include "app/WindowRegistry.h"
#include "app/ui/TMain.h"
#include "data/ProgramSettings.h"
#include "data/Query.h"
#include "sales/ui/TSale3Form.h"
#include "till/TillPrinterSettings.h"

#include <QAction>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace vxr;
using namespace vxr::test;

namespace {

// Splits a space-separated list into strings and drops empty pieces, so adjacent string literals
// joined over a line break still give one entry per word.
QStringList words(const char *list)
{
    return QString::fromUtf8(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Types over what the edit holds; text the keyboard driver cannot send as keys
// (Chinese) goes in as an input method would put it, through the edit's checks.
void enter(QLineEdit *edit, const QString &text)
{
    // A single code unit at or above 0x80 sends the whole text down the insert path. For example,
    // "6901001" is typed key by key, but "新品" is inserted in one go.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        type(edit, text);
        return;
    }
    // Selecting everything first makes insert() replace the old text, just as the typed path does.
    // QLineEdit::insert still applies the edit's validator and maximum length, so refused text is
    // treated the same way on both paths.
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
}

// Reads each horizontal header title from the view's model as a string, in column order.
QStringList columnTitles(const QTableView *grid)
{
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Widths come from the view, not the model, because column sizes are a property of the view.
QList<int> columnWidths(const QTableView *grid)
{
    QList<int> widths;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        widths << grid->columnWidth(c);
    return widths;
}

// Returns the display text of one model cell without touching the view.
QString cellText(const QTableView *grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

// Clicks the centre of the row's column-1 cell. visualRect() gives viewport coordinates, so the
// click is sent to the viewport rather than to the view itself.
void clickRow(QTableView *grid, int row)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// The catalogue window on the demo shop.
struct CatalogueDesk : ShopFixture
{
    // The base ShopFixture is built before this member, so ctx already exists when the catalogue
    // window is constructed on it.
    TFPro2 form { ctx };

    // Lookups are by object name inside the form; each call searches again rather than caching a
    // pointer.
    QPushButton *button(const char *name) { return child<QPushButton>(form, name); }
    QLineEdit *edit(const char *name) { return child<QLineEdit>(form, name); }
    QTableView *grid() { return child<QTableView>(form, "DBGrid1"); }

    // The buttons of the editor that show, in their order.
    QStringList visibleButtons()
    {
        // The result follows the fixed order of this list, not the on-screen layout. Tests compare
        // whole lists such as "BitBtn7 BitBtn8", so this order matters.
        QStringList shown;
        for (const char *name : { "BtnAppend", "BtnDelete", "BtnModify", "BitBtn7", "BitBtn8",
                                  "BtnPost", "BtnCancelModify" }) {
            if (button(name)->isVisible())
                shown << QLatin1String(name);
        }
        return shown;
    }
    bool editorEnabled()
    {
        // Tracks whether all thirteen widgets are enabled and whether none is. A mixed state logs
        // a warning and returns false, so only a fully enabled editor counts as editing.
        bool all = true, none = true;
        for (const char *name :
             { "ComboBox3", "ComboBox4", "ComboBox5", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6",
               "Edit7", "Edit8", "Edit9", "CheckBox2", "CheckBox3" }) {
            const bool enabled = child(form, name)->isEnabled();
            all = all && enabled;
            none = none && !enabled;
        }
        if (!all && !none)
            qWarning("the editor is partly enabled");
        return all;
    }
    void find(const QString &text)
    {
        // Searches as an operator would: fills the search box, then presses the find button.
        enter(edit("Edit1"), text);
        button("BtnFind")->click();
    }
    // Counts every row in Pro2, including products hidden from sale. That is why it can differ
    // from the grid's row count.
    qint64 products() { return number(QStringLiteral("select count(*) as n from Pro2")); }
};

// The settings window, and the sale window that uses what it saves.
struct SettingsDesk : ShopFixture
{
    // The settings window, built on the shared ctx. Tests read its saved values both from the
    // database and from the fixture's in-memory settings.
    TOptionForm form { ctx };

    QTabWidget *pages() { return child<QTabWidget>(form, "PageControl1"); }
    QTableView *grid(const char *name) { return child<QTableView>(form, name); }
    ListTableModel *list(const char *gridName)
    {
        // qobject_cast yields null if the grid's model is not a ListTableModel. Callers
        // dereference the result directly.
        return qobject_cast<ListTableModel *>(grid(gridName)->model());
    }
    QToolButton *navigatorButton(const char *navigator, const char *name)
    {
        // Finds the named navigator widget first, then the tool button inside it. This keeps
        // identically named buttons such as nbPost apart across the seven navigators.
        return child<QToolButton>(*child(form, navigator), name);
    }
};

} // namespace

// Each private slot runs as a Qt Test function. A slot ending in _data supplies the rows that the
// same-named slot fetches with QFETCH.
class TestAdminUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void catalogueOpening();
    void catalogueModes_data();
    void catalogueModes();
    void catalogueAddsAndStaysInAddMode();
    void catalogueEditsStopAtWhatTheSaveTakes_data();
    void catalogueEditsStopAtWhatTheSaveTakes();
    void catalogueSearchThenModify();
    void catalogueNothingSelected();
    void catalogueCellClickAndDelete();
    void catalogueTagsOfTheListedProducts();

    void settingsSalesMode_data();
    void settingsSalesMode();
    void settingsSalesModeReadAgainOnItsPage();
    void settingsPagesAndGrids();
    void settingsSaves();
    void settingsTopUpConfirmLimit();
    void settingsTillPrintersKeptOnThisTill();
    void operatorsGridPasswordRule();
    void gridRowsAddedAndRefused();
    void pointsRateCountsAtOnce();

    void statisticsWindow();
    void statisticsByTender();
    void statisticsChartCashIsWhatTheTendersTook();
    void closedByButtonsAndCloseBoxOnly_data();
    void closedByButtonsAndCloseBoxOnly();
    void mainWindowCommands();
};

// Hides one of the ten demo products before the first load. The grid should then list nine rows,
// skipping it.
void TestAdminUi::catalogueOpening()
{
    CatalogueDesk d;
    // The update runs before showActive() so that the window's first query already sees the
    // product as not for sale.
    d.t.exec(QStringLiteral("update Pro2 set Pro2Show = 0 where Pro2Card = '6901002'"));
    QVERIFY(showActive(d.form));
    QCOMPARE(d.form.windowTitle(), QStringLiteral("产品管理"));
    QCOMPARE(d.form.size(), QSize(881, 660));
    QCOMPARE(columnTitles(d.grid()),
             words("序号 编码 产品名 分类 品牌 单位 零售价 批发价 是否特价 是否销售"));
    QCOMPARE(columnWidths(d.grid()), QList<int>({ 60, 90, 230, 60, 80, 38, 70, 70, 50, 50 }));
    // Nine rows are the ten demo products minus 6901002. Row 1 is therefore 6901003.
    QCOMPARE(d.grid()->model()->rowCount(), 9);
    QCOMPARE(cellText(d.grid(), 0, 1), QStringLiteral("6901001"));
    QCOMPARE(cellText(d.grid(), 1, 1), QStringLiteral("6901003"));
    QCOMPARE(child<QComboBox>(d.form, "ComboBox6")->currentText(), QStringLiteral("产品名"));
    // Collects every item text of a named combo box in order, including items that are not
    // current.
    const auto items = [&d](const char *name) {
        auto *list = child<QComboBox>(d.form, name);
        QStringList all;
        for (int i = 0; i < list->count(); ++i)
            all << list->itemText(i);
        return all;
    };
    QCOMPARE(items("ComboBox1"), words("全部分类 上衣 裤子 裙装 外套"));
    QCOMPARE(items("ComboBox2"), words("全部品牌 雅衣 森林人 简约风"));
    QCOMPARE(items("ComboBox3"), words("上衣 裤子 裙装 外套"));
    QCOMPARE(items("ComboBox5"), words("件 条 套"));
    // The editor starts empty.
    for (const char *name : { "ComboBox3", "ComboBox4", "ComboBox5" })
        QCOMPARE(child<QComboBox>(d.form, name)->currentIndex(), -1);
    QVERIFY(!child(d.form, "LSql")->isVisible());
    QVERIFY(!child<QCheckBox>(d.form, "CheckBox1")->isChecked());
    QVERIFY(d.messages.shown().isEmpty());

    // Products not for sale show once the box is checked and "全部" pressed.
    child<QCheckBox>(d.form, "CheckBox1")->setChecked(true);
    d.button("BtnAll")->click();
    QCOMPARE(d.grid()->model()->rowCount(), 10);
    // A second point in a price is refused as it is typed.
    d.button("BtnAppend")->click();
    QTest::keyClicks(d.edit("Edit6"), QStringLiteral("1.5.0"));
    QCOMPARE(d.edit("Edit6")->text(), QStringLiteral("1.50"));
}

void TestAdminUi::catalogueModes_data()
{
    // clicks names buttons to press in order, with "grid" meaning a click on a grid row. shown is
    // the expected list of visible editor buttons. editing says whether the whole editor should be
    // enabled.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("editing");

    const QStringList browse = words("BtnAppend BtnDelete BtnModify");
    QTest::newRow("opening") << QStringList() << browse << false;
    QTest::newRow("add") << words("BtnAppend") << words("BitBtn7 BitBtn8") << true;
    QTest::newRow("add cancelled") << words("BtnAppend BitBtn8") << browse << false;
    // Saving an empty new product is refused and the window stays in add mode. The editor
    // therefore stays enabled with the add buttons shown.
    QTest::newRow("empty add refused")
            << words("BtnAppend BitBtn7") << words("BitBtn7 BitBtn8") << true;
    QTest::newRow("modify") << words("BtnModify") << words("BtnPost BtnCancelModify") << true;
    QTest::newRow("modify cancelled") << words("BtnModify BtnCancelModify") << browse << false;
    // Find, BtnAll, special offers and a grid click each leave add or modify mode and return to
    // the three browse buttons.
    QTest::newRow("find ends add") << words("BtnAppend BtnFind") << browse << false;
    QTest::newRow("all ends modify") << words("BtnModify BtnAll") << browse << false;
    QTest::newRow("special offers end add")
            << words("BtnAppend BtnSpecialPrice") << browse << false;
    QTest::newRow("grid click ends modify") << words("BtnModify grid") << browse << false;
}

void TestAdminUi::catalogueModes()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, shown);
    QFETCH(bool, editing);

    CatalogueDesk d;
    QVERIFY(showActive(d.form));
    // The name "grid" clicks row 2. Every other name is pressed as a button, so each data row can
    // mix both kinds of click.
    for (const QString &name : clicks) {
        if (name == QLatin1String("grid"))
            clickRow(d.grid(), 2);
        else
            d.button(qPrintable(name))->click();
    }
    QCOMPARE(d.visibleButtons(), shown);
    QCOMPARE(d.editorEnabled(), editing);
    // No row saves or deletes anything, the refused empty add included, so the product count stays
    // at ten.
    QCOMPARE(d.products(), 10);
    // Esc closes nothing, in any mode.
    QTest::keyClick(&d.form, Qt::Key_Escape);
    QVERIFY(d.form.isVisible());
}

void TestAdminUi::catalogueAddsAndStaysInAddMode()
{
    CatalogueDesk d;
    QVERIFY(showActive(d.form));
    d.button("BtnAppend")->click();
    // Pressing add moves focus to the code field, selects the first category and checks CheckBox3
    // by default.
    QCOMPARE(focusName(d.form), QStringLiteral("Edit2"));
    QCOMPARE(child<QComboBox>(d.form, "ComboBox3")->currentText(), QStringLiteral("上衣"));
    QVERIFY(child<QCheckBox>(d.form, "CheckBox3")->isChecked());
    QVERIFY(!child<QCheckBox>(d.form, "CheckBox2")->isChecked());

    // A refused product keeps its texts and sends the operator to the field.
    enter(d.edit("Edit2"), QStringLiteral("6901001"));
    enter(d.edit("Edit3"), QStringLiteral("新品"));
    enter(d.edit("Edit4"), QStringLiteral("XP"));
    d.button("BitBtn7")->click();
    QCOMPARE(d.messages.last(), QStringLiteral("零售价不能为空！"));
    QCOMPARE(focusName(d.form), QStringLiteral("Edit6"));
    // Once a price is given, the duplicate code is refused next. Focus returns to Edit2 and the
    // other fields keep their text, so nothing needs retyping.
    enter(d.edit("Edit6"), QStringLiteral("59"));
    d.button("BitBtn7")->click();
    QCOMPARE(d.messages.last(), Catalogue::DuplicateOnAdd);
    QCOMPARE(focusName(d.form), QStringLiteral("Edit2"));
    QCOMPARE(d.edit("Edit3")->text(), QStringLiteral("新品"));
    QCOMPARE(d.products(), 10);

    // Added not for sale: reported, but the list of products for sale lacks it.
    enter(d.edit("Edit2"), QStringLiteral("N1"));
    child<QCheckBox>(d.form, "CheckBox3")->setChecked(false);
    d.button("BitBtn7")->click();
    QCOMPARE(d.messages.last(),
             QStringLiteral("添加成功！暂不销售的产品，只有选中上面的选择框才能显示。"));
    // The table grows to eleven rows but the grid stays at ten. The new product is not for sale
    // and the list was loaded without CheckBox1.
    QCOMPARE(d.products(), 11);
    QCOMPARE(d.number(QStringLiteral("select Pro2Show as n from Pro2 where Pro2Card = 'N1'")), 0);
    QCOMPARE(d.grid()->model()->rowCount(), 10);
    // The window stays in add mode, and the editor is reset for the next entry: code cleared and
    // CheckBox3 checked again.
    QCOMPARE(d.visibleButtons(), words("BitBtn7 BitBtn8"));
    QCOMPARE(d.edit("Edit2")->text(), QString());
    QVERIFY(child<QCheckBox>(d.form, "CheckBox3")->isChecked());

    // The next one is for sale and shows at once.
    enter(d.edit("Edit2"), QStringLiteral("N2"));
    enter(d.edit("Edit3"), QStringLiteral("新品二"));
    enter(d.edit("Edit4"), QStringLiteral("XPE"));
    enter(d.edit("Edit6"), QStringLiteral("19.9"));
    d.button("BitBtn7")->click();
    // The product for sale appears at once as the eleventh row, index 10. Its price is shown as
    // typed, "19.9".
    QCOMPARE(d.grid()->model()->rowCount(), 11);
    QCOMPARE(cellText(d.grid(), 10, 1), QStringLiteral("N2"));
    QCOMPARE(cellText(d.grid(), 10, 6), QStringLiteral("19.9"));
}

void TestAdminUi::catalogueEditsStopAtWhatTheSaveTakes_data()
{
    // edit is the field's object name, column is the Pro2 column it is saved to, and limit is the
    // largest character count the field accepts.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("limit");
    QTest::newRow("产品名") << "Edit3"
                            << "Pro2Name" << 100;
    QTest::newRow("拼音首字母") << "Edit4"
                                << "Pro2PinYing" << 50;
    QTest::newRow("产地") << "Edit8"
                          << "Pro2Chandi" << 50;
    QTest::newRow("备注") << "Edit9"
                          << "Pro2Other" << 150;
}

void TestAdminUi::catalogueEditsStopAtWhatTheSaveTakes()
{
    QFETCH(QString, edit);
    QFETCH(QString, column);
    QFETCH(int, limit);

    CatalogueDesk d;
    QVERIFY(showActive(d.form));
    d.button("BtnAppend")->click();
    enter(d.edit("Edit2"), QStringLiteral("N9"));
    enter(d.edit("Edit3"), QStringLiteral("新品"));
    enter(d.edit("Edit4"), QStringLiteral("XP"));
    enter(d.edit("Edit6"), QStringLiteral("59"));
    // Typed one by one, the keys past the limit go nowhere; what stays is saved whole.
    auto *field = d.edit(edit.toLatin1().constData());
    field->clear();
    // Sends limit + 3 keys, for example 103 for Edit3 with limit 100. The last three must be
    // dropped.
    typeKeys(field, QString(limit + 3, QLatin1Char('x')));
    QCOMPARE(field->text(), QString(limit, QLatin1Char('x')));
    d.button("BitBtn7")->click();
    // If the save fails, the last message shown becomes the failure text, which makes the cause
    // visible.
    QVERIFY2(d.products() == 11, qPrintable(d.messages.last()));
    // The stored length must equal the limit exactly, so the save neither cuts the text further
    // nor rejects it.
    QCOMPARE(d.number(QStringLiteral("select length(%1) as n from Pro2 where Pro2Card = 'N9'")
                              .arg(column)),
             qint64(limit));
}

void TestAdminUi::catalogueSearchThenModify()
{
    CatalogueDesk d;
    QVERIFY(showActive(d.form));
    // The search for "裤" matches two products. Modify then loads the first row, 6901003, into the
    // editor.
    d.find(QStringLiteral("裤"));
    QCOMPARE(d.grid()->model()->rowCount(), 2);
    d.button("BtnModify")->click();
    QCOMPARE(d.edit("Edit2")->text(), QStringLiteral("6901003"));
    QCOMPARE(d.edit("Edit6")->text(), QStringLiteral("199"));
    QCOMPARE(child<QComboBox>(d.form, "ComboBox4")->currentText(), QStringLiteral("雅衣"));

    // Taking another product's code is refused; keeping its own is not.
    enter(d.edit("Edit2"), QStringLiteral("6901004"));
    d.button("BtnPost")->click();
    QCOMPARE(d.messages.last(), Catalogue::DuplicateOnModify);
    QCOMPARE(d.visibleButtons(), words("BtnPost BtnCancelModify"));
    // Restoring the product's own code passes the duplicate check, so only a code held by another
    // product is refused.
    enter(d.edit("Edit2"), QStringLiteral("6901003"));
    enter(d.edit("Edit3"), QStringLiteral("牛仔长裤"));
    d.button("BtnPost")->click();
    QCOMPARE(d.messages.last(), QStringLiteral("修改成功！"));
    // The search runs again, not the list of all products.
    QCOMPARE(d.grid()->model()->rowCount(), 2);
    QCOMPARE(cellText(d.grid(), 0, 2), QStringLiteral("牛仔长裤"));
    QCOMPARE(d.visibleButtons(), words("BtnAppend BtnDelete BtnModify"));
}

// The search matches nothing, so the grid is empty and there is no current row.
void TestAdminUi::catalogueNothingSelected()
{
    CatalogueDesk d;
    QVERIFY(showActive(d.form));
    d.find(QStringLiteral("没有这种产品"));
    QCOMPARE(d.grid()->model()->rowCount(), 0);
    // Modify with no row selected is refused with a message. The browse buttons stay and the
    // editor stays disabled.
    d.button("BtnModify")->click();
    QCOMPARE(d.messages.last(), QStringLiteral("请先在列表中选择要修改的产品！"));
    QCOMPARE(d.visibleButtons(), words("BtnAppend BtnDelete BtnModify"));
    QVERIFY(!d.editorEnabled());
    // Delete with nothing selected still shows the success text, but the product count stays at
    // ten.
    d.button("BtnDelete")->click();
    QCOMPARE(d.messages.last(), QStringLiteral("删除产品成功！"));
    QCOMPARE(d.products(), 10);
}

void TestAdminUi::catalogueCellClickAndDelete()
{
    CatalogueDesk d;
    // Hides the category of the clicked product from the selection lists before the window loads.
    d.t.exec(QStringLiteral("update SL_ProSort set ProSortShow = 0 where ProSortName = '裤子'"));
    QVERIFY(showActive(d.form));
    // Row 2 is 6901003 here, because no product is hidden in this test and the first three rows
    // are 6901001 to 6901003.
    clickRow(d.grid(), 2);
    QCOMPARE(d.edit("Edit2")->text(), QStringLiteral("6901003"));
    QCOMPARE(d.edit("Edit5")->text(), QStringLiteral("80"));
    // Its category is hidden from the lists: nothing is selected.
    QCOMPARE(child<QComboBox>(d.form, "ComboBox3")->currentIndex(), -1);
    QCOMPARE(child<QComboBox>(d.form, "ComboBox5")->currentText(), QStringLiteral("条"));
    // A grid click only fills the editor for viewing; it stays disabled until modify is pressed.
    QVERIFY(!d.editorEnabled());

    // Deleting removes the row from Pro2 and reloads the grid, so 6901004 moves up into row 2.
    d.button("BtnDelete")->click();
    QCOMPARE(d.messages.last(), QStringLiteral("删除产品成功！"));
    QCOMPARE(d.products(), 9);
    QCOMPARE(d.number(QStringLiteral("select count(*) as n from Pro2 where Pro2Card = '6901003'")),
             0);
    QCOMPARE(d.grid()->model()->rowCount(), 9);
    QCOMPARE(cellText(d.grid(), 2, 1), QStringLiteral("6901004"));
}

void TestAdminUi::settingsSalesMode_data()
{
    // stored is the raw SaoMaYes text written to the row, scanning is whether CheckBox2 should be
    // checked, and chosen is the radio button expected to be selected.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("scanning");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("1") << "1" << true << "rbSingle";
    QTest::newRow("2") << "2" << true << "rbTwoFunc";
    QTest::newRow("3") << "3" << true << "rbOtherFunc";
    QTest::newRow("2 with blanks") << " 2 " << true << "rbTwoFunc";
    // "0" and empty text both turn scanning off and leave rbSingle selected.
    QTest::newRow("0") << "0" << false << "rbSingle";
    QTest::newRow("empty") << "" << false << "rbSingle";
}

void TestAdminUi::settingsSalesMode()
{
    QFETCH(QString, stored);
    QFETCH(bool, scanning);
    QFETCH(QString, chosen);

    SettingsDesk d;
    // Writes the mode straight to the database row through a bound parameter, so text with blanks
    // or empty text is stored as given.
    Query(d.db(), QStringLiteral("update DataSeting set SaoMaYes = :m"))
            .bind(QStringLiteral(":m"), stored)
            .exec();
    // The memory says otherwise: the window reads the row.
    d.settings.SaoMaYes = QStringLiteral("1");
    QVERIFY(showActive(d.form));
    QCOMPARE(child<QCheckBox>(d.form, "CheckBox2")->isChecked(), scanning);
    QCOMPARE(child(d.form, "GroupBox6")->isVisible(), scanning);
    QVERIFY(child<QRadioButton>(d.form, qPrintable(chosen))->isChecked());

    // Saving unchanged stores the mode shown.
    child<QPushButton>(d.form, "BitBtn1")->click();
    QCOMPARE(d.messages.last(), QStringLiteral("设置成功!"));
    // The save trims the text shown and stores "0" when scanning is off. For example, " 2 " is
    // saved as "2" and the empty text as "0".
    const QString expected = scanning ? stored.trimmed() : QStringLiteral("0");
    QCOMPARE(readSalesMode(d.db()), expected);
    QCOMPARE(d.settings.SaoMaYes, expected);
}

void TestAdminUi::settingsSalesModeReadAgainOnItsPage()
{
    SettingsDesk d;
    QVERIFY(showActive(d.form));
    QVERIFY(child<QRadioButton>(d.form, "rbSingle")->isChecked());
    // The row changes while the window is open. Switching to another page and back must reread it,
    // so rbOtherFunc becomes selected.
    d.t.exec(QStringLiteral("update DataSeting set SaoMaYes = '3'"));
    d.pages()->setCurrentWidget(child(d.form, "TabSheet2"));
    d.pages()->setCurrentWidget(child(d.form, "TabSheet6"));
    QVERIFY(child<QRadioButton>(d.form, "rbOtherFunc")->isChecked());

    auto *scan = child<QCheckBox>(d.form, "CheckBox2");
    // Unchecking scanning hides the mode group. Checking it again shows the group with rbSingle
    // selected, not the mode read earlier.
    scan->click();
    QVERIFY(!child(d.form, "GroupBox6")->isVisible());
    scan->click();
    QVERIFY(child(d.form, "GroupBox6")->isVisible());
    QVERIFY(child<QRadioButton>(d.form, "rbSingle")->isChecked());
}

void TestAdminUi::settingsPagesAndGrids()
{
    SettingsDesk d;
    QVERIFY(showActive(d.form));
    QCOMPARE(d.form.windowTitle(), QStringLiteral("设置"));
    // Gathers every tab title in order and compares them with the nine expected pages.
    QStringList titles;
    for (int i = 0; i < d.pages()->count(); ++i)
        titles << d.pages()->tabText(i);
    QCOMPARE(titles,
             words("操作员管理 导购管理 店名管理 品牌管理 分类管理 基本设置 折扣管理 打印设置 "
                   "支付方式"));
    // With no page remembered yet, the window opens on TabSheet6.
    QCOMPARE(d.pages()->currentWidget()->objectName(), QStringLiteral("TabSheet6"));

    // Each entry gives a grid's object name, its space-separated column titles and the expected
    // column widths.
    const std::tuple<const char *, const char *, QList<int>> grids[] = {
        { "DBGrid1", "序号 操作员 密码 权限", { 100, 120, 120, 80 } },
        { "DBGrid2", "序号 姓名", { 100, 280 } },
        { "DBGrid3", "序号 店名", { 120, 280 } },
        { "DBGrid4", "序号 品牌", { 120, 260 } },
        { "DBGrid5", "序号 分类", { 120, 280 } },
        { "DBGrid6", "序号 折扣 默认折扣", { 120, 120, 120 } },
        { "DBGrid7", "序号 支付方式 显示 顺序", { 100, 200, 100, 100 } },
    };
    for (const auto &[name, titleText, widths] : grids) {
        QCOMPARE(columnTitles(d.grid(name)), words(titleText));
        QCOMPARE(columnWidths(d.grid(name)), widths);
    }
    // Three brands come from the demo shop. Later in this test, a brand inserted while the window
    // is closed raises this to four.
    QCOMPARE(d.grid("DBGrid4")->model()->rowCount(), 3);
    QCOMPARE(cellText(d.grid("DBGrid6"), 2, 1), QStringLiteral("0.9"));
    // Cash and the card are not the shop's to list.
    QCOMPARE(d.grid("DBGrid7")->model()->rowCount(), 3);
    QCOMPARE(cellText(d.grid("DBGrid7"), 1, 1), QStringLiteral("微信"));
    // Each navigator: nine buttons, none that deletes.
    for (int n = 1; n <= 7; ++n) {
        QWidget *navigator = child(d.form, qPrintable(QStringLiteral("DBNavigator%1").arg(n)));
        QStringList names;
        for (const QToolButton *b : navigator->findChildren<QToolButton *>())
            names << b->objectName();
        QCOMPARE(names,
                 words("nbFirst nbPrior nbNext nbLast nbInsert nbEdit nbPost nbCancel "
                       "nbRefresh"));
    }

    // The page last shown comes back at the next opening.
    d.pages()->setCurrentWidget(child(d.form, "TabSheet4"));
    d.form.close();
    d.t.exec(QStringLiteral("INSERT INTO SL_Brand (BrandName) VALUES ('新到')"));
    QVERIFY(showActive(d.form));
    QCOMPARE(d.pages()->currentWidget()->objectName(), QStringLiteral("TabSheet4"));
    QCOMPARE(d.grid("DBGrid4")->model()->rowCount(), 4);
}

void TestAdminUi::settingsSaves()
{
    SettingsDesk d;
    QVERIFY(showActive(d.form));
    QCOMPARE(child<QLineEdit>(d.form, "Edit1")->text(), QStringLiteral("100"));
    QCOMPARE(child<QLineEdit>(d.form, "Edit2")->text(), QStringLiteral("1"));
    QVERIFY(child<QRadioButton>(d.form, "RadioButton2")->isChecked());
    QVERIFY(child<QRadioButton>(d.form, "RadioButton5")->isChecked());
    QCOMPARE(child<QLineEdit>(d.form, "biaoti")->text(), QStringLiteral("Vexaro服装店"));

    // "2.5" is refused for the points setting. Focus goes to Edit2 and the in-memory value keeps
    // its old 1.
    enter(child<QLineEdit>(d.form, "Edit2"), QStringLiteral("2.5"));
    child<QPushButton>(d.form, "BitBtn1")->click();
    QCOMPARE(d.messages.last(), QStringLiteral("积分设置只能是数字"));
    QCOMPARE(focusName(d.form), QStringLiteral("Edit2"));
    QCOMPARE(d.settings.JifenSeting, 1);

    enter(child<QLineEdit>(d.form, "Edit1"), QStringLiteral("50"));
    enter(child<QLineEdit>(d.form, "Edit2"), QStringLiteral("20"));
    child<QRadioButton>(d.form, "RadioButton1")->click();
    child<QRadioButton>(d.form, "rbTwoFunc")->click();
    child<QPushButton>(d.form, "BitBtn1")->click();
    QCOMPARE(d.messages.last(), QStringLiteral("设置成功!"));
    ShopSettings row;
    loadShopSettings(d.db(), row);
    // The same checks run on both the in-memory settings and a fresh load from the row, so memory
    // and database must agree.
    for (const ShopSettings &s : { d.settings, row }) {
        QCOMPARE(s.CashSeting, 50);
        QCOMPARE(s.JifenSeting, 20);
        QCOMPARE(s.JifenModiYesOrNo, 1);
        QCOMPARE(s.JinEModiYesOrNo, 0);
        QCOMPARE(s.SaoMaYes, QStringLiteral("2"));
    }

    // The print page has its own save button, BitBtn2. Its success message ends with a full-width
    // mark, unlike the one on BitBtn1.
    d.pages()->setCurrentWidget(child(d.form, "TabSheet8"));
    child<QCheckBox>(d.form, "CheckBox1")->setChecked(true);
    child<QRadioButton>(d.form, "RadioButton6")->click();
    enter(child<QLineEdit>(d.form, "biaoti"), QStringLiteral("新店 "));
    enter(child<QLineEdit>(d.form, "piaowei2"), QStringLiteral(" 欢迎 "));
    child<QPushButton>(d.form, "BitBtn2")->click();
    QCOMPARE(d.messages.last(), QStringLiteral("设置成功！"));
    // Memory keeps the texts exactly as typed, with their spaces. piaowei1 was not edited and
    // keeps its stored text.
    QCOMPARE(d.settings.PrintYesOrNo, 1);
    QCOMPARE(d.settings.PrintBig, 2);
    QCOMPARE(d.settings.Biaoti, QStringLiteral("新店 "));
    QCOMPARE(d.settings.piaowei2, QStringLiteral(" 欢迎 "));
    QCOMPARE(d.settings.piaowei1, QStringLiteral("谢谢惠顾，欢迎再来！"));
    // Reloaded from the row, piaowei2 has lost its surrounding blanks, so the stored value and the
    // in-memory value differ here.
    loadShopSettings(d.db(), row);
    QCOMPARE(row.PrintBig, 2);
    QCOMPARE(row.piaowei2, QStringLiteral("欢迎"));
}

void TestAdminUi::catalogueTagsOfTheListedProducts()
{
    CatalogueDesk d;
    QVERIFY(showActive(d.form));
    // Nobody to print them: no button.
    QVERIFY(!d.button("BtnPrintTags")->isVisible());

    QList<TagProduct> handed;
    int current = -1;
    // The callback records the products it is given and the index of the chosen one, and checks
    // that the form is passed as parent.
    d.form.setTagPrinting([&](QWidget *parent, const QList<TagProduct> &products, int chosen) {
        QCOMPARE(parent, &d.form);
        handed = products;
        current = chosen;
    });
    QVERIFY(d.button("BtnPrintTags")->isVisible());
    QCOMPARE(d.button("BtnPrintTags")->text(), QStringLiteral("打印标签"));
    // Row 1 selects 6901002, and the callback must receive that index, 1, as the chosen product.
    clickRow(d.grid(), 1);
    d.button("BtnPrintTags")->click();
    QStringList codes;
    for (const TagProduct &p : handed)
        codes << p.code;
    // All ten listed products are passed in grid order, not only the selected one.
    QCOMPARE(codes,
             words("6901001 6901002 6901003 6901004 6901005 6901006 6901007 6901008 "
                   "6901009 6901010"));
    QCOMPARE(current, 1);
    QCOMPARE(handed[1].name, QStringLiteral("修身衬衫"));
    QCOMPARE(handed[1].price, Money::fromWhole(158));
    QCOMPARE(handed[1].brand, QStringLiteral("森林人"));
    // Each product is passed with one copy.
    QCOMPARE(handed[1].copies, 1);
    QCOMPARE(handed[9].price, Money::parseOrRefuse(u"19.9"));

    // The products a search shows, and only those.
    d.find(QStringLiteral("牛仔"));
    d.button("BtnPrintTags")->click();
    QCOMPARE(handed.size(), 1);
    QCOMPARE(handed[0].code, QStringLiteral("6901003"));
    QCOMPARE(current, 0);
    QVERIFY(d.messages.shown().isEmpty());
}

void TestAdminUi::settingsTillPrintersKeptOnThisTill()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("till.ini"));
    // The till settings file lives in a temporary directory named through VXR_TILL_SETTINGS. This
    // variable is set before the window is built.
    qputenv("VXR_TILL_SETTINGS", file.toUtf8());
    // Stores a tag printer name and the 50×30 size beforehand, so the window must show what this
    // till saved.
    TillPrinterSettings before;
    before.tagPrinter = QStringLiteral("标签机");
    before.tagSize = TagSize::Mm50x30;
    before.save(file);

    SettingsDesk d;
    QVERIFY(showActive(d.form));
    d.pages()->setCurrentWidget(child(d.form, "TabSheet8"));
    auto *printer = child<QComboBox>(d.form, "cb_TagPrinter");
    auto *size = child<QComboBox>(d.form, "cb_TagSize");
    auto *drawer = child<QCheckBox>(d.form, "cb_DrawerOnReceipt");
    // A printer that is not there now stays chosen; the default printer first.
    QCOMPARE(printer->itemText(0), QStringLiteral("默认打印机"));
    QCOMPARE(printer->currentText(), QStringLiteral("标签机"));
    QStringList sizes;
    for (int i = 0; i < size->count(); ++i)
        sizes << size->itemText(i);
    QCOMPARE(sizes,
             (QStringList { QStringLiteral("40×30 mm"), QStringLiteral("50×30 mm"),
                            QStringLiteral("60×40 mm") }));
    QCOMPARE(size->currentText(), QStringLiteral("50×30 mm"));
    QVERIFY(!drawer->isChecked());
    // The receipt's own controls are all still there.
    for (const char *name : { "CheckBox1", "RadioButton5", "RadioButton6", "biaoti", "piaowei1",
                              "piaowei5", "BitBtn2" })
        QVERIFY2(child(d.form, name)->isVisible(), name);

    // Choosing item 0, the default printer, is saved as an empty name. Index 2 is saved as the
    // 60×40 size.
    printer->setCurrentIndex(0);
    size->setCurrentIndex(2);
    drawer->setChecked(true);
    child<QPushButton>(d.form, "BitBtn2")->click();
    QCOMPARE(d.messages.last(), QStringLiteral("设置成功！"));
    // Loading the file again shows that the print page's save wrote the till values to that file.
    const TillPrinterSettings after = TillPrinterSettings::load(file);
    QCOMPARE(after.tagPrinter, QString());
    QCOMPARE(after.tagSize, TagSize::Mm60x40);
    QVERIFY(after.drawerOnReceiptPrinter);
}

void TestAdminUi::settingsTopUpConfirmLimit()
{
    SettingsDesk d;
    QVERIFY(showActive(d.form));
    auto *limit = child<QLineEdit>(d.form, "edtTopUpLimit");
    QCOMPARE(limit->text(), QStringLiteral("5000"));

    // A lone point is no amount: refused, nothing written, the field focused.
    enter(child<QLineEdit>(d.form, "Edit1"), QStringLiteral("60"));
    enter(limit, QStringLiteral("."));
    child<QPushButton>(d.form, "BitBtn1")->click();
    QCOMPARE(d.messages.last(), QStringLiteral("充值确认金额只能是不小于0的数字"));
    QCOMPARE(focusName(d.form), QStringLiteral("edtTopUpLimit"));
    QCOMPARE(d.settings.CashSeting, 100);
    QCOMPARE(ProgramSettings(d.db()).topUpConfirmLimit(), Money::fromWhole(5000));

    // Money is typed to the cent: a third decimal is refused in words.
    enter(limit, QStringLiteral("800.555"));
    QCOMPARE(limit->text(), QStringLiteral("800.55"));
    QCOMPARE(d.messages.last(),
             QStringLiteral("“800.555”的小数位数太多，输入的金额最多两位小数（到分）。"));

    // Letters never reach the field.
    enter(limit, QStringLiteral("8x00.5"));
    QCOMPARE(limit->text(), QStringLiteral("800.5"));
    child<QPushButton>(d.form, "BitBtn1")->click();
    QCOMPARE(d.messages.last(), QStringLiteral("设置成功!"));
    QCOMPARE(ProgramSettings(d.db()).topUpConfirmLimit(), *Money::parse(QStringLiteral("800.5")));
    QCOMPARE(d.settings.CashSeting, 60);

    // Saved again over the stored row, and shown at the next opening.
    enter(limit, QStringLiteral("0"));
    child<QPushButton>(d.form, "BitBtn1")->click();
    QCOMPARE(ProgramSettings(d.db()).topUpConfirmLimit(), Money());
    d.form.close();
    QVERIFY(showActive(d.form));
    QCOMPARE(limit->text(), QStringLiteral("0"));
}

void TestAdminUi::operatorsGridPasswordRule()
{
    SettingsDesk d;
    QVERIFY(showActive(d.form));
    d.pages()->setCurrentWidget(child(d.form, "TabSheet1"));
    QTableView *grid = d.grid("DBGrid1");
    QCOMPARE(child<QLabel>(d.form, "Label1")->text(),
             QStringLiteral("注：操作员权限，99为管理员，1为销售员"));
    // Every password cell shows the mask, never the stored value.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        QCOMPARE(cellText(grid, r, 2), ListTableModel::PasswordMask);

    // The operator types a new password into the cell of "sales" and posts the
    // row without leaving the cell.
    const int sales = cellText(grid, 0, 1) == QLatin1String("sales") ? 0 : 1;
    const QModelIndex cell = grid->model()->index(sales, 2);
    grid->setFocus();
    grid->setCurrentIndex(cell);
    // Opening the cell editor gives a password-echo line edit that starts empty, not filled with
    // the mask.
    grid->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(cell));
    QVERIFY(editor);
    QCOMPARE(editor->echoMode(), QLineEdit::Password);
    QCOMPARE(editor->text(), QString());
    QTest::keyClicks(editor, QStringLiteral("neu2"));
    // Posting from the navigator while the editor is still open must commit the typed text and end
    // editing without a message.
    d.navigatorButton("DBNavigator1", "nbPost")->click();
    QVERIFY(!d.list("DBGrid1")->isEditing());
    QVERIFY(d.messages.shown().isEmpty());
    QCOMPARE(cellText(grid, sales, 2), ListTableModel::PasswordMask);

    // Signing in checks the stored result: the new password works and the old one, "sales", no
    // longer does.
    const Operators operators(d.db());
    QVERIFY(operators.signIn(QStringLiteral("sales"), QStringLiteral("neu2")));
    QVERIFY(!operators.signIn(QStringLiteral("sales"), QStringLiteral("sales")));
    // Opening again shows the mask, never what is stored.
    d.form.close();
    QVERIFY(showActive(d.form));
    // After reopening, no cell in any of the four columns contains '$'.
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        for (int c = 0; c < 4; ++c)
            QVERIFY(!cellText(grid, r, c).contains(QLatin1Char('$')));
    }
}

void TestAdminUi::gridRowsAddedAndRefused()
{
    SettingsDesk d;
    QVERIFY(showActive(d.form));
    d.pages()->setCurrentWidget(child(d.form, "TabSheet4"));
    QTableView *brands = d.grid("DBGrid4");
    // Inserting adds a fourth row with a line-edit editor already open in the current cell.
    d.navigatorButton("DBNavigator4", "nbInsert")->click();
    QCOMPARE(brands->model()->rowCount(), 4);
    auto *editor = qobject_cast<QLineEdit *>(brands->indexWidget(brands->currentIndex()));
    QVERIFY(editor);
    editor->insert(QStringLiteral("新品牌"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Moving to another row writes the row.
    d.navigatorButton("DBNavigator4", "nbFirst")->click();
    QVERIFY(!d.list("DBGrid4")->isEditing());
    QCOMPARE(d.number(QStringLiteral(
                     "select BrandShow as n from SL_Brand where BrandName = '新品牌'")),
             1);
    QVERIFY(Catalogue(d.db()).lists().brands.contains(QStringLiteral("新品牌")));

    // A discount that is no number stays in edit with the message; cancel drops it.
    d.pages()->setCurrentWidget(child(d.form, "TabSheet7"));
    QTableView *discounts = d.grid("DBGrid6");
    // Records the discount count so the cancelled insert can be seen to leave both the grid and
    // the table unchanged.
    const int before = discounts->model()->rowCount();
    d.navigatorButton("DBNavigator6", "nbInsert")->click();
    editor = qobject_cast<QLineEdit *>(discounts->indexWidget(discounts->currentIndex()));
    QVERIFY(editor);
    editor->insert(QStringLiteral("九折"));
    // A discount that is not a number is refused on post, and the row stays in edit mode until it
    // is cancelled.
    d.navigatorButton("DBNavigator6", "nbPost")->click();
    QCOMPARE(d.messages.last(), QStringLiteral("折扣只能是0到1之间的数字！"));
    QVERIFY(d.list("DBGrid6")->isEditing());
    d.navigatorButton("DBNavigator6", "nbCancel")->click();
    QCOMPARE(discounts->model()->rowCount(), before);
    QCOMPARE(d.number(QStringLiteral("select count(*) as n from SL_Zhekou")), before);
}

void TestAdminUi::pointsRateCountsAtOnce()
{
    SettingsDesk d;
    TSale3Form sale(d.ctx);
    // Opens the sale window, enters member card 8001 and product 6901001 with Return after each,
    // and reads the points field before closing. If the window never activates, the returned text
    // makes the comparison fail with a readable value.
    auto priceOnce = [&] {
        sale.show();
        sale.activateWindow();
        if (!QTest::qWaitForWindowActive(&sale))
            return QStringLiteral("window not shown");
        enter(child<QLineEdit>(sale, "UserCard"), QStringLiteral("8001"));
        QTest::keyClick(child<QLineEdit>(sale, "UserCard"), Qt::Key_Return);
        enter(child<QLineEdit>(sale, "Edit1"), QStringLiteral("6901001"));
        QTest::keyClick(child<QLineEdit>(sale, "Edit1"), Qt::Key_Return);
        const QString points = child<QLineEdit>(sale, "EditProJIfen")->text();
        sale.close();
        return points;
    };
    // 99 at one point per 100: nothing; at twenty: 19.8, truncated.
    QCOMPARE(priceOnce(), QStringLiteral("0"));
    // The points setting is changed in the settings window while the sale window is closed. The
    // next sale must use the new rate without restarting anything.
    QVERIFY(showActive(d.form));
    enter(child<QLineEdit>(d.form, "Edit2"), QStringLiteral("20"));
    child<QPushButton>(d.form, "BitBtn1")->click();
    d.form.close();
    QCOMPARE(priceOnce(), QStringLiteral("19"));
}

void TestAdminUi::statisticsWindow()
{
    // The date pickers start on kDay. With the default range, the four figure labels and the three
    // grid rows cover that single day.
    SalesShop shop; // the fixed clock says 14 March, 10:00
    TFTongji form(shop.ctx);
    QVERIFY(showActive(form));
    QCOMPARE(form.windowTitle(), QStringLiteral("销售统计"));
    QCOMPARE(form.size(), QSize(898, 628));
    auto *from = child<QDateEdit>(form, "DateTimePicker1");
    auto *to = child<QDateEdit>(form, "DateTimePicker2");
    QCOMPARE(from->date(), kDay);
    QCOMPARE(to->date(), kDay);
    // Reads the four figure labels in a fixed order so that they can be compared as one list.
    const auto figures = [&form] {
        QStringList texts;
        for (const char *name : { "Label5", "Label6", "Label9", "Label10" })
            texts << child<QLabel>(form, name)->text();
        return texts;
    };
    QCOMPARE(figures(), words("129 8 3 6"));
    auto *grid = child<QTableView>(form, "DBGrid1");
    QCOMPARE(columnTitles(grid), words("序号 卡号 产品名 销售价 数量 金额 积分 时间"));
    QCOMPARE(columnWidths(grid), QList<int>({ 80, 100, 200, 90, 50, 100, 80, 120 }));
    QCOMPARE(grid->model()->rowCount(), 3);
    QVERIFY(child<QLabel>(form, "Label5")->font().bold());

    // Enter in a picker counts the range chosen.
    from->setDate(kDay.addDays(-1));
    to->setDate(kDay.addDays(-1));
    QTest::keyClick(to, Qt::Key_Return);
    QCOMPARE(figures(), words("10 1 1 1"));
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(cellText(grid, 0, 1), QStringLiteral("8002"));

    // A failing database leaves what was shown.
    shop.t.exec(QStringLiteral("ALTER TABLE S_SaleDetail RENAME TO S_SaleDetail_Away"));
    from->setDate(kDay);
    to->setDate(kDay);
    child<QPushButton>(form, "BitBtn1")->click();
    QCOMPARE(shop.messages.shown().size(), 1);
    QCOMPARE(figures(), words("10 1 1 1"));
    QCOMPARE(grid->model()->rowCount(), 1);
}

void TestAdminUi::statisticsByTender()
{
    // 8001 pays 357 with 100 from the card, 200 by WeChat and 57 in cash; a
    // walk-in pays 50 by bank card. The day before, 8002 paid 10 in cash.
    ShopFixture shop;
    // The day-before sale uses the fixed clock set just before it, so the default range of kDay
    // leaves it out.
    PostedSales posted(shop);
    shop.clock.set(QDateTime(kDay.addDays(-1), QTime(18, 0)));
    posted.memberSale(QStringLiteral("8002"), QStringLiteral("10x1@0"), "0");
    shop.clock.set(QDateTime(kDay, QTime(10, 0)));
    posted.memberSale(QStringLiteral("8001"), QStringLiteral("357x1@0"), "100", 1,
                      posted.tender(QStringLiteral("微信"), "200"));
    posted.retailSale(0, QStringLiteral("1x1@50"), "0", 1,
                      posted.tender(QStringLiteral("银行卡"), "50"));
    TFTongji form(shop.ctx);
    QVERIFY(showActive(form));
    // The tender summary is a QTableWidget. Each row is joined into one string, cell by cell, to
    // compare whole rows.
    auto *grid = child<QTableWidget>(form, "DBGrid2");
    QStringList titles, rows;
    for (int c = 0; c < grid->columnCount(); ++c)
        titles << grid->horizontalHeaderItem(c)->text();
    QCOMPARE(titles, words("支付方式 销售收款 退款 净收款"));
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << grid->item(r, c)->text();
        rows << cells.join(QLatin1Char(' '));
    }
    // The tenders, then their total.
    QCOMPARE(rows,
             QStringList({ QStringLiteral("现金 57.00 0.00 57.00"),
                           QStringLiteral("储值卡 100.00 0.00 100.00"),
                           QStringLiteral("银行卡 50.00 0.00 50.00"),
                           QStringLiteral("微信 200.00 0.00 200.00"),
                           QStringLiteral("合计 407.00 0.00 407.00") }));
    // Only the total row, index 4, is bold.
    QVERIFY(grid->item(4, 0)->font().bold());
    QVERIFY(!grid->item(3, 0)->font().bold());
}

void TestAdminUi::statisticsChartCashIsWhatTheTendersTook()
{
    // The day before: a walk-in pays 0.85 by WeChat, and nothing is paid in
    // cash that day. The day: 8002 buys three at 20.2255 (60.6765) and pays
    // with 100 in cash; 8001 pays 30 from the card.
    ShopFixture shop;
    PostedSales posted(shop);
    shop.clock.set(QDateTime(kDay.addDays(-1), QTime(18, 0)));
    posted.retailSale(0, QStringLiteral("1x1@0.85"), "0", 1,
                      posted.tender(QStringLiteral("微信"), "0.85"));
    shop.clock.set(QDateTime(kDay, QTime(10, 0)));
    // The three items come to 60.6765 and the customer hands over 100 in cash. The chart must
    // count only what the sale took, not what was handed over.
    posted.memberSale(QStringLiteral("8002"), QStringLiteral("20.2255x3@0"), "0", 1, {}, "100");
    posted.memberSale(QStringLiteral("8001"), QStringLiteral("30x1@0"), "30");
    TFTongji form(shop.ctx);
    QVERIFY(showActive(form));
    // Widening the range to start the day before puts two days on the chart, the earlier day
    // first.
    child<QDateEdit>(form, "DateTimePicker1")->setDate(kDay.addDays(-1));
    child<QPushButton>(form, "BitBtn1")->click();
    child<QTabWidget>(form, "TabViews")->setCurrentWidget(child(form, "TabChart"));
    // The chart's first series must be a stacked bar series; the cast yields null otherwise and
    // the check fails.
    const auto *stack = qobject_cast<QStackedBarSeries *>(
            child<QChartView>(form, "ChartView")->chart()->series().value(0));
    QVERIFY(stack);
    // Each tender's part of each day, to the cent, as the tender page shows it.
    QStringList parts;
    // Builds each tender as its label followed by its value for each day. QString::number prints
    // 60.68 and 0 without padding.
    for (const QBarSet *set : stack->barSets()) {
        QStringList days;
        for (int i = 0; i < set->count(); ++i)
            days << QString::number(set->at(i));
        parts << set->label() + QLatin1Char(' ') + days.join(QLatin1Char(' '));
    }
    // Cash on the second day is 60.6765 rounded to the cent, 60.68. Only the three tenders that
    // took money in the range are listed.
    QCOMPARE(parts,
             QStringList({ QStringLiteral("现金 0 60.68"), QStringLiteral("储值卡 0 30"),
                           QStringLiteral("微信 0.85 0") }));
}

void TestAdminUi::closedByButtonsAndCloseBoxOnly_data()
{
    // window picks which dialog to build, field is focused before Esc, and closeButton is the
    // button expected to close it.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field"); // where the operator is when pressing Esc
    QTest::addColumn<QString>("closeButton");
    QTest::newRow("产品管理") << "TFPro2"
                              << "Edit1"
                              << "BtnClose";
    QTest::newRow("销售统计") << "TFTongji"
                              << "DateTimePicker1"
                              << "BitBtn2";
}

void TestAdminUi::closedByButtonsAndCloseBoxOnly()
{
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(QString, closeButton);

    SalesShop shop;
    // Both windows are QDialogs, so one owning pointer can hold either of them and be driven the
    // same way.
    std::unique_ptr<QDialog> form;
    if (window == QLatin1String("TFPro2"))
        form = std::make_unique<TFPro2>(shop.ctx);
    else
        form = std::make_unique<TFTongji>(shop.ctx);
    QVERIFY(showActive(*form));
    auto *at = child<QWidget>(*form, qPrintable(field));
    at->setFocus();
    // Esc is sent both to the focused field and to the dialog itself, and neither may close it.
    QTest::keyClick(at, Qt::Key_Escape);
    QTest::keyClick(form.get(), Qt::Key_Escape);
    QVERIFY(form->isVisible());

    child<QPushButton>(*form, qPrintable(closeButton))->click();
    QVERIFY(!form->isVisible());
    // A window closed by its button can be shown again. Closing through close() also hides it.
    QVERIFY(showActive(*form));
    form->close();
    QVERIFY(!form->isVisible());
}

void TestAdminUi::mainWindowCommands()
{
    ShopFixture f;
    // The registry builds the main window and its child windows on the fixture's ctx. The two
    // callbacks given here ignore their argument and report success.
    WindowRegistry reg { f.ctx, [](int) {}, [](const QUrl &) { return true; } };
    TMain &main = reg.mainWindow();
    main.show();

    QString opened;
    // withModal runs the first action and passes the window that opens to the second. Its uses
    // here show it returns false when none opens.
    QVERIFY(withModal([&] { child<QAction>(main, "MnuProducts")->trigger(); },
                      [&](QWidget &w) { opened = w.objectName() + w.windowTitle(); }));
    QCOMPARE(opened, QStringLiteral("TFPro2产品管理"));
    // After the modal closes, no TFPro2 dialog remains as a child of the main window.
    QVERIFY(!main.findChild<QDialog *>(QStringLiteral("TFPro2")));
    // The sales mode is read from the row, not from memory.
    f.t.exec(QStringLiteral("update DataSeting set SaoMaYes = '3'"));
    QVERIFY(!withModal([&] { child<QToolButton>(main, "BtnProducts")->click(); },
                       [](QWidget &) {}));
    QCOMPARE(f.messages.last(),
             QStringLiteral("对不起,此功能只能在系统支持扫描并做为独立软件时才可以使用!"));

    QVERIFY(withModal([&] { child<QToolButton>(main, "BtnStatistics")->click(); },
                      [&](QWidget &w) { opened = w.objectName(); }));
    QCOMPARE(opened, QStringLiteral("TFTongji"));
    QVERIFY(!main.findChild<QDialog *>(QStringLiteral("TFTongji")));

    // Settings: administrators only; the work windows close first, itself too.
    TOptionForm *settings = reg.find<TOptionForm>();
    QVERIFY(settings);
    QWidget cardWindow;
    // A registered work window lets the test check that opening settings closes work windows
    // first.
    reg.addWorkWindow(WorkWindow::CreateCard, &cardWindow);
    cardWindow.show();
    // An operator group other than "99" gets exactly one refusal message, and the work window
    // stays open.
    f.login.MyAdminGroup = QStringLiteral("1");
    f.messages.clear();
    QVERIFY(!withModal([&] { child<QAction>(main, "MnuSetting")->trigger(); }, [](QWidget &) {}));
    QCOMPARE(f.messages.shown(), QStringList({ QStringLiteral("你不是管理员，无此权限！") }));
    QVERIFY(cardWindow.isVisible());
    f.login.MyAdminGroup = QStringLiteral("99");
    QWidget *shown = nullptr;
    bool cardWindowOpen = true;
    // Inside the modal, the card window is already hidden. This shows the work windows close
    // before the settings window opens.
    QVERIFY(withModal([&] { child<QToolButton>(main, "BtnSetting")->click(); },
                      [&](QWidget &w) {
                          shown = &w;
                          cardWindowOpen = cardWindow.isVisible();
                      }));
    QCOMPARE(shown, settings);
    QVERIFY(!cardWindowOpen);
    // CloseWorkWindows also hides the settings window itself, as the comment above the settings
    // block says.
    settings->show();
    reg.CloseWorkWindows();
    QVERIFY(!settings->isVisible());
}

// QTEST_MAIN generates main() for this test class. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestAdminUi)
#include "tst_admin_ui.moc"
