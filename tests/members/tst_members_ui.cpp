// The member windows driven offscreen on the demo shop: card creation, the
// member list with its edit window, the member query, top-up and redemption,
// and the main window's commands that open them.

#include "Outage.h"
#include "ShopFixture.h"
#include "WidgetDriver.h"
#include "app/WindowRegistry.h"
#include "app/ui/TLoginForm.h"
#include "app/ui/TMain.h"
#include "data/AppContext.h"
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/InputChecks.h"
#include "data/LoginContext.h"
#include "data/ProgramSettings.h"
#include "data/Query.h"
#include "data/ShopSettings.h"
#include "data/Texts.h"
#include "members/ui/TAddMoney_Frm.h"
#include "members/ui/TCashForm.h"
#include "members/ui/TCreateCard.h"
#include "members/ui/TMemberForm.h"
#include "members/ui/TModiMemberInfo.h"
#include "members/ui/TViewForm.h"
#include "till/CashDrawer.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace vxr;
using namespace vxr::test;

namespace {

// Splits on single spaces and drops empty pieces, so an expected column can be written as one
// literal; for example "3 1" becomes {"3", "1"}. The text is read as UTF-8 so that Chinese names
// can be passed as plain const char* literals.
QStringList words(const char *utf8)
{
    return QString::fromUtf8(utf8).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The result goes into QVERIFY at every call. The focus checks that follow in each test read which
// widget has focus, and that answer only means something once the window is active.
bool showAndWait(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// Runs a one-row query and reads the column aliased "v", so every statement passed here selects
// "as v". When no row comes back it returns an invalid QVariant. That value converts to 0 or to an
// empty string, which lets a count or the field of a deleted member compare as empty.
QVariant fetch(ShopFixture &shop, const QString &sql)
{
    Query q(shop.db(), sql);
    q.exec();
    return q.next() ? q.value(QStringLiteral("v")) : QVariant();
}

// Stored amounts are compared as Money values built from the fetched variant, not as
// floating-point numbers. The tests therefore write expected balances such as 112.5 through
// Money::parse.
Money money(ShopFixture &shop, const QString &sql)
{
    return Money::fromVariant(fetch(shop, sql));
}

// A column of a grid as shown, top to bottom (the rows fetched so far).
QStringList shown(const QTableView *grid, int column)
{
    QStringList values;
    const QAbstractItemModel *model = grid->model();
    // Each cell is read as text from its display data, so numbers compare the way the model hands
    // them out (for example 59.7, not 59.70).
    for (int row = 0; row < model->rowCount(); ++row)
        values << model->index(row, column).data().toString();
    return values;
}

// Reads the pixel width of the first `columns` columns. The tests compare these lists with fixed
// values, so any change to how a window sizes its grid columns fails them.
QList<int> widths(const QTableView *grid, int columns)
{
    QList<int> result;
    for (int c = 0; c < columns; ++c)
        result << grid->columnWidth(c);
    return result;
}

// The click goes to the middle of the cell in column 1 of the given row. It is sent to the
// viewport because visualRect is given in viewport coordinates.
void clickRow(QTableView *grid, int row)
{
    // The card sits in column 1 of the member list and of the query result grid, which are the
    // grids this is used on most.
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Adds two sales for member 8001 (SaleID 1 and 3) and one for 8002, with lines.
void addSales(ShopFixture &shop)
{
    // The three sales are inserted in date order and take SaleIDs 1, 2 and 3. Member 8001 (UserID
    // 1) gets sales 1 and 3, and sale 3 is the newest, which is why the query test expects the
    // order "3 1".
    shop.t.exec(QStringLiteral("insert into S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, "
                               "SaleDate) values (1, 1, 1, 99, 9, '2026-03-01 10:00:00')"));
    shop.t.exec(QStringLiteral("insert into S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, "
                               "SaleDate) values (2, 1, 1, 50, 5, '2026-03-02 10:00:00')"));
    shop.t.exec(QStringLiteral("insert into S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, "
                               "SaleDate) values (1, 1, 2, 59.7, 6, '2026-03-03 11:30:00')"));
    shop.t.exec(QStringLiteral("insert into S_SaleDetail (SaleID, UserID, ProName, ProPrice, "
                               "ProSalePrice, ProJifen, ProShuliang) values (1, 1, 'T恤', 99, 99, "
                               "9, 1)"));
    // Sale 3 gets two lines and 针织开衫 is inserted first. The query test expects 20 and 59.7 in the
    // lines grid's column 7, which are 10×2 and 19.9×3 of these rows.
    shop.t.exec(QStringLiteral("insert into S_SaleDetail (SaleID, UserID, ProName, ProPrice, "
                               "ProSalePrice, ProJifen, ProShuliang) values (3, 1, '针织开衫', 21, "
                               "19.9, 2, 3)"));
    shop.t.exec(QStringLiteral("insert into S_SaleDetail (SaleID, UserID, ProName, ProPrice, "
                               "ProSalePrice, ProJifen, ProShuliang) values (3, 1, '袜子', 10, "
                               "10, 0, 2)"));
}

} // namespace

// Each slot builds its own ShopFixture, so every test and every data row starts from the same demo
// shop. Each _data slot supplies rows that QFETCH reads in the slot of the same name.
class TestMembersUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void createCardChecks_data();
    void createCardChecks();
    void createCardShowingAndCancel();
    void createCardWithFewYears();
    void pasteIsCutToTheRoomLeft_data();
    void pasteIsCutToTheRoomLeft();
    void deleteButtonForAdministrators_data();
    void deleteButtonForAdministrators();
    void memberListOrderAndDelete();
    void memberEditChecks_data();
    void memberEditChecks();
    void memberEditSavesAndRefreshesTheList();
    void memberWithoutBirthday();
    void queryByCardShowsSalesAndLines();
    void queryByNameAndClickingAMember();
    void topUpChecks_data();
    void topUpChecks();
    void topUpKeysAndStates();
    void topUpByTenderFromTheKeyboard();
    void topUpOpensTheDrawerForCash_data();
    void topUpOpensTheDrawerForCash();
    void topUpAmountEditingKeys_data();
    void topUpAmountEditingKeys();
    void topUpLargeAmountAsksFirst_data();
    void topUpLargeAmountAsksFirst();
    void topUpAfterTheDatabaseWasAway();
    void topUpAmountPasted_data();
    void topUpAmountPasted();
    void redemptionLookup_data();
    void redemptionLookup();
    void redemptionChecks_data();
    void redemptionChecks();
    void cashComputedOnEnteringTheField_data();
    void cashComputedOnEnteringTheField();
    void redeemingEveryPointClosesTheEntry();
    void commandsOpenTheirWindows_data();
    void commandsOpenTheirWindows();
    void editThroughTheProgram();
};

// ---- card creation ---------------------------------------------------------

void TestMembersUi::createCardChecks_data()
{
    // The sex, year, month and day columns are list indexes, and -1 leaves a list with nothing
    // chosen. "focus" is the object name expected to hold focus after 确认. "stored" is empty when
    // no member may be created.
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("sex");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("stored"); // the new member's card and birthday, "" when none

    // This refusal is shared by a date given only in part and by a date that does not exist. The
    // two cases differ only in where focus lands.
    const QString wrongDate = QStringLiteral("出生日期的格式不对，请重试");
    // Lists: 男 女; years 1950 … 2049 (item 20 is 1970); months 1 … 12; days 1 … 31.
    QTest::newRow("1 card empty") << "  "
                                  << "" << -1 << -1 << 0 << 0 << "卡号不能为空！"
                                  << "UserCard"
                                  << "";
    // A name made only of blanks counts as empty, just as the card of blanks in row 1 does.
    QTest::newRow("2 name empty") << "9001"
                                  << " " << -1 << -1 << 0 << 0 << "姓名不能为空！"
                                  << "UserName"
                                  << "";
    QTest::newRow("3 sex empty") << "9001"
                                 << "张三" << -1 << -1 << 0 << 0 << "请选择性别！"
                                 << "UserSex"
                                 << "";
    // The sex is chosen and month and day are set to item 0, but the year is -1. A date given in
    // part is refused and focus goes to the year list.
    QTest::newRow("4 date given in part") << "9001"
                                          << "张三" << 0 << -1 << 0 << 0 << wrongDate << "UserYear"
                                          << "";
    // Year index 51 is 1950 + 51 = 2001, month index 1 is February and day index 28 is the 29th.
    // 2001 is not a leap year, so the date is refused and focus goes to the day list.
    QTest::newRow("5 29 February 2001") << "8001"
                                        << "张三" << 0 << 51 << 1 << 28 << wrongDate << "UserDay"
                                        << "";
    // The same indexes with year index 50 give 29 February 2000, which exists because 2000 is a
    // leap year. The date passes, so the refusal now comes from card 8001 already existing.
    QTest::newRow("6 card exists") << "8001"
                                   << "张三" << 0 << 50 << 1 << 28 << "此卡号已存在！"
                                   << "UserCard"
                                   << "";
    // With a free card the same leap-day date is stored as 2000-02-29. This shows the date check
    // accepts every day the calendar has.
    QTest::newRow("29 February 2000") << "9001"
                                      << "张三" << 0 << 50 << 1 << 28 << "建卡成功！"
                                      << "UserCard"
                                      << "9001 2000-02-29";
    // All three date lists at -1 means no birthday was given, and the member is created without
    // one. Compare row 4, where only one list is unset and the date is refused.
    QTest::newRow("no birthday") << "9001"
                                 << "张三" << 1 << -1 << -1 << -1 << "建卡成功！"
                                 << "UserCard"
                                 << "9001 -";
    // The card is trimmed and its apostrophe is stored as U+2019, giving "9’1". Year index 20 with
    // month and day at item 0 gives 1 January 1970.
    QTest::newRow("blanks and apostrophe") << " 9'1 "
                                           << "O'Neil" << 1 << 20 << 0 << 0 << "建卡成功！"
                                           << "UserCard"
                                           << "9’1 1970-01-01";
}

void TestMembersUi::createCardChecks()
{
    QFETCH(QString, card);
    QFETCH(QString, name);
    QFETCH(int, sex);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, stored);

    // A fresh fixture per row: the demo shop starts with 12 members (cards 8001 to 8012), so a
    // created member is the 13th.
    ShopFixture shop;
    TCreateCard form(shop.ctx);
    QVERIFY(showAndWait(form));
    type(child<QLineEdit>(form, "UserCard"), card);
    type(child<QLineEdit>(form, "UserName"), name);
    type(child<QLineEdit>(form, "UserWork"), QStringLiteral("教师"));
    // Setting index -1 clears the list's choice. This is how the rows test a sex or a date left
    // unchosen.
    child<QComboBox>(form, "UserSex")->setCurrentIndex(sex);
    child<QComboBox>(form, "UserYear")->setCurrentIndex(year);
    child<QComboBox>(form, "UserMonth")->setCurrentIndex(month);
    child<QComboBox>(form, "UserDay")->setCurrentIndex(day);
    child<QPushButton>(form, "BtnOk")->click();

    // Exactly one message per press of 确认: either the first check that fails or the success
    // message.
    QCOMPARE(shop.messages.shown(), QStringList { message });
    QCOMPARE(focusName(form), focus);
    const bool created = !stored.isEmpty();
    // Twelve rows before, so 13 proves exactly one member was inserted and 12 proves a refusal
    // wrote nothing.
    QCOMPARE(fetch(shop, QStringLiteral("select count(*) as v from User_Info")).toInt(),
             created ? 13 : 12);
    // A refusal keeps what was typed; a creation empties the text fields and
    // keeps the lists' choice for the next member.
    QCOMPARE(child<QLineEdit>(form, "UserCard")->text(), created ? QString() : card);
    // 职业 (UserWork) is typed in every row and is not checked by any rule. It shows whether the
    // text fields were emptied, which happens only after a creation.
    QCOMPARE(child<QLineEdit>(form, "UserWork")->text(),
             created ? QString() : QStringLiteral("教师"));
    // The year list keeps its index whether the member was created or refused, so a run of members
    // born in the same year needs no re-selection.
    QCOMPARE(child<QComboBox>(form, "UserYear")->currentIndex(), year);
    if (!created)
        return;
    const QStringList expected = stored.split(QLatin1Char(' '));
    // The new member takes User_ID 13, the next after the twelve demo members.
    Query q(shop.db(), QStringLiteral("select * from User_Info where User_ID = 13"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("User_Card")), expected[0]);
    // The name is stored the way the card is: trimmed, with each apostrophe replaced by U+2019 (so
    // "O'Neil" becomes "O’Neil").
    QCOMPARE(q.text(QStringLiteral("User_Name")),
             name.trimmed().replace(QLatin1Char('\''), QChar(0x2019)));
    QCOMPARE(q.text(QStringLiteral("User_Work")), QStringLiteral("教师"));
    // A NULL birthday gives an invalid QDate, which is written as "-" to match the "no birthday"
    // row.
    const QDate birthday = Dialect::toDate(q.value(QStringLiteral("User_Brithday")));
    QCOMPARE(birthday.isValid() ? birthday.toString(Qt::ISODate) : QStringLiteral("-"),
             expected[1]);
}

void TestMembersUi::createCardShowingAndCancel()
{
    ShopFixture shop;
    TCreateCard form(shop.ctx);
    QVERIFY(showAndWait(form));
    auto *sex = child<QComboBox>(form, "UserSex");
    auto *year = child<QComboBox>(form, "UserYear");
    auto *month = child<QComboBox>(form, "UserMonth");
    auto *day = child<QComboBox>(form, "UserDay");
    // Two sexes, 100 years (1950 to 2049) and the 1970 default show the lists are filled before
    // the first showing.
    QCOMPARE(sex->count(), 2);
    QCOMPARE(year->count(), 100);
    QCOMPARE(year->currentText(), QStringLiteral("1970"));
    QCOMPARE(focusName(form), QStringLiteral("UserCard"));
    // These three labels are compared word for word. Member windows in this file show the same 码号：
    // and 腰围： captions on other labels.
    QCOMPARE(child<QLabel>(form, "Label5")->text(), QStringLiteral("爱好颜色："));
    QCOMPARE(child<QLabel>(form, "Label14")->text(), QStringLiteral("码号："));
    QCOMPARE(child<QLabel>(form, "Label16")->text(), QStringLiteral("腰围："));

    for (const char *name : { "UserCard", "UserName", "UserWork", "UserSize", "UserTel" })
        type(child<QLineEdit>(form, name), QStringLiteral("x"));
    auto *memo = child<QPlainTextEdit>(form, "UserOther");
    memo->setFocus();
    // 149 letters plus the line break make 150 characters. The "bc" typed after them is refused,
    // so the memo's limit of 150 counts the line break as one character.
    typeKeys(memo, QString(149, QLatin1Char('a')));
    QTest::keyClick(memo, Qt::Key_Return);
    typeKeys(memo, QStringLiteral("bc"));
    // 150 characters, the line break among them.
    QCOMPARE(memo->toPlainText(), QString(149, QLatin1Char('a')) + QLatin1Char('\n'));
    // Non-default choices are made before cancelling, so the checks after the second showing prove
    // the lists are reset and not just left alone.
    year->setCurrentIndex(3);
    sex->setCurrentIndex(1);

    // 取消 only hides the window: the same object is shown again below without being rebuilt.
    child<QPushButton>(form, "BtnCancel")->click();
    QVERIFY(!form.isVisible());
    QVERIFY(showAndWait(form));
    // Card, name, telephone and memo are emptied on showing again, while work and size keep their
    // "x". The clearing covers only some fields.
    QCOMPARE(child<QLineEdit>(form, "UserCard")->text(), QString());
    QCOMPARE(child<QLineEdit>(form, "UserName")->text(), QString());
    QCOMPARE(child<QLineEdit>(form, "UserTel")->text(), QString());
    QCOMPARE(child<QLineEdit>(form, "UserWork")->text(), QStringLiteral("x"));
    QCOMPARE(child<QLineEdit>(form, "UserSize")->text(), QStringLiteral("x"));
    QCOMPARE(memo->toPlainText(), QString());
    // Read once a run; every showing starts from the same choices.
    QCOMPARE(sex->count(), 2);
    QCOMPARE(year->count(), 100);
    QCOMPARE(month->count(), 12);
    QCOMPARE(day->count(), 31);
    // Every showing resets the choices to the first sex, year item 20 (1970) and the first month
    // and day.
    QCOMPARE(sex->currentIndex(), 0);
    QCOMPARE(year->currentIndex(), 20);
    QCOMPARE(month->currentIndex(), 0);
    QCOMPARE(day->currentIndex(), 0);
    QVERIFY(shop.messages.shown().isEmpty());
}

void TestMembersUi::createCardWithFewYears()
{
    ShopFixture shop;
    // Deleting every year with YearID above 10 leaves ten entries. The default item 20 (1970) no
    // longer exists, so the year list starts with nothing chosen.
    shop.t.exec(QStringLiteral("delete from Date_Year where YearID > 10"));
    TCreateCard form(shop.ctx);
    QVERIFY(showAndWait(form));
    // An index of -1 rather than 0 shows that a missing default leaves the list unset and does not
    // fall back to the first year.
    QCOMPARE(child<QComboBox>(form, "UserYear")->currentIndex(), -1);
    type(child<QLineEdit>(form, "UserCard"), QStringLiteral("9001"));
    type(child<QLineEdit>(form, "UserName"), QStringLiteral("张三"));
    child<QPushButton>(form, "BtnOk")->click();
    // With the year unset while month and day hold items, the date counts as given in part and is
    // refused, and focus goes to the year list.
    QCOMPARE(shop.messages.shown(), QStringList { QStringLiteral("出生日期的格式不对，请重试") });
    QCOMPARE(focusName(form), QStringLiteral("UserYear"));
    // Index 9 is the last of the ten remaining years. The expected 1959 shows the table's years
    // run from 1950, and month and day at their first items give 1 January.
    child<QComboBox>(form, "UserYear")->setCurrentIndex(9);
    child<QPushButton>(form, "BtnOk")->click();
    QCOMPARE(shop.messages.last(), QStringLiteral("建卡成功！"));
    QCOMPARE(
            Dialect::toDate(fetch(
                    shop,
                    QStringLiteral("select User_Brithday as v from User_Info where User_ID = 13"))),
            QDate(1959, 1, 1));
}

// ---- member list and edit --------------------------------------------------

void TestMembersUi::pasteIsCutToTheRoomLeft_data()
{
    QTest::addColumn<QString>("field");
    // A trailing "*" is not typed: it asks for the typed text to be selected, so the paste
    // replaces it.
    QTest::addColumn<QString>("before"); // typed first; "*" selects it all
    QTest::addColumn<QString>("keys"); // the paste key
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("after");

    const QString digits22 = QStringLiteral("1234567890123456789012");
    // The card's room is 18 characters, so the first 18 of the 22 digits go in.
    QTest::newRow("card 18, empty") << "UserCard"
                                    << ""
                                    << "Ctrl+V" << digits22 << "123456789012345678";
    // The name's room is 20 characters: 张三 takes two, so 18 of the 30 letters fit.
    QTest::newRow("name 20, the room left")
            << "UserName"
            << "张三"
            << "Ctrl+V" << QString(30, QLatin1Char('a'))
            << QStringLiteral("张三") + QString(18, QLatin1Char('a'));
    // Five digits are typed and selected, so the paste replaces them and the whole room is free.
    // 30 of the 40 sevens fit, which makes the telephone's limit 30.
    QTest::newRow("over a selection, Shift+Insert")
            << "UserTel"
            << "12345*"
            << "Shift+Ins" << QString(40, QLatin1Char('7')) << QString(30, QLatin1Char('7'));
    // Each of \r, \n and the tab becomes one blank, so "号\r\n2" becomes "号  2". The trailing line
    // break leaves nothing at the end.
    QTest::newRow("line breaks") << "UserAddress"
                                 << ""
                                 << "Ctrl+V" << QStringLiteral("北京路1号\r\n2楼\t东\n")
                                 << QStringLiteral("北京路1号  2楼 东");
    // The card already holds 18 characters, so the paste adds nothing, not even one digit.
    QTest::newRow("full: nothing goes in")
            << "UserCard"
            << "123456789012345678"
            << "Ctrl+V" << QStringLiteral("9") << "123456789012345678";
    // Characters are counted, never half of one.
    QString faces;
    // Twenty-one copies go past the name's room of 20. The expected left(40), counted in UTF-16
    // units, keeps twenty whole copies and never half of one.
    for (int i = 0; i < 21; ++i)
        faces += QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("faces count one each") << "UserName"
                                          << ""
                                          << "Ctrl+V" << faces << faces.left(40);
}

void TestMembersUi::pasteIsCutToTheRoomLeft()
{
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(QString, keys);
    QFETCH(QString, clipboard);
    QFETCH(QString, after);

    ShopFixture shop;
    TCreateCard form(shop.ctx);
    QVERIFY(showAndWait(form));
    // The field name from the data row is turned into Latin-1 for the object-name lookup. All the
    // names used here are ASCII.
    auto *edit = child<QLineEdit>(form, field.toLatin1().constData());
    // The marker is removed before typing, so only the digits reach the field.
    const bool selectAll = before.endsWith(QLatin1Char('*'));
    type(edit, selectAll ? before.chopped(1) : before);
    if (selectAll)
        edit->selectAll();
    // The clipboard is set after typing and before the key press, so the paste reads this row's
    // text.
    QApplication::clipboard()->setText(clipboard);
    press(edit, keys);
    QCOMPARE(edit->text(), after);
}

void TestMembersUi::deleteButtonForAdministrators_data()
{
    // "group" is written into MyAdminGroup before the list is built, and "visible" is whether 删除
    // shows.
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("visible");
    // Only group 99 shows 删除. Blanks on either side are ignored, as the next two rows show.
    QTest::newRow("99") << "99" << true;
    QTest::newRow("99 with a blank") << "99 " << true;
    QTest::newRow("blanks around") << " 99 " << true;
    QTest::newRow("salesperson") << "1" << false;
    // This row uses the literal text "MyAdminGroup" as the group and expects 删除 hidden, the same
    // as a salesperson.
    QTest::newRow("nobody signed in") << "MyAdminGroup" << false;
}

void TestMembersUi::deleteButtonForAdministrators()
{
    QFETCH(QString, group);
    QFETCH(bool, visible);
    ShopFixture shop;
    // The group is set before the window is built and shown, so whatever reads it on showing sees
    // this row's value.
    shop.login.MyAdminGroup = group;
    TMemberForm list(shop.ctx);
    QVERIFY(showAndWait(list));
    QCOMPARE(child<QPushButton>(list, "BtnDelete")->isVisible(), visible);
}

void TestMembersUi::memberListOrderAndDelete()
{
    ShopFixture shop;
    TMemberForm list(shop.ctx);
    QVERIFY(showAndWait(list));
    auto *grid = child<QTableView>(list, "DBGrid1");
    // Fifteen column widths right after loading. afterDelete below changes only two of them, so
    // the whole list is kept to compare against later.
    const QList<int> afterLoad { 50, 60, 60, 30, 50, 50, 60, 60, 50, 60, 50, 50, 80, 80, 90 };
    QCOMPARE(widths(grid, 15), afterLoad);
    // The list is ordered by card from highest to lowest, and the first row is current after
    // loading.
    QCOMPARE(shown(grid, 1), words("8012 8011 8010 8009 8008 8007 8006 8005 8004 8003 8002 8001"));
    QCOMPARE(grid->currentIndex().row(), 0);

    // Ticking CheckBox1 reloads the list in another order, and unticking restores the card order
    // with 8012 first.
    child<QCheckBox>(list, "CheckBox1")->click();
    QCOMPARE(shown(grid, 1).mid(0, 3), words("8008 8004 8011"));
    child<QCheckBox>(list, "CheckBox1")->click();
    QCOMPARE(shown(grid, 1).first(), QStringLiteral("8012"));

    // The navigator moves the current row.
    child<QToolButton>(list, "NavNext")->click();
    child<QToolButton>(list, "NavNext")->click();
    QCOMPARE(grid->currentIndex().row(), 2);
    child<QToolButton>(list, "NavLast")->click();
    // Twelve rows, so NavLast makes row 11 current and NavPrior steps back to 10.
    QCOMPARE(grid->currentIndex().row(), 11);
    child<QToolButton>(list, "NavPrior")->click();
    QCOMPARE(grid->currentIndex().row(), 10);
    child<QToolButton>(list, "NavFirst")->click();
    QCOMPARE(grid->currentIndex().row(), 0);

    // In descending card order row 2 is 8010, the member the deletes below remove.
    clickRow(grid, 2); // 8010
    // The queued false answers the confirmation with No. The member count stays at 12 and only the
    // question is shown.
    shop.messages.queueAnswer(false);
    child<QPushButton>(list, "BtnDelete")->click();
    QCOMPARE(shop.messages.shown(), QStringList { QStringLiteral("真的要删除该用户吗？") });
    QCOMPARE(fetch(shop, QStringLiteral("select count(*) as v from User_Info")).toInt(), 12);

    // The question is titled "信息"; Enter answers No.
    QCOMPARE(shop.messages.questions().size(), 1);
    QCOMPARE(shop.messages.questions()[0].title, QStringLiteral("信息"));
    QCOMPARE(shop.messages.questions()[0].preset, Messages::Preset::No);

    // Nothing is queued now, and the recorder answers Yes, so this second delete goes through and
    // shows 删除成功！ after the question.
    shop.messages.clear();
    child<QPushButton>(list, "BtnDelete")->click();
    QCOMPARE(
            shop.messages.shown(),
            (QStringList { QStringLiteral("真的要删除该用户吗？"), QStringLiteral("删除成功！") }));
    QCOMPARE(fetch(shop,
                   QStringLiteral("select count(*) as v from User_Info where User_Card = "
                                  "'8010'"))
                     .toInt(),
             0);
    // The list is loaded again from its first row; 文化程度 and 码号 change width.
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("8012"));
    // Only columns 9 and 11 change width after the reload (to 70 and 40). The other thirteen stay
    // as they were after the first load.
    QList<int> afterDelete = afterLoad;
    afterDelete[9] = 70;
    afterDelete[11] = 40;
    QCOMPARE(widths(grid, 15), afterDelete);

