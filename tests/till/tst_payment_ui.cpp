// The two payment dialogs, the member's (TPayType_Frm) and the retail bill's
// (TFrmPayType), driven through one table of payment cases: the same behaviour
// on both, and each row that differs names the dialog it holds for.

#include "ShopFixture.h"
#include "TestMoney.h"
#include "WidgetDriver.h"
#include "data/Query.h"
#include "data/Texts.h"
#include "retail/RetailBills.h"
#include "retail/RetailPosting.h"
#include "retail/ui/TFrmPayType.h"
#include "sales/ui/TPayType_Frm.h"
#include "till/CashDrawer.h"
#include "till/PaymentAmounts.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace vxr;
using namespace vxr::test;

namespace {

const QString kShortCash = QStringLiteral("收款方式中实收金额必须要大于等于应收金额!");
const QString kShort = QStringLiteral("收款方式中实收金额必须大于等于应收金额!");
// Stands for the dialog's own message of a posted sale.
const QString kPaid = QStringLiteral("PAID");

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
            line.bindMoney(QStringLiteral(":total"), money(due)).exec();
            line.next();
            PaymentRequest request;
            request.orderIds = { line.integer(QStringLiteral("OrderID")) };
            request.memberId = 3;
            request.storeId = 1;
            request.enteredCard = QStringLiteral("8003");
            request.amountDue = money(due);
            request.points = Money::fromWhole(3);
            request.storedValue = money(storedValue);
            member.setRequest(request);
            dialog = &member;
        } else {
            const RetailBills bills(db());
            RetailPaymentRequest request;
            request.billNo = bills.newBillNo(clock.now().date());
            if (!money(due).isZero()) {
                NewRetailLine line;
                line.billNo = request.billNo;
                line.billDate = clock.now().date();
                line.barcode = QStringLiteral("69200112");
                line.scannedBarcodeId = bills.articleByBarcode(line.barcode).barcodeId;
                line.adminId = 1;
                line.productName = QStringLiteral("条纹T恤");
                line.price = money(QStringLiteral("89"));
                line.salePrice = money(due);
                line.quantity = 1;
                bills.addLine(line);
            }
            request.memberBill = !walkIn;
            request.memberId = walkIn ? 0 : 3;
            request.storeId = 1;
            request.cardShown = walkIn ? QStringLiteral("XX2026314") : QStringLiteral("8003");
            request.amountDue = money(due);
            request.pieces = money(due).isZero() ? 0 : 1;
            request.storedValue = walkIn ? Money() : money(storedValue);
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
// looked at); tenders: the posted sale's tender rows, "tender amount
// reference" in list order ("-": not looked at).
void add(const char *name, const QStringList &dialogs, bool walkIn, const char *storedValue,
         const char *due, const char *steps, const QStringList &messages, const char *outcome,
         const char *storedAfter, const char *cashSelected = "-", const char *tenders = "-")
{
    for (const QString &dialog : dialogs)
        QTest::newRow(qPrintable(dialog + QStringLiteral(": ") + QString::fromUtf8(name)))
                << dialog << walkIn << QString::fromUtf8(storedValue) << QString::fromUtf8(due)
                << QString::fromUtf8(steps) << messages << QString::fromUtf8(outcome)
                << QString::fromUtf8(storedAfter) << QString::fromUtf8(cashSelected)
                << QString::fromUtf8(tenders);
}

// The other tender's amount above what the card leaves to pay.
QString aboveLeft(const char *tender, const char *amount, const char *left)
{
    return QStringLiteral("收付款方式中所输入的%1金额[%2]不能大于尚需支付的金额[%3]!")
            .arg(QString::fromUtf8(tender), QLatin1String(amount), QLatin1String(left));
}

// The tender rows of the posted sales, as the table's tenders column has them.
QString tenderRows(Database &db)
{
    Query q(db,
            QStringLiteral("select t.PayTypeName, p.Amount, p.PayRef from S_PayDetail p join "
                           "SL_PayType t on t.PayTypeID = p.PayTypeID order by t.PayTypeOrder"));
    q.exec();
    QStringList rows;
    while (q.next())
        rows << (q.text(QStringLiteral("PayTypeName")) + QLatin1Char(' ')
                 + q.money(QStringLiteral("Amount")).toGeneralText()
                 + (q.text(QStringLiteral("PayRef")).isEmpty()
                            ? QString()
                            : QLatin1Char(' ') + q.text(QStringLiteral("PayRef"))));
    return rows.join(QLatin1Char(','));
}

// The stored-value message, for the card amount, the stored value and the due as shown.
QString tooMuch(const char *card, const char *storedValue, const char *due)
{
    return QStringLiteral("收付款方式中所输入的储值金额[%1]不能大于卡面金额[%2 ]和应付金额[%3]!")
            .arg(QLatin1String(card), QLatin1String(storedValue), QLatin1String(due));
}

// Runs a row's steps on the open dialog: "type NAME TEXT", "keys NAME TEXT",
// "press NAME KEY", "paste NAME TEXT", "enter NAME", "leave NAME", "click NAME",
// "choose TENDER", "press KEY" and "keys TEXT" to the focused control, "focus NAME",
// "pace MS" (the time between keys from then on: a person's unless told), "scan
// TEXT" to the focused control (after a person's pause, the code's keys 5 ms
// apart and Enter, as a scanner sends them).
void runSteps(Desk &desk, const QString &steps)
{
    for (const QString &step : steps.split(QLatin1Char(';'))) {
        const QStringList parts = step.split(QLatin1Char(' '));
        const QByteArray name = parts[1].toLatin1();
        if (parts[0] == QLatin1String("type")) {
            type(desk.edit(name.constData()), parts[2]);
        } else if (parts[0] == QLatin1String("keys") && parts.size() == 3) {
            typeKeys(desk.edit(name.constData()), parts[2]);
        } else if (parts[0] == QLatin1String("press") && parts.size() == 3) {
            press(desk.edit(name.constData()), parts[2]);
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
        } else if (parts[0] == QLatin1String("choose")) {
            // With the keyboard: the arrow keys in the tender list.
            auto *tender = child<QComboBox>(*desk.dialog, "cb_PayType");
            tender->setFocus();
            for (int i = 0; i < tender->count() && tender->currentText() != parts[1]; ++i)
                QTest::keyClick(tender, Qt::Key_Down);
            QCOMPARE(tender->currentText(), parts[1]);
        } else if (parts[0] == QLatin1String("press")) { // to the focused control
            const Qt::Key key = parts[1] == QLatin1String("Tab") ? Qt::Key_Tab
                    : parts[1] == QLatin1String("Down")          ? Qt::Key_Down
                                                                 : Qt::Key_Return;
            QTest::keyClick(QApplication::focusWidget(), key);
        } else if (parts[0] == QLatin1String("keys")) { // to the focused control
            typeKeys(QApplication::focusWidget(), parts[1]);
        } else if (parts[0] == QLatin1String("focus")) {
            QCOMPARE(focusName(*desk.dialog), parts[1]);
        } else if (parts[0] == QLatin1String("pace")) {
            desk.clock.setKeyPace(parts[1].toLongLong());
        } else if (parts[0] == QLatin1String("scan")) {
            QWidget *focused = QApplication::focusWidget();
            typeKeys(focused, parts[1].left(1));
            desk.clock.setKeyPace(5);
            typeKeys(QApplication::focusWidget(), parts[1].mid(1));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            desk.clock.setKeyPace(FixedClock::PersonsPaceMsecs);
        }
    }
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
    void drawerAfterPosting_data();
    void drawerAfterPosting();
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
    QTest::addColumn<QString>("tenders");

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
    // Money is typed to the cent: a key that would make a third decimal is
    // refused in words and kept out; a pasted one is refused as it arrives.
    const auto beyondCents = [](const char *typed) {
        return QStringLiteral("“%1”的小数位数太多，输入的金额最多两位小数（到分）。")
                .arg(QLatin1String(typed));
    };
    add("a third decimal typed in the cash", kBoth, false, "0", "59.7", "type edt_Cash 12.345",
        { beyondCents("12.345") }, "12.34/-47.36/off/edt_Cash", "100");
    add("a point typed before three digits", kBoth, false, "0", "59.7",
        "type edt_Cash 12345;press edt_Cash Home;press edt_Cash Right;press edt_Cash Right;"
        "keys edt_Cash .",
        { beyondCents("12.345") }, "12345/12285.3/on/edt_Cash", "100");
    add("a third decimal typed in the card", kBoth, false, "100", "59.7", "type edt_Card 9.999",
        { beyondCents("9.999") }, "9.99/-49.71/off/edt_Card", "100");
    add("a third decimal typed in WeChat", kBoth, false, "100", "59.7",
        "choose 微信;type edt_PayTypeMoney 9.995", { beyondCents("9.995") },
        "9.99/-49.71/off/edt_PayTypeMoney", "100");
    add("a third decimal pasted in the cash", kBoth, false, "0", "59.7", "paste edt_Cash 12.345",
        { beyondCents("12.345") }, "0/0/off/edt_Cash", "100");

    // The stored-value limits, on leaving the edit and again at confirm. The
    // member's dialog leaves the edit by itself once the amount covers the due.
    // The card amount is above the stored value only, not above the due: the
    // one limit the rows are about refuses it.
    add("card above the stored value", kMember, false, "50", "59.7",
        "type edt_Cash 10;type edt_Card 55;click BtnOk",
        { tooMuch("55", "50", "59.70"), tooMuch("55", "50", "59.70") }, "65/5.3/on/edt_Card",
        "100");
    add("card above the stored value", kRetail, false, "50", "59.7",
        "type edt_Cash 60;type edt_Card 55;leave edt_Card;click BtnOk",
        { tooMuch("55", "50", "59.7"), tooMuch("55", "50", "59.70") }, "115/55.3/on/edt_Card",
        "100");
    add("card above the amount due", kRetail, false, "100", "59.7",
        "type edt_Card 60;leave edt_Card", { tooMuch("60", "100", "59.7") }, "60/0.3/off/edt_Card",
        "100");

    // After the stored-value message the amount is selected: what is typed
    // replaces it. Moving and selecting keys run no rule, so the amount can be
    // corrected from the keyboard without the message coming back.
    add("card above the stored value, typed over", kMember, false, "100", "59.7",
        "type edt_Card 400;keys edt_Card 3", { tooMuch("400", "100", "59.70") },
        "3/-56.7/off/edt_Card", "100");
    add("card above the stored value, typed over", kRetail, false, "100", "59.7",
        "type edt_Card 400;leave edt_Card;keys edt_Card 3", { tooMuch("400", "100", "59.7") },
        "3/-56.7/off/edt_Card", "100");
    add("card above the stored value, moved in and corrected", kMember, false, "100", "59.7",
        "type edt_Card 400;press edt_Card End;press edt_Card Left;press edt_Card Home;press "
        "edt_Card Shift+End;press edt_Card Ctrl+C;press edt_Card Right;press edt_Card "
        "Backspace;press edt_Card Backspace",
        { tooMuch("400", "100", "59.70") }, "4/-55.7/off/edt_Card", "100");
    add("card corrected, then covering again", kMember, false, "100", "59.7",
        "type edt_Card 400;keys edt_Card 59.7", { tooMuch("400", "100", "59.70") },
        "59.7/0/on/BtnOk", "100");

    // A negative card amount (pasted: the key filter lets no sign through) would
    // add to the card; it is refused at the card and nothing is written. The
    // cash covers the due with room, so nothing else refuses it; the posting's
    // own check (same words) could not send the operator to the card.
    add("negative card amount", kBoth, false, "100", "59.7",
        "paste edt_Card -10;type edt_Cash 110;click BtnOk", { kShort }, "100/40.3/on/edt_Card",
        "100");

    // A scanner's code (keys a few ms apart, then Enter) is no amount: it is
    // refused and the dialog is as the scan found it, whichever control had
    // the keys. A quick typist's amount is taken.
    const QString scanned = PaymentAmounts::scannedMessage();
    add("a quick typist's amount", kBoth, false, "100", "59.7",
        "pace 60;type edt_Cash 1000.5;press Return", {}, "1000.5/940.8/on/BtnOk", "100");
    add("a code scanned into the cash", kBoth, false, "100", "59.7", "scan P200", { scanned },
        "0/0/off/edt_Cash", "100", "0");
    add("a numeric code scanned after the cash", kBoth, false, "100", "59.7",
        "type edt_Cash 100;scan 6901002", { scanned }, "100/40.3/on/edt_Cash", "100", "");
    add("a code scanned once confirm has the focus", kBoth, false, "100", "59.7",
        "type edt_Cash 100;enter edt_Cash;focus BtnOk;scan P200", { scanned }, "100/40.3/on/BtnOk",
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

    // One of the shop's other tenders takes part of what the card leaves; the
    // change comes from cash.
    add("WeChat and cash, change from cash", kBoth, false, "100", "59.7",
        "type edt_Cash 50;choose 微信;type edt_PayTypeMoney 20;type edt_PayRef 4021;click BtnOk",
        { kPaid }, "posted", "100", "-", "现金 39.7,微信 20 4021");
    add("card and WeChat, Enter in the amount", kBoth, false, "100", "59.7",
        "type edt_Card 39.7;choose 微信;type edt_PayTypeMoney 20;enter edt_PayTypeMoney", {},
        "59.7/0/on/BtnOk", "100");
    add("card and WeChat posted", kBoth, false, "100", "59.7",
        "type edt_Card 39.7;choose 微信;type edt_PayTypeMoney 20;click BtnOk", { kPaid }, "posted",
        "60.3", "-", "储值卡 39.7,微信 20");
    add("walk-in pays by Alipay and cash", kRetail, true, "0", "59.7",
        "type edt_Cash 10;choose 支付宝;type edt_PayTypeMoney 49.7;click BtnOk", { kPaid },
        "posted", "100", "-", "现金 10,支付宝 49.7");
    // The bank card is offered first; Enter in the reference confirms as the
    // amount's Enter does.
    add("bank card by default, Enter in the reference", kBoth, false, "100", "59.7",
        "type edt_PayTypeMoney 59.7;type edt_PayRef 6222;enter edt_PayRef;click BtnOk", { kPaid },
        "posted", "100", "-", "银行卡 59.7 6222");
    // Never more than what is left to pay: said on leaving the amount, which
    // keeps the focus, and again at confirm; nothing is written.
    add("WeChat above what the card leaves, on leaving", kBoth, false, "100", "59.7",
        "type edt_Card 39.7;choose 微信;type edt_PayTypeMoney 30;leave edt_PayTypeMoney",
        { aboveLeft("微信", "30", "20") }, "69.7/10/on/edt_PayTypeMoney", "100");
    // After the message the amount is selected, as the card's is: what is typed
    // replaces it.
    add("WeChat above what the card leaves, typed over", kBoth, false, "100", "59.7",
        "type edt_Card 39.7;choose 微信;type edt_PayTypeMoney 30;leave edt_PayTypeMoney;"
        "keys edt_PayTypeMoney 7.55",
        { aboveLeft("微信", "30", "20") }, "47.25/-12.45/off/edt_PayTypeMoney", "100");
    // The message names the amount as typed ("60.00"); the posting's own check
    // of the same limit would say "60".
    add("bank card above the amount due, at confirm", kBoth, false, "100", "59.7",
        "type edt_PayTypeMoney 60.00;click BtnOk", { aboveLeft("银行卡", "60.00", "59.7") },
        "60/0.3/on/edt_PayTypeMoney", "100");
    add("not enough with WeChat, Enter in the amount", kBoth, false, "100", "59.7",
        "type edt_Cash 10;choose 微信;type edt_PayTypeMoney 20;enter edt_PayTypeMoney", { kShort },
        "30/-29.7/off/edt_Cash", "100");
    // The keyboard alone: Tab from the cash over the card to the tender, the
    // arrow keys choose it, Enter goes on to its amount, Enter there confirms.
    add("keyboard alone", kBoth, false, "100", "59.7",
        "type edt_Cash 40;press Tab;press Tab;focus cb_PayType;press Down;focus cb_PayType;"
        "press Return;focus edt_PayTypeMoney;keys 19.7;press Return;focus BtnOk;click BtnOk",
        { kPaid }, "posted", "100", "-", "现金 40,微信 19.7");
    // A walk-in has no card: Tab from the cash goes straight to the tender.
    add("keyboard alone, walk-in", kRetail, true, "0", "59.7",
        "type edt_Cash 60;press Tab;focus cb_PayType;press Down;press Down;press Return;"
        "keys 50;press Return;click BtnOk",
        { kPaid }, "posted", "100", "-", "现金 9.7,支付宝 50");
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
    QFETCH(QString, tenders);

    Desk desk;
    desk.settings.PrintYesOrNo = 0;
    const bool isMember = dialog == QLatin1String("member");
    QVERIFY(desk.open(dialog, walkIn, storedValue, due));

    QCOMPARE(desk.dialog->windowTitle(),
             isMember ? QStringLiteral("收款方式") : QStringLiteral("零售付款"));
    // As shown: the due in the dialog's own form, everything else "0", the
    // cash focused, confirm off, the card edit only when the card can pay.
    QCOMPARE(desk.edit("edt_PayMoney")->text(), isMember ? money(due).toFixed2() : due);
    QCOMPARE(desk.edit("edt_Cash")->text(), QStringLiteral("0"));
    QCOMPARE(focusName(*desk.dialog), QStringLiteral("edt_Cash"));
    QVERIFY(!desk.confirm()->isEnabled());
    QVERIFY(desk.edit("edt_PayZero")->isReadOnly());
    const bool cardCanPay = !walkIn && !money(storedValue).isZero();
    QCOMPARE(desk.edit("edt_Card")->isEnabled(), cardCanPay);
    if (!cardCanPay)
        QCOMPARE(desk.edit("edt_Card")->palette().color(QPalette::Base),
                 isMember ? QColor(Qt::lightGray) : QPalette().color(QPalette::Mid));

    runSteps(desk, steps);
    if (QTest::currentTestFailed())
        return;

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
    if (tenders != QLatin1String("-"))
        QCOMPARE(tenderRows(desk.db()), tenders);
    else if (outcome != QLatin1String("posted"))
        QCOMPARE(tenderRows(desk.db()), QString());
    QCOMPARE(desk.storedValue(), money(storedAfter));
}

// The drawer on the receipt printer opens once after a sale that took cash,
// on either dialog, and not after one paid by card or tender alone; a queue
// that cannot be reached is said after the sale is posted.
void TestPaymentUi::drawerAfterPosting_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("walkIn");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("attached");
    QTest::addColumn<bool>("queueWorks");
    QTest::addColumn<int>("kicks");
    QTest::addColumn<QStringList>("messages");

    const auto row = [](const char *name, const QStringList &dialogs, bool walkIn,
                        const char *steps, bool attached, bool queueWorks, int kicks,
                        const QStringList &messages) {
        for (const QString &dialog : dialogs)
            QTest::newRow(qPrintable(dialog + QStringLiteral(": ") + QString::fromUtf8(name)))
                    << dialog << walkIn << QString::fromUtf8(steps) << attached << queueWorks
                    << kicks << messages;
    };
    const QString down = Messages::withDetail(CashDrawer::OpenError, QStringLiteral("queue down"));
    row("cash", kBoth, false, "type edt_Cash 100;click BtnOk", true, true, 1, { kPaid });
    row("walk-in, cash", kRetail, true, "type edt_Cash 60;click BtnOk", true, true, 1, { kPaid });
    row("cash and card", kBoth, false,
        "type edt_Cash 20;type edt_Card 39.7;enter edt_Card;enter edt_PayZero", true, true, 1,
        { kPaid });
    row("card alone", kBoth, false, "type edt_Card 59.7;enter edt_Card;click BtnOk", true, true, 0,
        { kPaid });
    row("bank card alone", kBoth, false,
        "type edt_PayTypeMoney 59.7;type edt_PayRef 6222;enter edt_PayRef;click BtnOk", true, true,
        0, { kPaid });
    row("cash, drawer not on the receipt printer", kBoth, false, "type edt_Cash 100;click BtnOk",
        false, true, 0, { kPaid });
    row("cash, queue unreachable", kBoth, false, "type edt_Cash 100;click BtnOk", true, false, 0,
        { down, kPaid });
}

void TestPaymentUi::drawerAfterPosting()
{
    QFETCH(QString, dialog);
    QFETCH(bool, walkIn);
    QFETCH(QString, steps);
    QFETCH(bool, attached);
    QFETCH(bool, queueWorks);
    QFETCH(int, kicks);
    QFETCH(QStringList, messages);

    QTemporaryDir dir;
    const QString queue = dir.filePath(QStringLiteral("receipt-queue"));
    Desk desk;
    desk.settings.PrintYesOrNo = 0;
    CashDrawer drawer(
            desk.messages, [attached] { return attached; },
            [&](const QByteArray &bytes) {
                if (!queueWorks)
                    throw std::runtime_error("queue down");
                QFile file(queue);
                QVERIFY(file.open(QIODevice::Append));
                file.write(bytes);
            });
    desk.member.setCashDrawer(&drawer);
    desk.retail.setCashDrawer(&drawer);
    QVERIFY(desk.open(dialog, walkIn, QStringLiteral("100"), QStringLiteral("59.7")));
    runSteps(desk, steps);
    if (QTest::currentTestFailed())
        return;

    QFile file(queue);
    QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(),
             CashDrawer::Kick.repeated(kicks));
    messages.replaceInStrings(kPaid,
                              dialog == QLatin1String("member")
                                      ? QStringLiteral("收款结帐成功，请刷卡，操作下一位客户！")
                                      : QStringLiteral("收款结帐成功，请刷卡，操作下一位客户!"));
    QCOMPARE(desk.messages.shown(), messages);
    // The sale stays posted whatever the drawer did.
    QCOMPARE(desk.number(QStringLiteral("select count(*) as n from S_Sale")), 1);
    QVERIFY(!desk.dialog->isVisible());
}

QTEST_MAIN(TestPaymentUi)
#include "tst_payment_ui.moc"
