#pragma once

#include "ShopFixture.h"
#include "WidgetDriver.h"
#include "data/Query.h"
#include "sales/ItemEntry.h"
#include "sales/ui/TPayType_Frm.h"
#include "sales/ui/TSale3Form.h"
#include "sales/ui/TSaleForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace vxr::test {

// One till of a consumption window on a fresh demo shop, wired to its payment
// dialog, points rate 10: the code-scanning window, where brand and category
// come with the scanned product, or the manual-entry window, where they are
// chosen from its lists.
struct ConsumptionTill : ShopFixture
{
    explicit ConsumptionTill(BrandSource source) : window(makeWindow(source)), form(*window)
    {
        settings.JifenSeting = 10;
        if (source == BrandSource::Chosen)
            settings.SaoMaYes = QStringLiteral("0");
    }

    TPayType_Frm pay { ctx };
    std::unique_ptr<QDialog> window;
    QDialog &form;

    bool open()
    {
        form.show();
        form.activateWindow();
        return QTest::qWaitForWindowActive(&form);
    }

    QLineEdit *edit(const char *name) { return child<QLineEdit>(form, name); }
    QLabel *label(const char *name) { return child<QLabel>(form, name); }
    QPushButton *button(const char *name) { return child<QPushButton>(form, name); }
    QComboBox *combo(const char *name) { return child<QComboBox>(form, name); }
    QStringList items(const char *name)
    {
        QStringList list;
        for (int i = 0; i < combo(name)->count(); ++i)
            list << combo(name)->itemText(i);
        return list;
    }
    // The card as the code-scanning window keeps it for the receipt.
    QString enteredCard() { return static_cast<TSale3Form &>(form).enteredCard(); }

    void loadMember(const QString &card)
    {
        type(edit("UserCard"), card);
        pressEnter(edit("UserCard"));
    }
    // Code scanning: a code and Enter.
    void scan(const QString &code)
    {
        type(edit("Edit1"), code);
        pressEnter(edit("Edit1"));
    }
    // Code scanning: the product of the code in that quantity.
    void add(const QString &code, const QString &quantity)
    {
        scan(code);
        edit("EditProShuliang")->setText(quantity);
        button("BtnJoinBuy")->click();
    }
    // Manual entry: Enter in the memo adds the item typed (the add button is the
    // default button away from the card edit).
    void addItem(const QString &name, const QString &price, const QString &quantity)
    {
        edit("EditProName")->setFocus();
        edit("EditProName")->setText(name);
        type(edit("EditProPrice"), price);
        edit("EditProShuliang")->setText(quantity);
        type(edit("EditOrderOther"), QString());
        pressEnter(edit("EditOrderOther"));
    }

    qint64 openLines() { return number(QStringLiteral("select count(*) as n from S_Order")); }
    Money storedValue(const char *card)
    {
        Query q(t.db(), QStringLiteral("select User_ChuZhi from User_Info where User_Card = :c"));
        q.bind(QStringLiteral(":c"), QString::fromLatin1(card)).exec();
        q.next();
        return q.money(QStringLiteral("User_ChuZhi"));
    }

private:
    std::unique_ptr<QDialog> makeWindow(BrandSource source)
    {
        if (source == BrandSource::Scanned) {
            auto scanning = std::make_unique<TSale3Form>(ctx);
            scanning->setPaymentDialog(&pay);
            return scanning;
        }
        auto manual = std::make_unique<TSaleForm>(ctx);
        manual->setPaymentDialog(&pay);
        return manual;
    }
};

} // namespace vxr::test