    // Deleting the last row too.
    child<QToolButton>(list, "NavLast")->click();
    child<QPushButton>(list, "BtnDelete")->click();
    QCOMPARE(fetch(shop,
                   QStringLiteral("select count(*) as v from User_Info where User_Card = "
                                  "'8001'"))
                     .toInt(),
             0);
    QCOMPARE(grid->currentIndex().row(), 0);

    // On an empty list: modify does nothing, delete asks and does nothing more.
    shop.t.exec(QStringLiteral("delete from User_Info"));
    child<QCheckBox>(list, "CheckBox1")->click();
    QCOMPARE(grid->model()->rowCount(), 0);
    shop.messages.clear();
    // A placeholder value is written into MyUserID. 修改 writes the selected member's ID there (it
    // becomes "10" in memberEditSavesAndRefreshesTheList), so an unchanged value shows nothing was
    // selected or opened.
    shop.login.MyUserID = QStringLiteral("MyUserID");
    child<QPushButton>(list, "BtnModify")->click();
    QCOMPARE(shop.login.MyUserID, QStringLiteral("MyUserID"));
    // With no rows, 删除 still asks and the recorder answers Yes, yet no 删除成功！ follows.
    child<QPushButton>(list, "BtnDelete")->click();
    QCOMPARE(shop.messages.shown(), QStringList { QStringLiteral("真的要删除该用户吗？") });
}

