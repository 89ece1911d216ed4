// The tag window: the till's printer and label size, the preview of the current
// product's tag, the copies of each product and which products print; a code
// no tag can carry and a printer that fails are said, and nothing is half printed.

#include "ShopFixture.h"
#include "WidgetDriver.h"
#include "data/Refusal.h"
#include "till/TillPrinterSettings.h"
#include "till/ui/TTagPrintForm.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace vxr;
using namespace vxr::test;

namespace {

TagProduct product(const char *code, const char *name, int price)
{
    TagProduct p;
    p.code = QString::fromUtf8(code);
    p.name = QString::fromUtf8(name);
    p.price = Money::fromWhole(price);
    return p;
}

// What reached the printer: "code×copies" per run, and the label size.
struct PrintedTags
{
    QStringList runs;
    QSizeF paper;
    QString printer;
    int calls = 0;
};

// The tag window over three products, the second current, on a till whose
// tag printer is "标签机" with 50×30 mm labels.
struct TagDesk : ShopFixture
{
    QTemporaryDir dir;
    std::unique_ptr<TTagPrintForm> form;
    PrintedTags printed;
    bool printerFails = false;

    explicit TagDesk(const QList<TagProduct> &products)
    {
        qputenv("VXR_TILL_SETTINGS", dir.filePath(QStringLiteral("till.ini")).toUtf8());
        TillPrinterSettings till;
        till.tagPrinter = QStringLiteral("标签机");
        till.tagSize = TagSize::Mm50x30;
        till.save();
        form = std::make_unique<TTagPrintForm>(ctx, products, 1);
        form->setPrintHook([this](const QList<TagRun> &runs, const TillPrinterSettings &s) {
            if (printerFails)
                throw std::runtime_error("printer offline");
            ++printed.calls;
            printed.printer = s.tagPrinter;
            for (const TagRun &run : runs) {
                printed.runs
                        << QStringLiteral("%1×%2").arg(run.tag.texts().last().text).arg(run.copies);
                printed.paper = run.tag.paper();
            }
        });
    }
    QTableWidget *grid() { return child<QTableWidget>(*form, "DBGrid1"); }
    QSpinBox *copies(int row) { return qobject_cast<QSpinBox *>(grid()->cellWidget(row, 3)); }
    void click(const char *name) { child<QPushButton>(*form, name)->click(); }
};

const QList<TagProduct> kThree { product("6901001", "纯棉T恤", 99),
                                 product("6901003", "牛仔裤", 199),
                                 product("6901008", "羽绒服", 659) };

} // namespace

class TstTagPrintUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsTheTillsPrinterAndPreview();
    void printsChosenRowsWithTheirCopies();
    void theRowWhoseCountIsSetIsPrinted();
    void nothingPrintsWhenATagCannotBeMade();
    void printerFailureIsSaid();
};

void TstTagPrintUi::showsTheTillsPrinterAndPreview()
{
    TagDesk d(kThree);
    QVERIFY(showActive(*d.form));
    QCOMPARE(d.form->windowTitle(), QStringLiteral("打印标签"));
    QCOMPARE(child<QLabel>(*d.form, "lblPrinter")->text(),
             QStringLiteral("标签打印机：标签机    标签尺寸：50×30 mm"));
    QCOMPARE(d.grid()->rowCount(), 3);
    QCOMPARE(d.grid()->item(2, 2)->text(), QStringLiteral("659.00"));
    QCOMPARE(d.grid()->currentRow(), 1);
    QCOMPARE(d.grid()->selectionModel()->selectedRows().size(), 1);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(d.copies(row)->value(), 1);
    // The label at 150 dpi: 50 mm = 295.3 dots, 30 mm = 177.2 dots.
    const QPixmap preview = child<QLabel>(*d.form, "lblPreview")->pixmap();
    QCOMPARE(preview.size(), QSize(295, 177));
}

void TstTagPrintUi::printsChosenRowsWithTheirCopies()
{
    TagDesk d(kThree);
    QVERIFY(showActive(*d.form));
    d.copies(0)->setValue(2);
    d.copies(1)->setValue(3);
    d.click("BtnPrintSelected");
    QCOMPARE(d.printed.runs, QStringList { QStringLiteral("6901003×3") });
    QCOMPARE(d.printed.paper, QSizeF(50, 30));
    QCOMPARE(d.printed.printer, QStringLiteral("标签机"));
    QCOMPARE(d.messages.shown(), QStringList { QStringLiteral("已打印标签：牛仔裤 ×3") });

    // A product with no copies is left out of the whole run.
    d.printed.runs.clear();
    d.copies(1)->setValue(0);
    d.click("BtnPrintAll");
    QCOMPARE(d.printed.runs,
             (QStringList { QStringLiteral("6901001×2"), QStringLiteral("6901008×1") }));
    QCOMPARE(d.messages.last(), QStringLiteral("已打印标签：纯棉T恤 ×2、羽绒服 ×1"));

    // Nothing to print: said, the printer not asked.
    d.messages.clear();
    for (int row = 0; row < 3; ++row)
        d.copies(row)->setValue(0);
    d.click("BtnPrintAll");
    QCOMPARE(d.messages.shown(), QStringList { QStringLiteral("份数都是0，没有要打印的标签！") });
    QCOMPARE(d.printed.calls, 2);
}

