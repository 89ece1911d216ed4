// Every field of every window is announced by its caption: the caption label is
// the field's buddy, so a screen reader says "充值金额", not the title of the
// frame around it. A field without a label of its own carries its name itself.

#include "ShopFixture.h"
#include "admin/ui/TFPro2.h"
#include "admin/ui/TFTongji.h"
#include "admin/ui/TModiPwdForm.h"
#include "admin/ui/TOptionForm.h"
#include "app/ui/TLoginForm.h"
#include "app/ui/TNewShopForm.h"
#include "ledger/ui/TShiftReport.h"
#include "ledger/ui/TStoredValueReport.h"
#include "members/ui/TAddMoney_Frm.h"
#include "members/ui/TCashForm.h"
#include "members/ui/TCreateCard.h"
#include "members/ui/TMemberForm.h"
#include "members/ui/TModiMemberInfo.h"
#include "members/ui/TViewForm.h"
#include "retail/ui/TFrmGoodsQuery.h"
#include "retail/ui/TFrmPayType.h"
#include "retail/ui/TFrmRetailInputBill.h"
#include "returns/ui/TReturnForm.h"
#include "sales/ui/TPayType_Frm.h"
#include "sales/ui/TSale3Form.h"
#include "sales/ui/TSaleForm.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>
#include <memory>

using namespace vxr;
using namespace vxr::test;

namespace {

using WindowMaker = std::function<std::unique_ptr<QWidget>(AppContext &)>;

template<class W>
WindowMaker make()
{
    return [](AppContext &ctx) { return std::make_unique<W>(ctx); };
}

bool isField(const QWidget *w)
{
    // The edit inside a combo box or a date edit is part of it, and the grids'
    // cell editors belong to their grids.
    for (const QWidget *up = w->parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<const QComboBox *>(up) || qobject_cast<const QAbstractSpinBox *>(up)
            || qobject_cast<const QAbstractItemView *>(up))
            return false;
    }
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
            || qobject_cast<const QDateTimeEdit *>(w) || qobject_cast<const QCheckBox *>(w)
            || qobject_cast<const QPlainTextEdit *>(w);
}

QString withoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// The caption the operator sees for the field: its label, a check box's own
// text, or the name a field without a label carries.
QString caption(const QWidget *field)
{
    for (const QLabel *label :
         field->parentWidget()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->buddy() == field)
            return withoutMnemonic(label->text());
    }
    if (auto *box = qobject_cast<const QCheckBox *>(field); box && !box->text().isEmpty())
        return withoutMnemonic(box->text());
    return field->accessibleName();
}

// What a screen reader announces the field by: its own name, or the label it
// points to when it has none of its own (a combo box names itself by its value
// on this desktop, a check box without text has nothing to say).
QString announced(QWidget *field)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(field);
    if (!iface)
        return {};
    // A name given in the form (fields without a label); a combo box reports
    // it where the desktop asks a combo box for its name.
    if (qobject_cast<QComboBox *>(field) && !field->accessibleName().isEmpty())
        return field->accessibleName();
    if (!qobject_cast<QComboBox *>(field)) {
        const QString name = iface->text(QAccessible::Name);
        if (!name.isEmpty())
            return name;
    }
    const auto labels = iface->relations(QAccessible::Label);
    for (const auto &[other, relation] : labels) {
        if (qobject_cast<QLabel *>(other->object()))
            return other->text(QAccessible::Name);
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(WindowMaker)

class TestAccessibleNames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyFieldIsAnnouncedByItsCaption_data();
    void everyFieldIsAnnouncedByItsCaption();
};