void TestMembersUi::memberEditChecks_data()
{
    // "typed" replaces the text of the named field, and an empty "focus" means the save succeeds
    // and the window closes.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    QTest::newRow("1 card empty") << "Edit1"
                                  << " "
                                  << "卡号不能为空！"
                                  << "Edit1";
    QTest::newRow("2 name empty") << "Edit2"
                                  << ""
                                  << "姓名不能为空！"
                                  << "Edit2";
    QTest::newRow("4 year empty") << "ComboBox2"
                                  << ""
                                  << "请选择出生日期！"
                                  << "ComboBox2";
    QTest::newRow("5 month empty") << "ComboBox3"
                                   << ""
                                   << "请选择出生日期！"
                                   << "ComboBox3";
    QTest::newRow("6 day empty") << "ComboBox4"
                                 << ""
                                 << "请选择出生日期！"
                                 << "ComboBox4";
    // The combos are editable, so 13 can be typed as a month. A date that does not exist sends
    // focus to the year list (ComboBox2), not to the field that was typed.
    QTest::newRow("7 month 13") << "ComboBox3"
                                << "13"
                                << "出生日期的格式不对，请重试"
                                << "ComboBox2";
    // The member was born in April, so typing 31 as the day makes 31 April, which is refused like
    // month 13.
    QTest::newRow("7 31 in a 30-day month") << "ComboBox4"
                                            << "31"
                                            << "出生日期的格式不对，请重试"
                                            << "ComboBox2";
    QTest::newRow("8 card of another member") << "Edit1"
                                              << "8001"
                                              << "已经卡号已经存在，不能重复，请换一个！"
                                              << "Edit1";
    QTest::newRow("mobile of another member")
            << "Edit9"
            << "13800000001"
            << "此手机号码已登记在卡号8001（张丽）名下，不能重复！"
            << "Edit9";
    // The number is written with +86, a blank and dashes, yet it is matched to the same member as
    // 13800000001. The duplicate check compares numbers after normalising them.
    QTest::newRow("mobile of another member, typed another way")
            << "Edit9"
            << "+86 138-0000-0001"
            << "此手机号码已登记在卡号8001（张丽）名下，不能重复！"
            << "Edit9";
    // Ten digits is not a mobile number, and the message states the accepted forms: 11 digits
    // starting with 1, with optional blanks, dashes and a +86 or 0086 prefix.
    QTest::newRow("no mobile number")
            << "Edit9"
            << "1380000000"
            << "手机号码应是以1开头的11位数字（数字之间可以有空格或短横线，"
               "前面可以有+86或0086），请重新输入。"
            << "Edit9";
    // The member's own card is not counted as a duplicate, so changing only the year lets the save
    // go through.
    QTest::newRow("own card, year 85") << "ComboBox2"
                                       << "85"
                                       << "修改成功！"
                                       << "";
}

void TestMembersUi::memberEditChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    ShopFixture shop;
    // 8007 周婷, born 4 April 1990.
    shop.login.MyUserID = QStringLiteral("7");
    TModiMemberInfo edit(shop.ctx);
    QVERIFY(showAndWait(edit));
    QCOMPARE(child<QLineEdit>(edit, "Edit1")->text(), QStringLiteral("8007"));
    QCOMPARE(child<QComboBox>(edit, "ComboBox2")->currentText(), QStringLiteral("1990"));
    QCOMPARE(child<QComboBox>(edit, "ComboBox3")->currentText(), QStringLiteral("4"));
    QCOMPARE(child<QComboBox>(edit, "ComboBox4")->currentText(), QStringLiteral("4"));
    // A combo's text is typed through its line edit, so the date rows reach the field the same way
    // a user does.
    QLineEdit *typedInto = field.startsWith(QLatin1String("ComboBox"))
            ? child<QComboBox>(edit, qPrintable(field))->lineEdit()
            : child<QLineEdit>(edit, qPrintable(field));
    type(typedInto, typed);
    if (typed.isEmpty())
        QTest::keyClick(typedInto, Qt::Key_Backspace);
    // The telephone is set in every row and is empty for member 7 before the test. Its stored
    // value shows whether anything was written: "0571-88" after a save, empty after any refusal.
    child<QLineEdit>(edit, "Edit8")->setText(QStringLiteral("0571-88"));
    child<QPushButton>(edit, "BtnOk")->click();

    QCOMPARE(shop.messages.shown(), QStringList { message });
    const bool saved = focus.isEmpty();
    // A successful save hides the window, and a refusal keeps it open with focus on the field
    // named in the row.
    QCOMPARE(edit.isVisible(), !saved);
    if (!saved)
        QCOMPARE(focusName(edit), focus);
    // A card that belongs to another member is also emptied from Edit1, so the user types a new
    // one.
    if (message == QStringLiteral("已经卡号已经存在，不能重复，请换一个！"))
        QCOMPARE(child<QLineEdit>(edit, "Edit1")->text(), QString());
    QCOMPARE(fetch(shop, QStringLiteral("select User_Tel as v from User_Info where User_ID = 7"))
                     .toString(),
             saved ? QStringLiteral("0571-88") : QString());
    // The stored card stays 8007 in every row, including the duplicate-card row, so a refused save
    // writes nothing.
    QCOMPARE(fetch(shop, QStringLiteral("select User_Card as v from User_Info where User_ID = 7"))
                     .toString(),
             QStringLiteral("8007"));
}

void TestMembersUi::memberEditSavesAndRefreshesTheList()
{
    ShopFixture shop;
    TMemberForm list(shop.ctx);
    TModiMemberInfo edit(shop.ctx);
    // The list opens its edit window through this callback. Here it runs the modal exec() of the
    // edit window made above, so withModal can drive it.
    list.setEditWindow([&edit] { edit.exec(); });
    // Saving emits memberSaved, which reloads the list. Without this connection the grid would
    // keep the old values checked at the end.
    connect(&edit, &TModiMemberInfo::memberSaved, &list, &TMemberForm::RefreshMemberList);
    QVERIFY(showAndWait(list));
    auto *grid = child<QTableView>(list, "DBGrid1");
    clickRow(grid, 2); // 8010 孙杰, male, born 27 February 1999

    QStringList opened;
    // withModal runs the first lambda, which opens the modal window, and hands the window to the
    // second lambda while exec() is running.
    QVERIFY(withModal([&] { child<QPushButton>(list, "BtnModify")->click(); },
                      [&](QWidget &w) {
                          QVERIFY(QTest::qWaitForWindowActive(&w));
                          opened << w.objectName() << child<QLineEdit>(w, "Edit2")->text()
                                 << child<QComboBox>(w, "ComboBox1")->currentText()
                                 << child<QComboBox>(w, "ComboBox2")->currentText()
                                 << child<QComboBox>(w, "ComboBox3")->currentText()
                                 << child<QComboBox>(w, "ComboBox4")->currentText()
                                 << child<QLabel>(w, "Label2")->text()
                                 << child<QLabel>(w, "Label6")->text();
                          // The telephone and the field in column 10 are changed. The apostrophe
                          // in "K'黑" comes back as U+2019 in the grid below.
                          type(child<QLineEdit>(w, "Edit8"), QStringLiteral("66668888"));
                          type(child<QLineEdit>(w, "Edit5"), QStringLiteral("K'黑"));
                          child<QPushButton>(w, "BtnOk")->click();
                      }));
    // 修改 wrote the selected row's User_ID (10 for card 8010) into MyUserID before opening the
    // window. That is how the edit window knows which member to load.
    QCOMPARE(shop.login.MyUserID, QStringLiteral("10"));
    // The window shows 8010's name, sex and birthday split into year, month and day, with the same
    // 码号： and 腰围： captions as the creation window.
    QCOMPARE(opened, words("TModiMemberInfo 孙杰 男 1999 2 27 码号： 腰围："));
    QCOMPARE(shop.messages.shown(), QStringList { QStringLiteral("修改成功！") });
    QVERIFY(!edit.isVisible());
    // The list shows the change, loaded again from its first row.
    QCOMPARE(grid->currentIndex().row(), 0);
    // After the reload 8010 is still row 2, because the order by card is unchanged, so the new
    // values are read from that row.
    QCOMPARE(grid->model()->index(2, 13).data().toString(), QStringLiteral("66668888"));
    QCOMPARE(grid->model()->index(2, 10).data().toString(), QStringLiteral("K’黑"));
}

