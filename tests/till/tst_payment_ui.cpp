// The two payment dialogs, the member's (TPayType_Frm) and the retail bill's
// (TFrmPayType), driven through one table of payment cases: the same behaviour
// on both, and each row that differs names the dialog it holds for.

#include "ShopFixture.h"
#include "WidgetDriver.h"
#include "data/Query.h"
#include "data/Texts.h"
#include "retail/RetailBills.h"
#include "retail/RetailPosting.h"
#include "retail/ui/TFrmPayType.h"
#include "sales/ui/TPayType_Frm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vxr;
using namespace vxr::test;

namespace {

const QString kShortCash = QStringLiteral("收款方式中实收金额必须要大于等于应收金额!");
const QString kShort = QStringLiteral("收款方式中实收金额必须大于等于应收金额!");
// Stands for the dialog's own message of a posted sale.
const QString kPaid = QStringLiteral("PAID");

Money m(const QString &text)
{
    return *Money::parse(text);
}

// Member 8003 (ID 3, 100 on the card) pays at the dialog of the row: the member's
// open order, or a retail bill of one line; a walk-in pays a retail bill.
struct Desk : ShopFixture
{
    TPayType_Frm member { ctx };
    TFrmPayType retail { ctx };
    QDialog *dialog = nullptr;

    // Opens the dialog over an order of that total. Retail: a total of 0 is a
    // bill without lines. Member: an order of free items.
    bool open(const QString &which, bool walkIn, const QString &storedValue, const QString &due)
    {
        if (which == QLatin1String("member")) {
            Query line(db(),
                       QStringLiteral("INSERT INTO S_Order (UserID, ProName, ProPrice, "
                                      "ProSalePrice, ProShuliang, ProJifen, ProSalePrice2, "
                                      "ProJifen2) VALUES (3, 'x', 19.9, 19.9, 3, 1, :total, 3) "
                                      "RETURNING OrderID"));
            line.bindMoney(QStringLiteral(":total"), m(due)).exec();
            line.next();
            PaymentRequest request;
            request.orderIds = { line.integer(QStringLiteral("OrderID")) };
            request.memberId = 3;
            request.storeId = 1;
            request.enteredCard = QStringLiteral("8003");
            request.amountDue = m(due);
            request.points = Money::fromWhole(3);
            request.storedValue = m(storedValue);
            member.setRequest(request);
            dialog = &member;
        } else {
            const RetailBills bills(db());
            RetailPaymentRequest request;
            request.billNo = bills.newBillNo(clock.now().date());
            if (!m(due).isZero()) {
                NewRetailLine line;
                line.billNo = request.billNo;
                line.billDate = clock.now().date();
                line.barcode = QStringLiteral("69200112");
                line.scannedBarcodeId = bills.articleByBarcode(line.barcode).barcodeId;
                line.adminId = 1;
                line.productName = QStringLiteral("条纹T恤");
                line.price = m(QStringLiteral("89"));
                line.salePrice = m(due);
                line.quantity = 1;
                bills.addLine(line);
            }
            request.memberBill = !walkIn;
            request.memberId = walkIn ? 0 : 3;
            request.storeId = 1;
            request.cardShown = walkIn ? QStringLiteral("XX2026314") : QStringLiteral("8003");
            request.amountDue = m(due);
            request.pieces = m(due).isZero() ? 0 : 1;
            request.storedValue = walkIn ? Money() : m(storedValue);
            retail.setRequest(request);
            dialog = &retail;
        }
        return showActive(*dialog);
    }

    QLineEdit *edit(const char *name) { return child<QLineEdit>(*dialog, name); }
    QPushButton *confirm() { return child<QPushButton>(*dialog, "BtnOk"); }
    Money storedValue()
    {
        Query q(db(), QStringLiteral("select User_ChuZhi from User_Info where User_ID = 3"));
        q.exec();
        q.next();
        return q.money(QStringLiteral("User_ChuZhi"));
    }
};

// The rows of one case, on the dialogs it holds for ("member", "retail").
// outcome: received/change/confirm/focus, or "posted"; storedAfter: member
// 8003's card afterwards; cashSelected: the cash edit's selection ("-": not
// looked at).
void add(const char *name, const QStringList &dialogs, bool walkIn, const char *storedValue,
         const char *due, const char *steps, const QStringList &messages, const char *outcome,
         const char *storedAfter, const char *cashSelected = "-")
{
    for (const QString &dialog : dialogs)
        QTest::newRow(qPrintable(dialog + QStringLiteral(": ") + QString::fromUtf8(name)))
                << dialog << walkIn << QString::fromUtf8(storedValue) << QString::fromUtf8(due)
                << QString::fromUtf8(steps) << messages << QString::fromUtf8(outcome)
                << QString::fromUtf8(storedAfter) << QString::fromUtf8(cashSelected);
}

// The stored-value message, for the card amount, the stored value and the due as shown.
QString tooMuch(const char *card, const char *storedValue, const char *due)
{
    return QStringLiteral("收付款方式中所输入的储值金额[%1]不能大于卡面金额[%2 ]和应付金额[%3]!")
            .arg(QLatin1String(card), QLatin1String(storedValue), QLatin1String(due));
}

const QStringList kBoth { QStringLiteral("member"), QStringLiteral("retail") };
const QStringList kMember { QStringLiteral("member") };
const QStringList kRetail { QStringLiteral("retail") };

} // namespace

class TestPaymentUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void payment_data();
    void payment();
};

void TestPaymentUi::payment_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("walkIn");
    QTest::addColumn<QString>("storedValue"); // as the calling window loaded it
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("storedAfter");
    QTest::addColumn<QString>("cashSelected");

    // Due 59.70 in every row but the last ones.
    add("cash covers as it is typed", kBoth, false, "100", "59.7", "type edt_Cash 100", {},
        "100/40.3/on/edt_Cash", "100");
    add("cash covers, Enter", kBoth, false, "100", "59.7", "type edt_Cash 100;enter edt_Cash", {},
        "100/40.3/on/BtnOk", "100");
    add("cash short, Enter: back to the cash", kBoth, false, "100", "59.7",
        "type edt_Cash 10;enter edt_Cash", { kShortCash }, "10/-49.7/off/edt_Cash", "100", "10");
    // The member's dialog sends the cash back only when the card could pay too.
    add("cash short, Enter, no stored value", kMember, false, "0", "59.7",
        "type edt_Cash 10;enter edt_Cash", { kShortCash }, "10/-49.7/off/edt_Cash", "100", "");
    add("walk-in cash short, Enter", kRetail, true, "0", "59.7", "type edt_Cash 10;enter edt_Cash",
        { kShortCash }, "10/-49.7/off/edt_Cash", "100", "10");
    add("card short, Enter", kBoth, false, "100", "59.7", "type edt_Card 10;enter edt_Card",
        { kShort }, "10/-49.7/off/edt_Cash", "100", "0");
    add("cash and card cover, Enter in the card", kBoth, false, "100", "59.7",
        "type edt_Cash 20;type edt_Card 39.7;enter edt_Card", {}, "59.7/0/on/BtnOk", "100");
    // Paying by card alone: the member's dialog goes to confirm as the amount is
    // typed, the retail dialog waits for Enter.
    add("card alone covers", kMember, false, "100", "59.7", "type edt_Card 59.7", {},
        "59.7/0/on/BtnOk", "100");
    add("card alone covers", kRetail, false, "100", "59.7", "type edt_Card 59.7", {},
        "59.7/0/off/edt_Card", "100");
    add("card 0 after cash that covers", kMember, false, "100", "59.7",
        "type edt_Cash 150;type edt_Card 0", {}, "150/90.3/on/BtnOk", "100");
    add("card 0 after cash that covers", kRetail, false, "100", "59.7",
        "type edt_Cash 150;type edt_Card 0", {}, "150/90.3/on/edt_Card", "100");
    add("received short, Enter", kBoth, false, "100", "59.7",
        "type edt_Cash 100;type edt_Cash 10;enter edt_RealMoney", { kShort },
        "10/-49.7/off/edt_Cash", "100", "10");
    add("received covers, Enter", kBoth, false, "100", "59.7",
        "type edt_Cash 60;enter edt_RealMoney", {}, "60/0.3/on/BtnOk", "100");
    add("Enter in the due goes to the cash", kBoth, false, "100", "59.7", "enter edt_PayMoney", {},
        "0/0/off/edt_Cash", "100");
    add("Enter in the change while confirm is off", kBoth, false, "100", "59.7",
        "type edt_Cash 10;enter edt_PayZero", {}, "10/-49.7/off/edt_PayZero", "100");
    add("a lone point in the cash", kBoth, false, "0", "59.7", "type edt_Cash .",
        { texts::conversionError(QStringLiteral(".")) }, "0/0/off/edt_Cash", "100");
    add("five decimals in the cash", kBoth, false, "0", "59.7", "type edt_Cash 0.12345",
        { texts::tooManyDecimals(QStringLiteral("0.12345")) }, "0.1234/-59.5766/off/edt_Cash",
        "100");

    // The stored-value limits, on leaving the edit and again at confirm. The
    // member's dialog leaves the edit by itself once the amount covers the due.
    add("card above the stored value", kMember, false, "50", "59.7",
        "type edt_Cash 10;type edt_Card 60;click BtnOk",
        { tooMuch("60", "50", "59.70"), tooMuch("60", "50", "59.70") }, "70/10.3/on/edt_Card",
        "100");
    add("card above the stored value", kRetail, false, "50", "59.7",
        "type edt_Cash 60;type edt_Card 60;leave edt_Card;click BtnOk",
        { tooMuch("60", "50", "59.7"), tooMuch("60", "50", "59.70") }, "120/60.3/on/edt_Card",
        "100");
    add("card above the amount due", kRetail, false, "100", "59.7",
        "type edt_Card 60;leave edt_Card", { tooMuch("60", "100", "59.7") }, "60/0.3/off/edt_Card",
        "100");

    // A negative card amount (pasted: the key filter lets no sign through) would
    // add to the card; it is refused and nothing is written.
    add("negative card amount", kBoth, false, "100", "59.7",
        "paste edt_Card -10;type edt_Cash 100;click BtnOk", { kShort }, "90/30.3/on/edt_Cash",
        "100");

    // Posted: the dialog closes with its message.
    add("paid from the card", kBoth, false, "100", "59.7",
        "type edt_Card 59.7;enter edt_Card;click BtnOk", { kPaid }, "posted", "40.3");
    add("paid in cash and from the card", kBoth, false, "100", "59.7",
        "type edt_Cash 20;type edt_Card 39.7;enter edt_Card;enter edt_PayZero", { kPaid }, "posted",
        "60.3");
    add("walk-in pays in cash", kRetail, true, "0", "59.7", "type edt_Cash 100;click BtnOk",
        { kPaid }, "posted", "100");
    // Nothing due: free items are posted with nothing paid; a retail bill
    // without lines is no sale.
    add("free items", kMember, false, "100", "0", "enter edt_Cash;click BtnOk", { kPaid }, "posted",
        "100");
    add("a bill without lines", kRetail, false, "100", "0", "type edt_Cash 0;click BtnOk",
        { RetailPosting::emptyBillMessage() }, "0/0/on/edt_Cash", "100");
}