// The operator sets a count where the mouse or the keyboard is; that row is
// the one printed, whatever Tab or Enter does next, and the message names it.
void TstTagPrintUi::theRowWhoseCountIsSetIsPrinted()
{
    TagDesk d(kThree);
    QVERIFY(showActive(*d.form));
    // Announced with their product.
    QCOMPARE(d.copies(0)->accessibleName(), QStringLiteral("纯棉T恤的份数"));
    QCOMPARE(d.copies(2)->accessibleName(), QStringLiteral("羽绒服的份数"));

    // Clicked: its row is current (the second row was).
    QTest::mouseClick(d.copies(0), Qt::LeftButton);
    QCOMPARE(d.grid()->currentRow(), 0);
    QCOMPARE(d.grid()->selectionModel()->selectedRows().size(), 1);
    // Set with the keyboard, then Tab on: the row stays the one chosen.
    press(QApplication::focusWidget(), QStringLiteral("Ctrl+A"));
    typeKeys(QApplication::focusWidget(), QStringLiteral("2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    d.click("BtnPrintSelected");
    QCOMPARE(d.printed.runs, QStringList { QStringLiteral("6901001×2") });
    QCOMPARE(d.messages.shown(), QStringList { QStringLiteral("已打印标签：纯棉T恤 ×2") });

    // Enter in the count takes it and goes to 打印选中; the next Enter prints.
    d.messages.clear();
    d.printed.runs.clear();
    QTest::mouseClick(d.copies(2), Qt::LeftButton);
    press(QApplication::focusWidget(), QStringLiteral("Ctrl+A"));
    typeKeys(QApplication::focusWidget(), QStringLiteral("3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(d.printed.calls, 1);
    QCOMPARE(d.copies(2)->value(), 3);
    QCOMPARE(focusName(*d.form), QStringLiteral("BtnPrintSelected"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(d.printed.runs, QStringList { QStringLiteral("6901008×3") });
    QCOMPARE(d.messages.shown(), QStringList { QStringLiteral("已打印标签：羽绒服 ×3") });

    // The keyboard alone: a row chosen in the list, Tab to its copies, Tab on
    // to printing.
    d.messages.clear();
    d.printed.runs.clear();
    d.grid()->setFocus();
    QTest::keyClick(d.grid(), Qt::Key_Up);
    QCOMPARE(d.grid()->currentRow(), 1);
    QTest::keyClick(d.grid(), Qt::Key_Tab);
    QVERIFY(d.copies(1)->hasFocus());
    press(QApplication::focusWidget(), QStringLiteral("Ctrl+A"));
    typeKeys(QApplication::focusWidget(), QStringLiteral("4"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusName(*d.form), QStringLiteral("BtnPrintSelected"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(d.printed.runs, QStringList { QStringLiteral("6901003×4") });
    QCOMPARE(d.messages.shown(), QStringList { QStringLiteral("已打印标签：牛仔裤 ×4") });
}

void TstTagPrintUi::nothingPrintsWhenATagCannotBeMade()
{
    TagDesk d({ product("6901001", "纯棉T恤", 99), product("衬衫01", "衬衫", 158) });
    QVERIFY(showActive(*d.form));
    const QString refused = QStringLiteral("编码“衬衫01”含有条码不能表示的字符！");
    // The preview says why where the tag would be.
    QCOMPARE(child<QLabel>(*d.form, "lblPreview")->text(), refused);
    d.click("BtnPrintAll");
    QCOMPARE(d.messages.shown(), QStringList { refused });
    QCOMPARE(d.printed.calls, 0);
}

void TstTagPrintUi::printerFailureIsSaid()
{
    TagDesk d(kThree);
    d.printerFails = true;
    QVERIFY(showActive(*d.form));
    d.click("BtnPrintSelected");
    QCOMPARE(d.messages.shown(),
             QStringList { Messages::withDetail(TTagPrintForm::PrintError,
                                                QStringLiteral("printer offline")) });
    QVERIFY(d.form->isVisible());
    // Esc keeps the window and the copies typed in it.
    QTest::keyClick(d.form.get(), Qt::Key_Escape);
    QVERIFY(d.form->isVisible());
}

QTEST_MAIN(TstTagPrintUi)
#include "tst_tag_print_ui.moc"