void TestMembersUi::memberWithoutBirthday()
{
    ShopFixture shop;
    // A NULL birthday and a sex that matches no list item test how the window loads a member whose
    // record is missing parts.
    shop.t.exec(QStringLiteral("update User_Info set User_Brithday = NULL, User_Sex = '?' where "
                               "User_ID = 3"));
    shop.login.MyUserID = QStringLiteral("3");
    TModiMemberInfo edit(shop.ctx);
    QVERIFY(showAndWait(edit));
    // Loading such a member shows no message; the gaps only matter when saving.
    QVERIFY(shop.messages.shown().isEmpty());
    QCOMPARE(child<QLineEdit>(edit, "Edit2")->text(), QStringLiteral("李娜"));
    QCOMPARE(child<QLineEdit>(edit, "Edit9")->text(), QStringLiteral("13800000003"));
    // An unknown sex selects the first; the date lists show nothing chosen.
    QCOMPARE(child<QComboBox>(edit, "ComboBox1")->currentText(), QStringLiteral("男"));
    for (const char *name : { "ComboBox2", "ComboBox3", "ComboBox4" }) {
        QCOMPARE(child<QComboBox>(edit, name)->currentText(), QString());
        // The lists still hold items; only the choice is empty, so the user can pick a date.
        QVERIFY(child<QComboBox>(edit, name)->count() > 0);
    }
    // A save without a birthday is refused and focus goes to the year list.
    child<QPushButton>(edit, "BtnOk")->click();
    QCOMPARE(shop.messages.shown(), QStringList { QStringLiteral("请选择出生日期！") });
    QCOMPARE(focusName(edit), QStringLiteral("ComboBox2"));

    // A member another till deleted meanwhile: told so, and saving is refused.
    shop.messages.clear();
    edit.close();
    // No member has User_ID 99, so the next showing reports the member as not found. The lookup
    // happens each time the window is shown, not only when it is built.
    shop.login.MyUserID = QStringLiteral("99");
    QVERIFY(showAndWait(edit));
    QCOMPARE(shop.messages.shown(), QStringList { QStringLiteral("没有找到该用户") });
}

// ---- member query ----------------------------------------------------------

void TestMembersUi::queryByCardShowsSalesAndLines()
{
    ShopFixture shop;
    addSales(shop);
    TViewForm view(shop.ctx);
    QVERIFY(showAndWait(view));
    auto *result = child<QTableView>(view, "DBGrid3");
    auto *sales = child<QTableView>(view, "DBGrid1");
    auto *lines = child<QTableView>(view, "DBGrid2");
    // Before any search the result grid is empty but already has its columns. The card search
    // result has 5 columns, the sales grid 8 (the last one headed 退货) and the lines grid 13.
    QCOMPARE(result->model()->rowCount(), 0);
    QCOMPARE(result->model()->columnCount(), 5);
    QCOMPARE(sales->model()->columnCount(), 8);
    QCOMPARE(sales->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("退货"));
    QCOMPARE(lines->model()->columnCount(), 13);
    QCOMPARE(child<QLabel>(view, "Label28")->text(), QStringLiteral("码号："));

    auto *edit1 = child<QLineEdit>(view, "Edit1");
    // The blanks around the card are ignored. A hit shows no message and empties Edit1, ready for
    // the next card.
    type(edit1, QStringLiteral("  8001 "));
    QTest::keyClick(edit1, Qt::Key_Return);
    QVERIFY(shop.messages.shown().isEmpty());
    QCOMPARE(edit1->text(), QString());
    QCOMPARE(child<QLabel>(view, "LUserCard")->text(), QStringLiteral("8001"));
    QCOMPARE(child<QLabel>(view, "LUserName")->text(), QStringLiteral("张丽"));
    QCOMPARE(child<QLabel>(view, "LUserWork")->text(), QStringLiteral("300"));
    QCOMPARE(child<QLabel>(view, "LUserNum")->text(), QStringLiteral("120"));
    QCOMPARE(child<QLabel>(view, "LUserBrithday")->text(), QStringLiteral("1985-03-12"));
    QCOMPARE(child<QLabel>(view, "LUserLikeColor")->text(), QStringLiteral("红色"));
    // The result grid holds the single member found, ID 1 in column 0.
    QCOMPARE(shown(result, 0), words("1"));
    QCOMPARE(shown(result, 3), words("300"));
    QCOMPARE(widths(result, 4), (QList<int> { 50, 100, 50, 30 }));
    // Only 8001's sales appear, newest first: sale 3 (3 March) before sale 1 (1 March). Sale 2
    // belongs to 8002.
    QCOMPARE(shown(sales, 0), words("3 1"));
    QCOMPARE(widths(sales, 8), (QList<int> { 70, 60, 60, 70, 120, 70, 70, 100 }));
    // Nothing returned of either sale.
    QCOMPARE(shown(sales, 7), (QStringList { QString(), QString() }));
    // The lines of the newest sale, newest line first.
    QCOMPARE(shown(lines, 2), words("袜子 针织开衫"));
    QCOMPARE(shown(lines, 7), words("20 59.7"));
    // Each grid starts on its first row: the member found, the newest sale, its
    // newest line.
    for (QTableView *grid : { result, sales, lines })
        QCOMPARE(grid->currentIndex().row(), 0);

    // Clicking sale 1 reloads the lines grid with that sale's one line.
    clickRow(sales, 1);
    QCOMPARE(shown(lines, 2), words("T恤"));

    // A card nobody has leaves everything as it was.
    type(edit1, QStringLiteral("9999"));
    QTest::keyClick(edit1, Qt::Key_Return);
    QCOMPARE(shop.messages.shown(), QStringList { QStringLiteral("没有查到此卡号！") });
    QCOMPARE(focusName(view), QStringLiteral("Edit1"));
    QCOMPARE(child<QLabel>(view, "LUserCard")->text(), QStringLiteral("8001"));
    QCOMPARE(shown(sales, 0), words("3 1"));

    // A mobile number finds its member as the card would; one nobody has is
    // answered as an unknown card.
    shop.messages.clear();
    // The blank before the number is ignored, as it is for a card, and the mobile number finds
    // 8002 without a message.
    type(edit1, QStringLiteral(" 13800000002"));
    QTest::keyClick(edit1, Qt::Key_Return);
    QCOMPARE(shop.messages.shown(), QStringList());
    QCOMPARE(edit1->text(), QString());
    QCOMPARE(child<QLabel>(view, "LUserCard")->text(), QStringLiteral("8002"));
    QCOMPARE(child<QLabel>(view, "LUserName")->text(), QStringLiteral("王强"));
    QCOMPARE(shown(result, 0), words("2"));
    // An unknown mobile number gets the same message as an unknown card.
    type(edit1, QStringLiteral("13800000099"));
    QTest::keyClick(edit1, Qt::Key_Return);
    QCOMPARE(shop.messages.shown(), QStringList { QStringLiteral("没有查到此卡号！") });
    QCOMPARE(child<QLabel>(view, "LUserCard")->text(), QStringLiteral("8002"));
    // Typed with the country's code, blanks and dashes, as a customer says it.
    shop.messages.clear();
    // The country code, blanks and dashes are dropped before matching, so this finds 8003's number
    // 13800000003.
    type(edit1, QStringLiteral("+86 138-0000-0003"));
    QTest::keyClick(edit1, Qt::Key_Return);
    QCOMPARE(shop.messages.shown(), QStringList());
    QCOMPARE(child<QLabel>(view, "LUserCard")->text(), QStringLiteral("8003"));
    shop.messages.clear();

    shop.messages.clear();
    // A field of blanks gets its own message, different from the unknown-card one.
    type(edit1, QStringLiteral(" "));
    QTest::keyClick(edit1, Qt::Key_Return);
    QCOMPARE(shop.messages.shown(), QStringList { QStringLiteral("请输入卡号！") });

    // Showing again empties the labels and grids; the search fields keep their text.
    view.close();
    type(edit1, QStringLiteral("8002"));
    QVERIFY(showAndWait(view));
    QCOMPARE(child<QLabel>(view, "LUserCard")->text(), QString());
    QCOMPARE(sales->model()->rowCount(), 0);
    QCOMPARE(edit1->text(), QStringLiteral("8002"));
}

void TestMembersUi::queryByNameAndClickingAMember()
{
    ShopFixture shop;
    addSales(shop);
    // A second member whose name contains 丽 makes the name search find two members: the new one
    // (card 9001) and 张丽 (8001).
    shop.t.exec(QStringLiteral("insert into User_Info (User_Card, User_Name) values ('9001', "
                               "'丽丽')"));
    TViewForm view(shop.ctx);
    QVERIFY(showAndWait(view));
    auto *result = child<QTableView>(view, "DBGrid3");
    auto *sales = child<QTableView>(view, "DBGrid1");
    auto *lines = child<QTableView>(view, "DBGrid2");
    auto *edit2 = child<QLineEdit>(view, "Edit2");

    type(edit2, QStringLiteral("丽"));
    QTest::keyClick(edit2, Qt::Key_Return);
    QVERIFY(shop.messages.shown().isEmpty());
    // A name search fills the result grid with 4 columns, one fewer than the card search's 5.
    QCOMPARE(result->model()->columnCount(), 4);
    QCOMPARE(shown(result, 1), words("9001 8001"));
    // The first member found is shown in the labels. 丽丽 has no sales, so the sales and lines grids
    // stay empty.
    QCOMPARE(child<QLabel>(view, "LUserName")->text(), QStringLiteral("丽丽"));
    QCOMPARE(sales->model()->rowCount(), 0);
    QCOMPARE(lines->model()->rowCount(), 0);

    QCOMPARE(result->currentIndex().row(), 0);
    // Clicking the second member loads her labels and sales, with the newest sale and its newest
    // line current. The result list stays as it was.
    clickRow(result, 1);
    QCOMPARE(child<QLabel>(view, "LUserName")->text(), QStringLiteral("张丽"));
    QCOMPARE(shown(sales, 0), words("3 1"));
    QCOMPARE(sales->currentIndex().row(), 0);
    QCOMPARE(lines->currentIndex().row(), 0);
    QCOMPARE(shown(lines, 2), words("袜子 针织开衫"));
    QCOMPARE(shown(result, 1), words("9001 8001"));

    // An unknown name keeps the last member on screen and sends focus to the card field (Edit1),
    // not back to the name field.
    type(edit2, QStringLiteral("钱多多"));
    QTest::keyClick(edit2, Qt::Key_Return);
    QCOMPARE(shop.messages.shown(), QStringList { QStringLiteral("没有查到此用户！") });
    QCOMPARE(focusName(view), QStringLiteral("Edit1"));
    QCOMPARE(child<QLabel>(view, "LUserName")->text(), QStringLiteral("张丽"));
}

// ---- top-up ----------------------------------------------------------------