void TestAccessibleNames::everyFieldIsAnnouncedByItsCaption_data()
{
    QTest::addColumn<WindowMaker>("window");
    QTest::addColumn<int>("fields"); // how many the window has
    QTest::addColumn<QString>("named"); // "field=name;…", a few read off the window by eye

    QTest::newRow("充值单") << make<TAddMoney_Frm>() << 16
                            << "edt_CardNo=卡    号;edt_AddMoney=充值金额;edt_CardMoney=储值金额;"
                               "edt_memo=备注;cb_PayType=付款方式;edt_PayRef=参考号";
    QTest::newRow("建卡") << make<TCreateCard>() << 15
                          << "UserCard=卡号：;UserYear=出生日期：;UserMonth=月;UserDay=日;"
                             "UserOther=备注：";
    QTest::newRow("会员修改") << make<TModiMemberInfo>() << 15
                              << "Edit1=卡号：;ComboBox2=出生日期：;Memo1=备注：";
    QTest::newRow("会员列表") << make<TMemberForm>() << 1 << "";
    QTest::newRow("查询") << make<TViewForm>() << 3
                          << "Edit1=卡号：;Edit2=姓名：;LUserOther=备注：";
    QTest::newRow("兑分") << make<TCashForm>() << 6 << "Edit1=卡号：;Edit5=加现金：";
    QTest::newRow("消费 扫码") << make<TSale3Form>() << 14 << "UserCard=卡号：;EditProPrice=价格：";
    QTest::newRow("消费 录入") << make<TSaleForm>() << 13
                               << "ComboBox1=品牌：;EditMoneyNum=实收款：";
    QTest::newRow("收款") << make<TPayType_Frm>() << 8 << "edt_Cash=现金;edt_Card=储值卡";
    QTest::newRow("零售录单") << make<TFrmRetailInputBill>() << 13
                              << "edt_CardNo=会员卡卡号;cb_DisCount=折扣：;edt_Num=数量：";
    QTest::newRow("零售收款") << make<TFrmPayType>() << 8 << "edt_RealMoney=实收金额";
    QTest::newRow("产品查找") << make<TFrmGoodsQuery>() << 3
                              << "edt_ProCard=产品名：;cb_ProSort=分类;cb_ProBrand=品牌";
    QTest::newRow("产品管理") << make<TFPro2>() << 18
                              << "Edit1=查找内容;ComboBox6=查找方式;Edit3=产品名：;"
                                 "CheckBox1=包括暂不销售产品;CheckBox2=是否特价：";
    QTest::newRow("销售统计") << make<TFTongji>() << 3 << "DateTimePicker1=从;ChartKind=图表";
    QTest::newRow("设置")
            << make<TOptionForm>() << 14
            << "Edit1=兑分设置：;edtTopUpLimit=充值确认：;CheckBox1=消费收款后，自动打印小票;"
               "cb_TagPrinter=标签打印机：;cb_TagSize=标签尺寸：;"
               "cb_DrawerOnReceipt=钱箱接在小票打印机上（收付现金后自动打开）";
    QTest::newRow("退货") << make<TReturnForm>() << 3
                          << "edt_Serial=流水号：;edt_Reason=退货原因：";
    QTest::newRow("交班报表") << make<TShiftReport>() << 2 << "cb_Admin=收银员：";
    QTest::newRow("储值报表") << make<TStoredValueReport>() << 2 << "DateTimePicker2=到";
    QTest::newRow("修改密码") << WindowMaker([](AppContext &ctx) {
        return std::make_unique<TModiPwdForm>(
                ctx, [] {}, [] {});
    }) << 3 << "Edit1=操作员：;Edit3=重复：";
    QTest::newRow("登录") << WindowMaker([](AppContext &ctx) {
        return std::make_unique<TLoginForm>(ctx, [](int) {});
    }) << 2 << "edtUserPWD=密     码：";
    QTest::newRow("新建数据库")
            << WindowMaker([](AppContext &ctx) {
                   return std::make_unique<TNewShopForm>(ctx.messages, QStringLiteral("none.vxr"));
               })
            << 11
            << "edtAdminName=操作员：;edtShopName=店名：;edtHost=服务器：;edtServerPassword=密码：";
}

void TestAccessibleNames::everyFieldIsAnnouncedByItsCaption()
{
    QFETCH(WindowMaker, window);
    QFETCH(int, fields);
    QFETCH(QString, named);

    ShopFixture shop;
    const std::unique_ptr<QWidget> w = window(shop.ctx);
    int count = 0;
    for (QWidget *field : w->findChildren<QWidget *>()) {
        if (!isField(field))
            continue;
        ++count;
        const QString shown = caption(field);
        QVERIFY2(!shown.trimmed().isEmpty(),
                 qPrintable(field->objectName() + QStringLiteral(" has no caption")));
        QCOMPARE(announced(field), shown);
    }
    QCOMPARE(count, fields);

    for (const QString &pair : named.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        auto *field = w->findChild<QWidget *>(name);
        QVERIFY2(field, qPrintable(name));
        QCOMPARE(announced(field), pair.section(QLatin1Char('='), 1));
    }
}

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessible_names.moc"