void TestPaymentUi::payment()
{
    QFETCH(QString, dialog);
    QFETCH(bool, walkIn);
    QFETCH(QString, storedValue);
    QFETCH(QString, due);
    QFETCH(QString, steps);
    QFETCH(QStringList, messages);
    QFETCH(QString, outcome);
    QFETCH(QString, storedAfter);
    QFETCH(QString, cashSelected);

    Desk desk;
    desk.settings.PrintYesOrNo = 0;
    const bool isMember = dialog == QLatin1String("member");
    QVERIFY(desk.open(dialog, walkIn, storedValue, due));

    QCOMPARE(desk.dialog->windowTitle(),
             isMember ? QStringLiteral("收款方式") : QStringLiteral("零售付款"));
    // As shown: the due in the dialog's own form, everything else "0", the
    // cash focused, confirm off, the card edit only when the card can pay.
    QCOMPARE(desk.edit("edt_PayMoney")->text(), isMember ? m(due).toFixed2() : due);
    QCOMPARE(desk.edit("edt_Cash")->text(), QStringLiteral("0"));
    QCOMPARE(focusName(*desk.dialog), QStringLiteral("edt_Cash"));
    QVERIFY(!desk.confirm()->isEnabled());
    QVERIFY(desk.edit("edt_PayZero")->isReadOnly());
    const bool cardCanPay = !walkIn && !m(storedValue).isZero();
    QCOMPARE(desk.edit("edt_Card")->isEnabled(), cardCanPay);
    if (!cardCanPay)
        QCOMPARE(desk.edit("edt_Card")->palette().color(QPalette::Base),
                 isMember ? QColor(Qt::lightGray) : QPalette().color(QPalette::Mid));

    for (const QString &step : steps.split(QLatin1Char(';'))) {
        const QStringList parts = step.split(QLatin1Char(' '));
        const QByteArray name = parts[1].toLatin1();
        if (parts[0] == QLatin1String("type")) {
            type(desk.edit(name.constData()), parts[2]);
        } else if (parts[0] == QLatin1String("paste")) {
            desk.edit(name.constData())->setText(parts[2]);
        } else if (parts[0] == QLatin1String("enter")) {
            QWidget *w = child<QWidget>(*desk.dialog, name.constData());
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Return);
        } else if (parts[0] == QLatin1String("leave")) {
            QTest::keyClick(child<QWidget>(*desk.dialog, name.constData()), Qt::Key_Tab);
        } else if (parts[0] == QLatin1String("click")) {
            child<QPushButton>(*desk.dialog, name.constData())->click();
        }
    }

    const QString paid = isMember ? QStringLiteral("收款结帐成功，请刷卡，操作下一位客户！")
                                  : QStringLiteral("收款结帐成功，请刷卡，操作下一位客户!");
    messages.replaceInStrings(kPaid, paid);
    QCOMPARE(desk.messages.shown(), messages);
    const qint64 sales = desk.number(QStringLiteral("select count(*) as n from S_Sale"));
    if (outcome == QLatin1String("posted")) {
        QVERIFY(!desk.dialog->isVisible());
        QCOMPARE(sales, 1);
    } else {
        QCOMPARE(QStringList({ desk.edit("edt_RealMoney")->text(), desk.edit("edt_PayZero")->text(),
                               desk.confirm()->isEnabled() ? QStringLiteral("on")
                                                           : QStringLiteral("off"),
                               focusName(*desk.dialog) })
                         .join(QLatin1Char('/')),
                 outcome);
        QVERIFY(desk.dialog->isVisible());
        QCOMPARE(sales, 0);
    }
    if (cashSelected != QLatin1String("-"))
        QCOMPARE(desk.edit("edt_Cash")->selectedText(), cashSelected);
    QCOMPARE(desk.storedValue(), m(storedAfter));
}

QTEST_MAIN(TestPaymentUi)
#include "tst_payment_ui.moc"