void TestMembersUi::topUpChecks_data()
{
    // Member 8003 holds 100 in stored value at the start. "loaded" means the window still holds a
    // member after the step, and the last column is 8003's balance in text that Money can parse.
    QTest::addColumn<QString>("card"); // "-" presses 确认 without a lookup
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("loaded"); // a member still loaded afterwards
    QTest::addColumn<QString>("balance"); // 8003's stored value afterwards

    QTest::newRow("card empty") << " "
                                << ""
                                << "卡号不能为空,请输入卡号!"
                                << "edt_CardNo" << false << "100";
    QTest::newRow("card unknown") << "9999"
                                  << ""
                                  << "录入的卡号不正确或不存在，请重新录入!"
                                  << "edt_CardNo" << false << "100";
    QTest::newRow("1 no member loaded") << "-"
                                        << ""
                                        << "请先刷卡!"
                                        << "edt_CardNo" << false << "100";
    QTest::newRow("2 no amount") << "8003"
                                 << ""
                                 << "请输入充值金额!"
                                 << "edt_AddMoney" << true << "100";
    QTest::newRow("a lone point") << "8003"
                                  << "."
                                  << "“.”不是有效的数值。"
                                  << "edt_AddMoney" << true << "100";
    // Pasted: no key types a control character or half an emoji.
    QTest::newRow("card with a NUL inside, from a reader")
            << QStringLiteral("80") + QChar(0) + QStringLiteral("03") << ""
            << unreadableCardMessage() << "edt_CardNo" << false << "100";
    QTest::newRow("card with half an emoji, from a reader")
            << QStringLiteral("8003") + QChar(0xd83d) << "" << unreadableCardMessage()
            << "edt_CardNo" << false << "100";
    // The blanks around the card are ignored. 100 + 12.5 = 112.50, shown with two decimals. After
    // a top-up the member is released and focus goes back to the card.
    QTest::newRow("topped up") << " 8003 "
                               << "12.5"
                               << "充值成功!\n余额 112.50 元"
                               << "edt_CardNo" << false << "112.5";
    // A zero amount is refused at the amount field and the member stays loaded.
    QTest::newRow("a top-up of 0 refused") << "8003"
                                           << "0"
                                           << "充值金额必须大于0！"
                                           << "edt_AddMoney" << true << "100";
    // Looking up a member by mobile number loads the same member as the card 8003.
    QTest::newRow("no amount, found by mobile") << "13800000003"
                                                << ""
                                                << "请输入充值金额!"
                                                << "edt_AddMoney" << true << "100";
    QTest::newRow("topped up by mobile") << "13800000003"
                                         << "12.5"
                                         << "充值成功!\n余额 112.50 元"
                                         << "edt_CardNo" << false << "112.5";
    QTest::newRow("a mobile nobody has") << "13800000099"
                                         << ""
                                         << "录入的卡号不正确或不存在，请重新录入!"
                                         << "edt_CardNo" << false << "100";
}

void TestMembersUi::topUpChecks()
{
    QFETCH(QString, card);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(bool, loaded);
    QFETCH(QString, balance);

    ShopFixture shop;
    TAddMoney_Frm form(shop.ctx);
    QVERIFY(showAndWait(form));
    auto *cardNo = child<QLineEdit>(form, "edt_CardNo");
    auto *addMoney = child<QLineEdit>(form, "edt_AddMoney");
    // "-" skips the lookup, so 确认 is pressed with no member loaded.
    if (card == QLatin1String("-")) {
        child<QPushButton>(form, "BtnOk")->click();
    } else {
        // isPrint is false for NUL and for a lone surrogate, so those rows are not typed.
        if (std::all_of(card.cbegin(), card.cend(), [](QChar c) { return c.isPrint(); })) {
            type(cardNo, card);
        } else {
            // Not typed: the field's own check would keep a control character
            // out of a paste; a card reader's text is set as it comes.
            cardNo->setFocus();
            cardNo->setText(card);
        }
        // Return in the card field runs the lookup. A hit enables the amount field and moves focus
        // to it.
        QTest::keyClick(cardNo, Qt::Key_Return);
        // The amount field is enabled only when a member is loaded, so after a failed lookup no
        // amount is typed.
        if (addMoney->isEnabled()) {
            QCOMPARE(focusName(form), QStringLiteral("edt_AddMoney"));
            typeKeys(addMoney, amount);
            QTest::keyClick(addMoney, Qt::Key_Return);
        }
    }
    QCOMPARE(shop.messages.shown(), QStringList { message });
    QCOMPARE(focusName(form), focus);
    // The card field is disabled exactly while a member is loaded, and the amount field the other
    // way round.
    QCOMPARE(!cardNo->isEnabled(), loaded);
    QCOMPARE(addMoney->isEnabled(), loaded);
    QCOMPARE(child<QLineEdit>(form, "edt_Card")->text(),
             loaded ? QStringLiteral("8003") : QString());
    // The card field shows the card of the member loaded, however found.
    if (loaded)
        QCOMPARE(cardNo->text(), QStringLiteral("8003"));
    // The stored balance shows whether money went in: 112.5 only for the two successful rows, 100
    // for all others.
    QCOMPARE(
            money(shop, QStringLiteral("select User_ChuZhi as v from User_Info where User_ID = 3")),
            *Money::parse(balance));
    // The grid shows the member alone while loaded, every member otherwise.
    QCOMPARE(child<QTableView>(form, "DBGrid1")->model()->rowCount(), loaded ? 1 : 12);
}

void TestMembersUi::topUpKeysAndStates()
{
    ShopFixture shop;
    TAddMoney_Frm form(shop.ctx);
    QVERIFY(showAndWait(form));
    auto *cardNo = child<QLineEdit>(form, "edt_CardNo");
    auto *addMoney = child<QLineEdit>(form, "edt_AddMoney");
    auto *ok = child<QPushButton>(form, "BtnOk");
    auto *cancel = child<QPushButton>(form, "BtnCancel");
    // Before a lookup the amount field is disabled, so nothing can be topped up without a member.
    QVERIFY(!addMoney->isEnabled());
    QCOMPARE(child<QTableView>(form, "DBGrid1")->columnWidth(12), 150);

    type(cardNo, QStringLiteral("8004"));
    // BtnCard does the same lookup as Return in the card field.
    child<QPushButton>(form, "BtnCard")->click();
    QCOMPARE(child<QLineEdit>(form, "edt_UserName")->text(), QStringLiteral("赵敏"));
    QCOMPARE(child<QLineEdit>(form, "edt_Score")->text(), QStringLiteral("310"));
    QCOMPARE(child<QLineEdit>(form, "edt_CardMoney")->text(), QStringLiteral("520.5"));
    QCOMPARE(child<QLineEdit>(form, "edt_ConsumeMoney")->text(), QStringLiteral("3100"));
    QVERIFY(!child<QLineEdit>(form, "edt_Birthday")->text().isEmpty());
    // A loaded member gives the card field a style sheet; an empty style sheet means the field is
    // back to normal.
    QVERIFY(!cardNo->styleSheet().isEmpty());

    // Letters and a second point never reach the field; nine characters at most.
    typeKeys(addMoney, QStringLiteral("1a2.3.4b"));
    QCOMPARE(addMoney->text(), QStringLiteral("12.34"));
    addMoney->clear();
    // Money is typed to the cent: a third decimal is refused in words and kept out.
    typeKeys(addMoney, QStringLiteral("12345.6789"));
    QCOMPARE(addMoney->text(), QStringLiteral("12345.67"));
    // 12345.67 is over the default limit, so a question comes first. 520.5 + 12345.67 = 12866.17
    // is both the balance named in the question and the stored result.
    QTest::keyClick(addMoney, Qt::Key_Return);
    // 12345.67 is over the default limit of 5,000: asked first (the recorder
    // says Yes), with exactly what is added.
    QCOMPARE(shop.messages.shown(),
             (QStringList {
                     QStringLiteral("“12345.678”的小数位数太多，输入的金额最多两位小数（到分）。"),
                     QStringLiteral("“12345.679”的小数位数太多，输入的金额最多两位小数（到分）。"),
                     QStringLiteral("确认给卡 8004 充值 12,345.67 元？充值后余额 12,866.17 元"),
                     QStringLiteral("充值成功!\n余额 12,866.17 元") }));
    QCOMPARE(
            money(shop, QStringLiteral("select User_ChuZhi as v from User_Info where User_ID = 4")),
            *Money::parse(QStringLiteral("12866.17")));
    // Waiting for the next card, the card field still grey until 取消.
    QVERIFY(cardNo->isEnabled());
    QVERIFY(!cardNo->styleSheet().isEmpty());
    QCOMPARE(cardNo->text(), QString());

    // A card nobody has disables 确认 and 取消 until a member is found, even
    // across closing and opening the window.
    type(cardNo, QStringLiteral("0000"));
    QTest::keyClick(cardNo, Qt::Key_Return);
    QVERIFY(!ok->isEnabled());
    QVERIFY(!cancel->isEnabled());
    form.close();
    QVERIFY(showAndWait(form));
    QVERIFY(!ok->isEnabled());
    QVERIFY(!cancel->isEnabled());
    type(cardNo, QStringLiteral("8001"));
    QTest::keyClick(cardNo, Qt::Key_Return);
    QVERIFY(ok->isEnabled());
    QVERIFY(cancel->isEnabled());

    // 取消 hides the window, clears the card field's style and returns both fields to their state
    // before any lookup.
    cancel->click();
    QVERIFY(!form.isVisible());
    QVERIFY(cardNo->styleSheet().isEmpty());
    QVERIFY(cardNo->isEnabled());
    QVERIFY(!addMoney->isEnabled());
}

void TestMembersUi::topUpByTenderFromTheKeyboard()
{
    ShopFixture shop;
    TAddMoney_Frm form(shop.ctx);
    QVERIFY(showAndWait(form));
    auto *cardNo = child<QLineEdit>(form, "edt_CardNo");
    auto *addMoney = child<QLineEdit>(form, "edt_AddMoney");
    auto *tender = child<QComboBox>(form, "cb_PayType");
    auto *reference = child<QLineEdit>(form, "edt_PayRef");
    QStringList offered;
    for (int i = 0; i < tender->count(); ++i)
        offered << tender->itemText(i);
    // Four tenders are offered in this order, with cash first and chosen by default.
    QCOMPARE(offered, QString::fromUtf8("现金 银行卡 微信 支付宝").split(QLatin1Char(' ')));
    // The tender list and the reference field stay disabled until a member is loaded, like the
    // amount field.
    QVERIFY(!tender->isEnabled());
    QVERIFY(!reference->isEnabled());

    // The card, Enter, the amount, Tab to the tender, the arrow keys, Enter to
    // the reference, Enter confirms.
    type(cardNo, QStringLiteral("8003"));
    QTest::keyClick(cardNo, Qt::Key_Return);
    QCOMPARE(tender->currentText(), QStringLiteral("现金"));
    typeKeys(addMoney, QStringLiteral("200"));
    // Tab from the amount goes to the tender list. Return in the amount field would confirm at
    // once, which is how the cash top-up below is made.
    QTest::keyClick(addMoney, Qt::Key_Tab);
    QCOMPARE(focusName(form), QStringLiteral("cb_PayType"));
    QTest::keyClick(tender, Qt::Key_Down);
    // Two presses of Down from 现金 reach the third item, 微信.
    QTest::keyClick(tender, Qt::Key_Down);
    QCOMPARE(tender->currentText(), QStringLiteral("微信"));
    // Return in the tender list moves to the reference and does not confirm. Return in the
    // reference confirms, so 100 + 200 = 300.
    QTest::keyClick(tender, Qt::Key_Return);
    QCOMPARE(focusName(form), QStringLiteral("edt_PayRef"));
    typeKeys(reference, QStringLiteral("T77"));
    QTest::keyClick(reference, Qt::Key_Return);
    QCOMPARE(shop.messages.shown(), QStringList { QStringLiteral("充值成功!\n余额 300.00 元") });
    QCOMPARE(
            money(shop, QStringLiteral("select User_ChuZhi as v from User_Info where User_ID = 3")),
            *Money::parse(QStringLiteral("300")));
    // The top-up is recorded as one payment line with its kind, tender, amount and reference, and
    // it carries a LedgerID above zero.
    QCOMPARE(shop.number(QStringLiteral(
                     "select count(*) as n from S_PayDetail p join SL_PayType t on t.PayTypeID = "
                     "p.PayTypeID where p.Kind = '充值' and t.PayTypeName = '微信' and p.Amount "
                     "= 200 and p.PayRef = 'T77' and p.LedgerID > 0")),
             1LL);

    // The next top-up starts again from cash, without a reference.
    QCOMPARE(tender->currentText(), QStringLiteral("现金"));
    QCOMPARE(reference->text(), QString());
    type(cardNo, QStringLiteral("8003"));
    QTest::keyClick(cardNo, Qt::Key_Return);
    typeKeys(addMoney, QStringLiteral("50"));
    QTest::keyClick(addMoney, Qt::Key_Return);
    // A cash top-up confirmed from the amount field is stored with a NULL reference, not an empty
    // one.
    QCOMPARE(shop.number(QStringLiteral(
                     "select count(*) as n from S_PayDetail p join SL_PayType t on t.PayTypeID = "
                     "p.PayTypeID where t.PayTypeName = '现金' and p.Amount = 50 and p.PayRef is "
                     "null")),
             1LL);
}

void TestMembersUi::topUpOpensTheDrawerForCash_data()
{
    // "downs" is how many times Down is pressed in the tender list starting from 现金, and "kicks"
    // is how many drawer kicks are expected.
    QTest::addColumn<int>("downs"); // arrow-key presses in the tender list
    QTest::addColumn<QString>("tender");
    QTest::addColumn<int>("kicks");

    QTest::newRow("cash") << 0 << QStringLiteral("现金") << 1;
    QTest::newRow("WeChat") << 2 << QStringLiteral("微信") << 0;
}

void TestMembersUi::topUpOpensTheDrawerForCash()
{
    QFETCH(int, downs);
    QFETCH(QString, tender);
    QFETCH(int, kicks);

    ShopFixture shop;
    QByteArray queue;
    // The second callback collects the bytes meant for the drawer in `queue`, so the test can
    // compare them with CashDrawer::Kick.
    CashDrawer drawer(
            shop.messages, [] { return true; }, [&queue](const QByteArray &b) { queue += b; });
    TAddMoney_Frm form(shop.ctx);
    // The drawer is handed to the window before showing. Without it the window has no drawer to
    // kick and `queue` would stay empty.
    form.setCashDrawer(&drawer);
    QVERIFY(showAndWait(form));
    auto *cardNo = child<QLineEdit>(form, "edt_CardNo");
    auto *addMoney = child<QLineEdit>(form, "edt_AddMoney");
    auto *payType = child<QComboBox>(form, "cb_PayType");
    type(cardNo, QStringLiteral("8003"));
    QTest::keyClick(cardNo, Qt::Key_Return);
    typeKeys(addMoney, QStringLiteral("200"));
    // Cash is confirmed with Return in the amount field. Other tenders go through Tab, the arrow
    // keys, and Return in the tender list and then in the reference field.
    if (downs == 0) {
        QCOMPARE(payType->currentText(), tender);
        QTest::keyClick(addMoney, Qt::Key_Return);
    } else {
        QTest::keyClick(addMoney, Qt::Key_Tab);
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(payType, Qt::Key_Down);
        QCOMPARE(payType->currentText(), tender);
        QTest::keyClick(payType, Qt::Key_Return);
        QTest::keyClick(child<QLineEdit>(form, "edt_PayRef"), Qt::Key_Return);
    }
    QCOMPARE(shop.messages.shown(), QStringList { QStringLiteral("充值成功!\n余额 300.00 元") });
    // Only a cash top-up opens the drawer, once. A WeChat top-up sends nothing.
    QCOMPARE(queue, CashDrawer::Kick.repeated(kicks));
}

void TestMembersUi::topUpAfterTheDatabaseWasAway()
{
    // The Outage object is made before the fixture. Its blip(), begin() and end() are called at
    // the steps below.
    Outage outage;
    ShopFixture shop;
    TAddMoney_Frm form(shop.ctx);
    QVERIFY(showAndWait(form));
    auto *cardNo = child<QLineEdit>(form, "edt_CardNo");
    auto *addMoney = child<QLineEdit>(form, "edt_AddMoney");
    const auto balance = [&] {
        return money(shop,
                     QStringLiteral("select User_ChuZhi as v from User_Info where User_ID = 3"));
    };
    // A top-up is attempted only when the lookup enabled the amount field, so a lookup that fails
    // while the database is away types no amount.
    const auto topUp = [&](const QString &amount) {
        type(cardNo, QStringLiteral("8003"));
        QTest::keyClick(cardNo, Qt::Key_Return);
        if (addMoney->isEnabled()) {
            typeKeys(addMoney, amount);
            QTest::keyClick(addMoney, Qt::Key_Return);
        }
    };

    // The server restarted (the share came back) since the last step: the next
    // top-up works, without signing in again.
    outage.blip();
    topUp(QStringLiteral("10"));
    QCOMPARE(shop.messages.shown(), QStringList { QStringLiteral("充值成功!\n余额 110.00 元") });
    QCOMPARE(balance(), *Money::parse(QStringLiteral("110")));

    // While it is away the window says so in the program's words, with the
    // driver's text as detail, and stays open; once back the next try works.
    shop.messages.clear();
    outage.begin();
    topUp(QStringLiteral("20"));
    // Exactly one message while the database is away, and whatever fails, the lookup or the
    // top-up, reports it once.
    QCOMPARE(shop.messages.shown().size(), 1);
    const QString said = shop.messages.last();
    // The expected opening depends on the database kind. A server gets the fixed unreachable text,
    // and a file gets a text naming its absolute path in the platform's separators.
    const QString expected = shop.db().settings().kind == DatabaseKind::Server
            ? texts::ServerUnreachable
            : texts::fileUnreachable(QDir::toNativeSeparators(
                    QFileInfo(shop.db().settings().filePath).absoluteFilePath()));
    // Only the opening and the 详细信息 heading are compared. The detail that follows comes from the
    // driver and changes between systems.
    QVERIFY2(said.startsWith(expected + QStringLiteral("\n\n详细信息：")), qPrintable(said));
    QVERIFY(form.isVisible());
    outage.end();
    shop.messages.clear();
    // Once the database is back the same top-up works, and 110 + 20 = 130 shows the failed attempt
    // added nothing.
    topUp(QStringLiteral("20"));
    QCOMPARE(shop.messages.shown(), QStringList { QStringLiteral("充值成功!\n余额 130.00 元") });
    QCOMPARE(balance(), *Money::parse(QStringLiteral("130")));
}

// Steps separated by ";": "keys X" types X, anything else is one key combination.
void TestMembersUi::topUpAmountEditingKeys_data()
{
    // Steps are split on ";" and applied in order to the amount field after 8003 is loaded. The
    // expected text is checked before Enter.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("text"); // the amount afterwards
    QTest::addColumn<QString>("balance"); // 8003's stored value after Enter (it held 100)
    QTest::addColumn<QString>("message");

    // Clearing with Ctrl+A and Backspace leaves nothing to top up twice.
    QTest::newRow("Ctrl+A, Backspace, retyped") << "keys 1100.12;Ctrl+A;Backspace;keys 100"
                                                << "100"
                                                << "200"
                                                << "充值成功!\n余额 200.00 元";
    QTest::newRow("Ctrl+A, typed over") << "keys 55;Ctrl+A;keys 7"
                                        << "7"
                                        << "107"
                                        << "充值成功!\n余额 107.00 元";
    QTest::newRow("Shift+Home selects, typed over") << "keys 1234;Shift+Home;keys 5"
                                                    << "5"
                                                    << "105"
                                                    << "充值成功!\n余额 105.00 元";
    // "1234", then Home and Delete give "234". Right moves past the 2 and 9 goes in, giving
    // "2934". 100 + 2934 = 3034, shown with thousands separators.
    QTest::newRow("Home, Delete, Right, typed in") << "keys 1234;Home;Delete;Right;keys 9"
                                                   << "2934"
                                                   << "3034"
                                                   << "充值成功!\n余额 3,034.00 元";
    // Two Shift+Left presses select "23" and Delete removes them, leaving "1".
    QTest::newRow("Shift+Left, Delete") << "keys 123;Shift+Left;Shift+Left;Delete"
                                        << "1"
                                        << "101"
                                        << "充值成功!\n余额 101.00 元";
    // Typed characters are still filtered, and a paste still reaches nothing.
    QTest::newRow("Shift+letter and a second point") << "keys 1.5;Shift+A;keys ."
                                                     << "1.5"
                                                     << "101.5"
                                                     << "充值成功!\n余额 101.50 元";
    // The clipboard holds "99" (set in the test), yet neither paste key changes "12".
    QTest::newRow("paste refused") << "keys 12;Ctrl+V;Shift+Ins"
                                   << "12"
                                   << "112"
                                   << "充值成功!\n余额 112.00 元";
}

void TestMembersUi::topUpAmountEditingKeys()
{
    QFETCH(QString, steps);
    QFETCH(QString, text);
    QFETCH(QString, balance);
    QFETCH(QString, message);

    ShopFixture shop;
    TAddMoney_Frm form(shop.ctx);
    QVERIFY(showAndWait(form));
    // A value is on the clipboard, so a paste key that worked would change the amount in the
    // "paste refused" row.
    QApplication::clipboard()->setText(QStringLiteral("99"));
    auto *addMoney = child<QLineEdit>(form, "edt_AddMoney");
    type(child<QLineEdit>(form, "edt_CardNo"), QStringLiteral("8003"));
    pressEnter(child<QLineEdit>(form, "edt_CardNo"));
    QCOMPARE(focusName(form), QStringLiteral("edt_AddMoney"));
    // "keys " followed by text types that text key by key. Any other step is one key combination
    // given by name.
    for (const QString &step : steps.split(QLatin1Char(';'))) {
        if (step.startsWith(QLatin1String("keys ")))
            typeKeys(addMoney, step.mid(5));
        else
            press(addMoney, step);
    }
    QCOMPARE(addMoney->text(), text);
    pressEnter(addMoney);
    QCOMPARE(shop.messages.shown(), QStringList { message });
    QCOMPARE(
            money(shop, QStringLiteral("select User_ChuZhi as v from User_Info where User_ID = 3")),
            *Money::parse(balance));
}

void TestMembersUi::topUpLargeAmountAsksFirst_data()
{
    // "limit" replaces the default limit of 5,000, above which the window asks before topping up.
    // The question also shows at exactly the limit.
    QTest::addColumn<QString>("limit"); // "" leaves the default (5,000)
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("yes"); // the answer given
    QTest::addColumn<QString>("messages"); // as shown, separated by "|"
    QTest::addColumn<QString>("balance"); // 8003's stored value afterwards (it held 100)

    QTest::newRow("under the default limit") << ""
                                             << "4999.99" << true << "充值成功!\n余额 5,099.99 元"
                                             << "5099.99";
    // At exactly 5,000 the question is asked and 100 + 5000 = 5,100.00 appears in both messages.
    // Just below the limit no question is asked.
    QTest::newRow("at the default limit, yes")
            << ""
            << "5000" << true
            << "确认给卡 8003 充值 5,000.00 元？充值后余额 5,100.00 元|"
               "充值成功!\n余额 5,100.00 元"
            << "5100";
    QTest::newRow("over the default limit, no")
            << ""
            << "9000" << false << "确认给卡 8003 充值 9,000.00 元？充值后余额 9,100.00 元"
            << "100";
    // Nine digits is the longest amount the field takes. The balance named, 1,000,000,099, shows
    // the sum is formatted past a billion, and answering No adds nothing.
    QTest::newRow("the largest amount, no")
            << ""
            << "999999999" << false
            << "确认给卡 8003 充值 999,999,999.00 元？充值后余额 1,000,000,099.00 元"
            << "100";
    // With the limit lowered to 200, 200 itself asks, while 199.99 in the last row does not.
    QTest::newRow("a lower limit set") << "200"
                                       << "200" << true
                                       << "确认给卡 8003 充值 200.00 元？充值后余额 300.00 元|"
                                          "充值成功!\n余额 300.00 元"
                                       << "300";
    // Typed to the cent: the question shows exactly what is added.
    QTest::newRow("a third decimal kept out")
            << ""
            << "12345.678" << true
            << "“12345.678”的小数位数太多，输入的金额最多两位小数（到分）。|"
               "确认给卡 8003 充值 12,345.67 元？充值后余额 12,445.67 元|"
               "充值成功!\n余额 12,445.67 元"
            << "12445.67";
    QTest::newRow("just under a lower limit") << "200"
                                              << "199.99" << true << "充值成功!\n余额 299.99 元"
                                              << "299.99";
}

void TestMembersUi::topUpLargeAmountAsksFirst()
{
    QFETCH(QString, limit);
    QFETCH(QString, amount);
    QFETCH(bool, yes);
    QFETCH(QString, messages);
    QFETCH(QString, balance);
    // Messages are split on "|", so a row expects the refusal, the question and the success in the
    // order shown.
    const QStringList shown = messages.split(QLatin1Char('|'));

    ShopFixture shop;
    // The limit is stored before the window is built, so the window reads this row's value.
    if (!limit.isEmpty())
        ProgramSettings(shop.db()).setTopUpConfirmLimit(*Money::parse(limit));
    TAddMoney_Frm form(shop.ctx);
    QVERIFY(showAndWait(form));
    auto *cardNo = child<QLineEdit>(form, "edt_CardNo");
    auto *addMoney = child<QLineEdit>(form, "edt_AddMoney");
    type(cardNo, QStringLiteral("8003"));
    pressEnter(cardNo);
    typeKeys(addMoney, amount);
    // The answer is queued before Enter. It is used only if a question is asked.
    shop.messages.queueAnswer(yes);
    pressEnter(addMoney);

    QCOMPARE(shop.messages.shown(), shown);
    // A question is answered No by Enter.
    for (const Question &question : shop.messages.questions())
        QCOMPARE(question.preset, Messages::Preset::No);
    QCOMPARE(
            money(shop, QStringLiteral("select User_ChuZhi as v from User_Info where User_ID = 3")),
            *Money::parse(balance));
    // Only the "no" rows show the question alone. There the member and the amount stay, and the
    // amount is selected so typing replaces it.
    if (shown.size() == 1 && !yes) {
        // Declined: the member and the amount stay, the amount selected to be typed over.
        QCOMPARE(focusName(form), QStringLiteral("edt_AddMoney"));
        QCOMPARE(addMoney->text(), amount);
        QCOMPARE(addMoney->selectedText(), amount);
        QVERIFY(!cardNo->isEnabled());
    } else {
        QCOMPARE(focusName(form), QStringLiteral("edt_CardNo"));
        QCOMPARE(addMoney->text(), QString());
    }
}

// An amount that arrives whole (a paste from the edit's menu) is refused in
// words at the amount, nothing added, the member still loaded.
void TestMembersUi::topUpAmountPasted_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("message");
    QTest::newRow("a third decimal")
            << "12345.678"
            << "“12345.678”的小数位数太多，输入的金额最多两位小数（到分）。";
    QTest::newRow("nothing to add") << "0.00"
                                    << "充值金额必须大于0！";
}

void TestMembersUi::topUpAmountPasted()
{
    QFETCH(QString, pasted);
    QFETCH(QString, message);

    ShopFixture shop;
    TAddMoney_Frm form(shop.ctx);
    QVERIFY(showAndWait(form));
    auto *cardNo = child<QLineEdit>(form, "edt_CardNo");
    auto *addMoney = child<QLineEdit>(form, "edt_AddMoney");
    type(cardNo, QStringLiteral("8003"));
    pressEnter(cardNo);
    // setText puts the amount in whole, without key events, so the key filter never sees it and
    // the check on Enter has to refuse it.
    addMoney->setText(pasted);
    pressEnter(addMoney);

    QCOMPARE(shop.messages.shown(), QStringList { message });
    QCOMPARE(focusName(form), QStringLiteral("edt_AddMoney"));
    QVERIFY(!cardNo->isEnabled());
    // Either refusal adds nothing, so the balance stays at 100.
    QCOMPARE(
            money(shop, QStringLiteral("select User_ChuZhi as v from User_Info where User_ID = 3")),
            Money::fromWhole(100));
}

// ---- points redemption -----------------------------------------------------

void TestMembersUi::redemptionLookup_data()
{
    // A member is admitted only with more points than the threshold. Exactly 100 is refused and
    // 101 is admitted.
    QTest::addColumn<QString>("points"); // of 8001; the threshold is 100
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("admitted");

    QTest::newRow("equal to the threshold") << "100"
                                            << "8001"
                                            << "积分不够100分，不能兑分！" << false;
    QTest::newRow("one more") << "101"
                              << "8001"
                              << "" << true;
    QTest::newRow("typed with blanks") << "120"
                                       << " 8001 "
                                       << "" << true;
    QTest::newRow("nobody") << "120"
                            << "9999"
                            << "没有查到此用户！" << false;
    QTest::newRow("the member's mobile") << "120"
                                         << "13800000001"
                                         << "" << true;
    QTest::newRow("a mobile nobody has") << "120"
                                         << "13800000099"
                                         << "没有查到此用户！" << false;
    QTest::newRow("empty") << "120"
                           << ""
                           << "请输入卡号！" << false;
}

void TestMembersUi::redemptionLookup()
{
    QFETCH(QString, points);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(bool, admitted);

    ShopFixture shop;
    // The demo shop's threshold is 100, which the rows' points are chosen around.
    QCOMPARE(shop.settings.CashSeting, 100);
    // The row's points are written into member 8001 (User_ID 1) before the window loads.
    shop.t.exec(QStringLiteral("update User_Info set User_Num = %1 where User_ID = 1").arg(points));
    // One redemption record belongs to 8002, so the history grid shows one row before a lookup. An
    // admitted 8001 has none and shows zero.
    shop.t.exec(QStringLiteral("insert into User_Cash (UserID, UserCard, CashNum) values (2, "
                               "'8002', 5)"));
    TCashForm form(shop.ctx);
    QVERIFY(showAndWait(form));
    QCOMPARE(child<QLabel>(form, "Label12")->text(), QStringLiteral("码号："));
    QCOMPARE(child<QLabel>(form, "Label13")->text(), QStringLiteral("腰围："));
    auto *history = child<QTableView>(form, "DBGrid1");
    QCOMPARE(history->model()->rowCount(), 1);
    auto *edit1 = child<QLineEdit>(form, "Edit1");
    QCOMPARE(focusName(form), QStringLiteral("Edit1"));
    type(edit1, typed);
    QTest::keyClick(edit1, Qt::Key_Return); // the member button is the default here

    QCOMPARE(shop.messages.shown(), message.isEmpty() ? QStringList() : QStringList { message });
    // The goods field is enabled only for an admitted member, and focus moves there.
    QCOMPARE(child<QLineEdit>(form, "Edit2")->isEnabled(), admitted);
    QCOMPARE(child<QLabel>(form, "UserCard")->text(),
             admitted ? QStringLiteral("8001") : QString());
    QCOMPARE(child<QLabel>(form, "UserNum")->text(), admitted ? points : QString());
    QCOMPARE(child<QLabel>(form, "UserSize")->text(), admitted ? QStringLiteral("M") : QString());
    QCOMPARE(focusName(form), admitted ? QStringLiteral("Edit2") : QStringLiteral("Edit1"));
    // Admitting a member empties the card field. A refusal keeps what was typed so it can be
    // corrected.
    QCOMPARE(edit1->text(), admitted ? QString() : typed);
    QCOMPARE(history->model()->rowCount(), admitted ? 0 : 1);
}

void TestMembersUi::redemptionChecks_data()
{
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("message");
    // Before 确认 the test puts focus in the memo field (Edit6). A row whose check moves no focus
    // expects Edit6.
    QTest::addColumn<QString>("focus"); // the memo field keeps it when unchanged

    // 8001 holds 120 points.
    QTest::newRow("2 goods") << " "
                             << "50"
                             << "20"
                             << "30"
                             << "物品不能为空！"
                             << "Edit2";
    QTest::newRow("3 value empty") << "围巾"
                                   << ""
                                   << "20"
                                   << "30"
                                   << "价值不能为空！"
                                   << "Edit3";
    // "5O" ends in the letter O, not a zero. The same is true of "3O" in the cash row.
    QTest::newRow("4 value no number") << "围巾"
                                       << "5O"
                                       << "20"
                                       << "30"
                                       << "价值只能输入数字！"
                                       << "Edit3";
    QTest::newRow("5 points empty") << "围巾"
                                    << "50"
                                    << ""
                                    << "30"
                                    << "所兑积分不能为空！"
                                    << "Edit4";
    QTest::newRow("6 points not whole") << "围巾"
                                        << "50"
                                        << "1.5"
                                        << "30"
                                        << "所兑积分必须是整数！"
                                        << "Edit4";
    // "000" is a whole number but is zero, so it gets its own message, not the empty or not-whole
    // one.
    QTest::newRow("7 points zero") << "围巾"
                                   << "50"
                                   << "000"
                                   << "50"
                                   << "所兑积分必须是大于0的正整数！"
                                   << "Edit4";
    // 121 points is one more than the member holds. The value 200 is chosen so the value check
    // cannot be what refuses it.
    QTest::newRow("8 more than the member has") << "围巾"
                                                << "200"
                                                << "121"
                                                << "79"
                                                << "所兑积分不能大于当前积分！"
                                                << "Edit4";
    // 60 points against a value of 50: points may not exceed the value.
    QTest::newRow("9 more than the value") << "围巾"
                                           << "50"
                                           << "60"
                                           << "0"
                                           << "所兑积分不能大于价值！"
                                           << "Edit4";
    QTest::newRow("value a lone point") << "围巾"
                                        << "."
                                        << "20"
                                        << "30"
                                        << "“.”不是有效的数值。"
                                        << "Edit3";
    // Money is typed to the cent.
    QTest::newRow("value a third decimal")
            << "围巾"
            << "10.125"
            << "3"
            << "7.125"
            << "“10.125”的小数位数太多，输入的金额最多两位小数（到分）。"
            << "Edit3";
    QTest::newRow("10 cash empty") << "围巾"
                                   << "50"
                                   << "20"
                                   << ""
                                   << "加现金不能为空！"
                                   << "Edit5";
    QTest::newRow("11 cash no number") << "围巾"
                                       << "50"
                                       << "20"
                                       << "3O"
                                       << "加现金必须是数字！"
                                       << "Edit5";
    // 31 is not 50 − 20 = 30. Focus goes to the memo field, and the message asks the user to click
    // the cash field so the cash is worked out for them.
    QTest::newRow("12 cash wrong") << "围巾"
                                   << "50"
                                   << "20"
                                   << "31"
                                   << "加现金数值不对，请点击加现金输入框，程序自动运算！"
                                   << "Edit6";
    // 10.1 − 3 = 7.1, and "7.10" is accepted as the same amount, so the cash is compared as money
    // and not as text.
    QTest::newRow("exact decimals") << "围巾"
                                    << "10.1"
                                    << "3"
                                    << "7.10"
                                    << "兑分成功！"
                                    << "Edit2";
}

void TestMembersUi::redemptionChecks()
{
    QFETCH(QString, goods);
    QFETCH(QString, value);
    QFETCH(QString, points);
    QFETCH(QString, cash);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    ShopFixture shop;
    QByteArray queue;
    CashDrawer drawer(
            shop.messages, [] { return true; }, [&queue](const QByteArray &b) { queue += b; });
    TCashForm form(shop.ctx);
    form.setCashDrawer(&drawer);
    QVERIFY(showAndWait(form));
    type(child<QLineEdit>(form, "Edit1"), QStringLiteral("8001"));
    child<QPushButton>(form, "BtnMember")->click();
    // Put in as pasted, so that entering the cash field does not fill it.
    child<QLineEdit>(form, "Edit2")->setText(goods);
    child<QLineEdit>(form, "Edit3")->setText(value);
    child<QLineEdit>(form, "Edit4")->setText(points);
    child<QLineEdit>(form, "Edit5")->setText(cash);
    child<QLineEdit>(form, "Edit6")->setText(QStringLiteral("备注"));
    // Focus is put on the memo field, so a check that moves no focus leaves it there.
    child<QLineEdit>(form, "Edit6")->setFocus();
    child<QPushButton>(form, "BtnOk")->click();

    QCOMPARE(shop.messages.shown(), QStringList { message });
    QCOMPARE(focusName(form), focus);
    const bool redeemed = message == QStringLiteral("兑分成功！");
    // The demo shop has no redemption records, so one record means the redemption was stored.
    QCOMPARE(fetch(shop, QStringLiteral("select count(*) as v from User_Cash")).toInt(),
             redeemed ? 1 : 0);
    // Points are read through Money: 120 − 3 = 117 after the "exact decimals" row, and 120 after
    // any refusal.
    QCOMPARE(money(shop, QStringLiteral("select User_Num as v from User_Info where User_ID = 1")),
             Money::fromWhole(redeemed ? 117 : 120));
    QCOMPARE(child<QLabel>(form, "UserNum")->text(),
             redeemed ? QStringLiteral("117") : QStringLiteral("120"));
    // The value field is emptied only after a redemption. A refusal keeps it so it can be
    // corrected.
    QCOMPARE(child<QLineEdit>(form, "Edit3")->text(), redeemed ? QString() : value);
    // The cash the member added opens the drawer once, as any posting's cash.
    QCOMPARE(queue, CashDrawer::Kick.repeated(redeemed ? 1 : 0));
    if (redeemed) {
        // The stored cash is 7.1 (10.1 − 3), and the record names "admin" as the one who made it.
        QCOMPARE(money(shop, QStringLiteral("select CashAddMoney as v from User_Cash")),
                 *Money::parse(QStringLiteral("7.1")));
        QCOMPARE(fetch(shop, QStringLiteral("select CashAdmin as v from User_Cash")).toString(),
                 QStringLiteral("admin"));
        // The history grid reloads and shows the new record.
        QCOMPARE(child<QTableView>(form, "DBGrid1")->model()->rowCount(), 1);
    }
}

void TestMembersUi::cashComputedOnEnteringTheField_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    // Leaving the points field with Tab fills the cash field with the value minus the points, so
    // 50 − 20 = 30.
    QTest::newRow("50 less 20") << "50"
                                << "20"
                                << "30"
                                << ""
                                << "Edit5";
    // 10.1 − 3 = 7.1, written without a trailing zero.
    QTest::newRow("10.1 less 3") << "10.1"
                                 << "3"
                                 << "7.1"
                                 << ""
                                 << "Edit5";
    // All of the value paid in points gives a cash of 0.
    QTest::newRow("all of the value") << "20"
                                      << "20"
                                      << "0"
                                      << ""
                                      << "Edit5";
    // With no value there is nothing to compute: the value is reported missing, focus goes to it,
    // and the cash stays empty.
    QTest::newRow("value missing") << ""
                                   << "20"
                                   << ""
                                   << "价值不能为空！"
                                   << "Edit3";
    // Six points against a value of 5 is refused at the points field, and no cash is computed.
    QTest::newRow("points above the value") << "5"
                                            << "6"
                                            << ""
                                            << "所兑积分不能大于价值！"
                                            << "Edit4";
}

void TestMembersUi::cashComputedOnEnteringTheField()
{
    QFETCH(QString, value);
    QFETCH(QString, points);
    QFETCH(QString, cash);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    ShopFixture shop;
    TCashForm form(shop.ctx);
    QVERIFY(showAndWait(form));
    type(child<QLineEdit>(form, "Edit1"), QStringLiteral("8001"));
    // Return in the card field runs the lookup here, like BtnMember in the other redemption tests.
    QTest::keyClick(child<QLineEdit>(form, "Edit1"), Qt::Key_Return);
    type(child<QLineEdit>(form, "Edit2"), QStringLiteral("围巾"));
    type(child<QLineEdit>(form, "Edit3"), value);
    type(child<QLineEdit>(form, "Edit4"), points);
    // The key is typed and not set, so focus enters the cash field and its computation runs.
    QTest::keyClick(child<QLineEdit>(form, "Edit4"), Qt::Key_Tab);
    // QTRY_COMPARE retries until the focus settles, since a message can move focus after the Tab
    // has been handled.
    QTRY_COMPARE(focusName(form), focus);
    // The short wait lets pending events finish before the cash field is read.
    QTest::qWait(20);
    QCOMPARE(child<QLineEdit>(form, "Edit5")->text(), cash);
    QCOMPARE(shop.messages.shown(), message.isEmpty() ? QStringList() : QStringList { message });

    // Enter in the goods field confirms: the computed cash passes.
    if (message.isEmpty()) {
        // Enter in the goods field confirms the redemption, and the computed cash passes the cash
        // check.
        QTest::keyClick(child<QLineEdit>(form, "Edit2"), Qt::Key_Return);
        QCOMPARE(shop.messages.shown(), QStringList { QStringLiteral("兑分成功！") });
    }
}

void TestMembersUi::redeemingEveryPointClosesTheEntry()
{
    ShopFixture shop;
    // 150 points against a threshold of 120 admits the member.
    shop.t.exec(QStringLiteral("update User_Info set User_Num = 150 where User_ID = 1"));
    shop.settings.CashSeting = 120;
    TCashForm form(shop.ctx);
    QVERIFY(showAndWait(form));
    type(child<QLineEdit>(form, "Edit1"), QStringLiteral("8001"));
    child<QPushButton>(form, "BtnMember")->click();
    // Below the threshold now, the member redeems on while points remain.
    for (const char *points : { "100", "50" }) {
        child<QLineEdit>(form, "Edit2")->setText(QStringLiteral("围巾"));
        child<QLineEdit>(form, "Edit3")->setText(QString::fromLatin1(points));
        child<QLineEdit>(form, "Edit4")->setText(QString::fromLatin1(points));
        child<QLineEdit>(form, "Edit5")->setText(QStringLiteral("0"));
        child<QPushButton>(form, "BtnOk")->click();
    }
    QCOMPARE(shop.messages.shown(),
             (QStringList { QStringLiteral("兑分成功！"), QStringLiteral("兑分成功！") }));
    QCOMPARE(child<QLabel>(form, "UserNum")->text(), QStringLiteral("0"));
    // At zero points the entry fields are disabled.
    QVERIFY(!child<QLineEdit>(form, "Edit2")->isEnabled());
    QVERIFY(!child<QLineEdit>(form, "Edit6")->isEnabled());
    // Read newest first, columns 7 and 8 match the points held before and after each redemption:
    // 50 to 0, then 150 to 50.
    QCOMPARE(shown(child<QTableView>(form, "DBGrid1"), 7), words("50 150"));
    QCOMPARE(shown(child<QTableView>(form, "DBGrid1"), 8), words("0 50"));
    QCOMPARE(shown(child<QTableView>(form, "DBGrid1"), 9), words("admin admin"));

    // Showing the window again starts with no member.
    form.close();
    QVERIFY(showAndWait(form));
    QCOMPARE(child<QLabel>(form, "UserCard")->text(), QString());
    QVERIFY(!child<QLineEdit>(form, "Edit2")->isEnabled());
}

// ---- through the program ---------------------------------------------------

void TestMembersUi::commandsOpenTheirWindows_data()
{
    // Each row names the main window's button and the object name of the modal window it opens.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("建卡") << "BtnCreateMemCard"
                          << "TCreateCard";
    QTest::newRow("查询") << "BtnQuery"
                          << "TViewForm";
    QTest::newRow("会员") << "BitBtn1"
                          << "TMemberForm";
    QTest::newRow("充值") << "BtnAdd"
                          << "TAddMoney_Frm";
    QTest::newRow("兑分") << "BtnDuiFen"
                          << "TCashForm";
}

void TestMembersUi::commandsOpenTheirWindows()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    ShopFixture shop;
    WindowRegistry registry(
            shop.ctx, [](int) {}, [](const QUrl &) { return true; });
    registry.mainWindow().show();
    // A work window left open is closed before the command's window opens.
    auto *query = registry.find<TViewForm>();
    QVERIFY(query);
    // The query window is shown first as a work window left open.
    query->show();
    QString opened;
    bool queryClosed = false;
    QVERIFY(withModal(
            [&] { child<QToolButton>(registry.mainWindow(), qPrintable(button))->click(); },
            [&](QWidget &w) {
                opened = w.objectName();
                // For the 查询 row the window opened is the query window itself, so it counts as
                // closed-and-reopened. For other rows the query window must be hidden by the time
                // the new window runs.
                queryClosed = w.objectName() == QLatin1String("TViewForm") || !query->isVisible();
            }));
    QCOMPARE(opened, window);
    QVERIFY(queryClosed);
}

void TestMembersUi::editThroughTheProgram()
{
    ShopFixture shop;
    // The fixture's sign-in is replaced with an empty LoginContext, so the login form has to fill
    // it.
    shop.login = LoginContext();
    WindowRegistry registry(
            shop.ctx, [](int) {}, [](const QUrl &) { return true; });
    TLoginForm &login = registry.login();
    login.show();
    type(child<QLineEdit>(login, "edtUserName"), QStringLiteral("admin"));
    type(child<QLineEdit>(login, "edtUserPWD"), QStringLiteral("admin"));
    // Return in the password field signs in. The main window being visible shows the sign-in
    // succeeded.
    QTest::keyClick(child<QLineEdit>(login, "edtUserPWD"), Qt::Key_Return);
    QVERIFY(registry.mainWindow().isVisible());

    QString edited;
    QVERIFY(withModal([&] { child<QToolButton>(registry.mainWindow(), "BitBtn1")->click(); },
                      [&](QWidget &list) {
                          QVERIFY(QTest::qWaitForWindowActive(&list));
                          // The signed-in admin sees 删除, as group 99 does in
                          // deleteButtonForAdministrators.
                          QVERIFY(child<QPushButton>(list, "BtnDelete")->isVisible());
                          // In the descending list row 4 is 8008. Its User_ID is 8, which the
                          // check below reads.
                          clickRow(child<QTableView>(list, "DBGrid1"), 4); // 8008
                          // The edit window opens as a second modal window from inside the first.
                          // withModal is nested so each exec() is driven while it runs.
                          withModal([&] { child<QPushButton>(list, "BtnModify")->click(); },
                                    [&](QWidget &edit) {
                                        edited = child<QLineEdit>(edit, "Edit2")->text();
                                        type(child<QLineEdit>(edit, "Edit8"),
                                             QStringLiteral("020-1"));
                                        child<QPushButton>(edit, "BtnOk")->click();
                                    });
                      }));
    QCOMPARE(edited, QStringLiteral("吴军"));
    QCOMPARE(shop.messages.shown(), QStringList { QStringLiteral("修改成功！") });
    // The telephone typed in the nested window is stored for User_ID 8, the member selected in the
    // list.
    QCOMPARE(fetch(shop, QStringLiteral("select User_Tel as v from User_Info where User_ID = 8"))
                     .toString(),
             QStringLiteral("020-1"));
}

// QTEST_MAIN builds the application object and runs each private slot in turn. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMembersUi)
#include "tst_members_ui.moc"
