// Input checks, money and number texts: pure functions, no database.

#include "data/InputChecks.h"
#include "data/Money.h"
#include "data/NumberText.h"
#include "data/Refusal.h"
#include "data/Texts.h"

#include <QTest>

#include <functional>

using namespace vxr;

// Every check here works on plain values. Slots with an _data twin run once per row, the others
// run once.
class TestChecks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void apostrophes_data();
    void apostrophes();
    void numericAndDigits_data();
    void numericAndDigits();
    void decimalKeyFilterSequence();
    void decimalKeyFilterKeys_data();
    void decimalKeyFilterKeys();
    void moneyParse_data();
    void moneyParse();
    void typedMoneyToTheCent_data();
    void typedMoneyToTheCent();
    void moneyArithmeticIsExact();
    void moneyRefusesWhatItCannotHold_data();
    void moneyRefusesWhatItCannotHold();
    void textsForTheDatabase();
    void cleaningTwiceChangesNothing_data();
    void cleaningTwiceChangesNothing();
    void cleaningIsIdempotentForEveryShortText();
    void cardNumbers_data();
    void cardNumbers();
    void textsThatCannotBeStoredAreRefused_data();
    void textsThatCannotBeStoredAreRefused();
    void typedTextIsRepeatedWithVisibleControls();
    void longTypedTextIsQuotedInPart();
    void roundingHalfToEven_data();
    void roundingHalfToEven();
    void pointsPerUnitTruncates_data();
    void pointsPerUnitTruncates();
    void generalNumberText_data();
    void generalNumberText();
};

// replaceApostrophes turns each ASCII apostrophe into ’ one for one, so the length never changes,
// and keeps any ’ already there. cleanTyped also trims blanks and controls such as tab, CR and LF
// at both ends, but keeps inner blanks. An empty text stays empty.
void TestChecks::apostrophes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("replaced");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("two apostrophes") << QStringLiteral("O'Neil's") << QStringLiteral("O’Neil’s")
                                     << QStringLiteral("O’Neil’s");
    QTest::newRow("existing mark kept")
            << QStringLiteral("a’b") << QStringLiteral("a’b") << QStringLiteral("a’b");
    QTest::newRow("blanks and controls trimmed")
            << QStringLiteral(" \t'x' \r\n") << QStringLiteral(" \t’x’ \r\n")
            << QStringLiteral("’x’");
    QTest::newRow("inner blanks stay")
            << QStringLiteral(" a b ") << QStringLiteral(" a b ") << QStringLiteral("a b");
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestChecks::apostrophes()
{
    QFETCH(QString, typed);
    QFETCH(QString, replaced);
    QFETCH(QString, cleaned);
    QCOMPARE(replaceApostrophes(typed), replaced);
    QCOMPARE(replaceApostrophes(typed).size(), typed.size());
    QCOMPARE(cleanTyped(typed), cleaned);
}

// isNumericText accepts only ASCII digits and points, in any number and order, and also the empty
// text. So "1.2.3" and "." pass here even though Money::parse refuses them. isDigitsText also
// refuses any point. Signs, blanks, commas and full-width digits fail both checks.
void TestChecks::numericAndDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<bool>("digits");
    QTest::newRow("empty") << QString() << true << true;
    QTest::newRow("12") << QStringLiteral("12") << true << true;
    QTest::newRow("0") << QStringLiteral("0") << true << true;
    QTest::newRow("007") << QStringLiteral("007") << true << true;
    QTest::newRow("12.50") << QStringLiteral("12.50") << true << false;
    QTest::newRow("lone point") << QStringLiteral(".") << true << false;
    QTest::newRow("1.2.3") << QStringLiteral("1.2.3") << true << false;
    QTest::newRow("1.0") << QStringLiteral("1.0") << true << false;
    QTest::newRow("-5") << QStringLiteral("-5") << false << false;
    QTest::newRow("+3") << QStringLiteral("+3") << false << false;
    QTest::newRow("leading blank") << QStringLiteral(" 5") << false << false;
    QTest::newRow("comma") << QStringLiteral("1,5") << false << false;
    QTest::newRow("full-width digit") << QStringLiteral("１") << false << false;
}

void TestChecks::numericAndDigits()
{
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QFETCH(bool, digits);
    QCOMPARE(isNumericText(text), numeric);
    QCOMPARE(isDigitsText(text), digits);
}

// The loop acts like an edit box: a key is appended only when decimalKeyAccepted allows it for the
// text typed so far.
void TestChecks::decimalKeyFilterSequence()
{
    // Typing 1 . 5 . into an empty edit leaves 1.5: the second point is discarded.
    QString text;
    for (QChar key : QStringLiteral("1.5.")) {
        if (decimalKeyAccepted(key, text))
            text += key;
    }
    QCOMPARE(text, QStringLiteral("1.5"));
    // The point test looks at the whole trimmed text, not at a selection or the caret.
    QVERIFY(decimalKeyAccepted(QLatin1Char('.'), QString()));
    // " 3. " already holds a point once trimmed, so another point is refused.
    QVERIFY(!decimalKeyAccepted(QLatin1Char('.'), QStringLiteral(" 3. ")));
}

// With "1.5" already typed, digits and backspace (code 8) pass. A letter, minus, blank, Enter (13)
// and Ctrl+V (22) are dropped.
void TestChecks::decimalKeyFilterKeys_data()
{
    QTest::addColumn<QChar>("key");
    QTest::addColumn<bool>("kept");
    QTest::newRow("digit") << QChar(QLatin1Char('7')) << true;
    QTest::newRow("backspace") << QChar(8) << true;
    QTest::newRow("letter") << QChar(QLatin1Char('a')) << false;
    QTest::newRow("minus") << QChar(QLatin1Char('-')) << false;
    QTest::newRow("blank") << QChar(QLatin1Char(' ')) << false;
    QTest::newRow("enter") << QChar(13) << false;
    QTest::newRow("ctrl+v") << QChar(22) << false;
}

void TestChecks::decimalKeyFilterKeys()
{
    QFETCH(QChar, key);
    QFETCH(bool, kept);
    QCOMPARE(decimalKeyAccepted(key, QStringLiteral("1.5")), kept);
}

// Units are ten-thousandths, so 100 is 1,000,000, 19.9 is 199,000 and ".5" is 5,000. Zeros past
// the fourth decimal are accepted, so 1.500000 gives 15,000. The range ends at ±99999999999.9999,
// which is ±999,999,999,999,999 units. The units of invalid rows are only filler.
void TestChecks::moneyParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("units");
    QTest::newRow("whole") << QStringLiteral("100") << true << qint64(1000000);
    QTest::newRow("decimals") << QStringLiteral("19.9") << true << qint64(199000);
    QTest::newRow("leading point") << QStringLiteral(".5") << true << qint64(5000);
    QTest::newRow("trailing point") << QStringLiteral("5.") << true << qint64(50000);
    QTest::newRow("negative") << QStringLiteral("-0.3") << true << qint64(-3000);
    QTest::newRow("trailing zeros past four decimals")
            << QStringLiteral("1.500000") << true << qint64(15000);
    QTest::newRow("the largest amount")
            << QStringLiteral("99999999999.9999") << true << qint64(999999999999999);
    QTest::newRow("the smallest amount")
            << QStringLiteral("-99999999999.9999") << true << qint64(-999999999999999);
    // Held by binary floating point just off the amount (19.99 is 19.989999…).
    QTest::newRow("19.99") << QStringLiteral("19.99") << true << qint64(199900);
    QTest::newRow("-19.99") << QStringLiteral("-19.99") << true << qint64(-199900);
    QTest::newRow("0.07") << QStringLiteral("0.07") << true << qint64(700);
    QTest::newRow("1234567.8901") << QStringLiteral("1234567.8901") << true << qint64(12345678901);
    QTest::newRow("lone point") << QStringLiteral(".") << false << qint64(0);
    QTest::newRow("two points") << QStringLiteral("1.2.3") << false << qint64(0);
    QTest::newRow("empty") << QString() << false << qint64(0);
    QTest::newRow("letters") << QStringLiteral("12a") << false << qint64(0);
}

void TestChecks::moneyParse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, units);
    const auto parsed = Money::parse(text);
    QCOMPARE(parsed.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(parsed->units(), units);
    // An SQLite REAL column hands the amount back as the nearest double: it
    // reads back as the same amount.
    bool isNumber = false;
    const double nearest = text.toDouble(&isNumber);
    QVERIFY(isNumber);
    // fromDouble must round to the nearest unit. Truncating would turn the double just under 19.99
    // into 199,899 units instead of 199,900.
    QCOMPARE(Money::fromDouble(nearest).units(), units);
}

// What a person types as money is cents at most; the arithmetic keeps four decimals.
void TestChecks::typedMoneyToTheCent_data()
{
    // A row with units -1 expects a refusal with the given message, and a row with an empty
    // message expects acceptance. Decimals beyond the cents are refused unless they are zeros, as
    // in "12.3400". A text that is no number gets the not-a-number message instead.
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("units"); // -1: refused
    QTest::addColumn<QString>("message");
    QTest::newRow("cents") << QStringLiteral("12.34") << qint64(123400) << QString();
    QTest::newRow("zeros after the cents")
            << QStringLiteral("12.3400") << qint64(123400) << QString();
    QTest::newRow("whole") << QStringLiteral("12345") << qint64(123450000) << QString();
    QTest::newRow("a third decimal")
            << QStringLiteral("12345.678") << qint64(-1)
            << QStringLiteral("“12345.678”的小数位数太多，输入的金额最多两位小数（到分）。");
    QTest::newRow("a half cent")
            << QStringLiteral("0.005") << qint64(-1)
            << QStringLiteral("“0.005”的小数位数太多，输入的金额最多两位小数（到分）。");
    QTest::newRow("five decimals")
            << QStringLiteral("0.12345") << qint64(-1)
            << QStringLiteral("“0.12345”的小数位数太多，输入的金额最多两位小数（到分）。");
    QTest::newRow("a lone point") << QStringLiteral(".") << qint64(-1)
                                  << QStringLiteral("“.”不是有效的数值。");
}

void TestChecks::typedMoneyToTheCent()
{
    QFETCH(QString, text);
    QFETCH(qint64, units);
    QFETCH(QString, message);
    // Each branch checks the other column too. A row that should be refused but parses fails on
    // the message, and an unexpected refusal fails on units.
    try {
        QCOMPARE(Money::parseTypedOrRefuse(text).units(), units);
        QCOMPARE(message, QString());
    } catch (const MoneyError &e) {
        QCOMPARE(e.message(), message);
        QCOMPARE(units, qint64(-1));
    }
    // What the program computes keeps its four decimals.
    QCOMPARE(Money::parse(QStringLiteral("12.345"))->units(), qint64(123450));
}

// toGeneralText drops trailing zeros, toFixed2 shows two decimals and toText shows four. Ten
// thousand additions of 0.1 give exactly 1000. fromDouble(0.1 + 0.2) reads back as 0.3, and a
// database text "40.3000" equals fromDouble(40.3).
void TestChecks::moneyArithmeticIsExact()
{
    const Money price = *Money::parse(QStringLiteral("19.9"));
    QCOMPARE(price.times(3).toGeneralText(), QStringLiteral("59.7"));
    QCOMPARE(price.times(3).toFixed2(), QStringLiteral("59.70"));
    QCOMPARE((Money::fromWhole(100) - price.times(3)).toGeneralText(), QStringLiteral("40.3"));
    QCOMPARE((Money::fromWhole(100) - price.times(3)).toText(), QStringLiteral("40.3000"));
    // A float total would drift here; ten thousand additions stay exact.
    Money sum;
    for (int i = 0; i < 10000; ++i)
        sum += *Money::parse(QStringLiteral("0.1"));
    QCOMPARE(sum, Money::fromWhole(1000));
    QCOMPARE(Money::fromDouble(0.1 + 0.2).toGeneralText(), QStringLiteral("0.3"));
    QCOMPARE(Money::fromVariant(QVariant(QStringLiteral("40.3000"))), Money::fromDouble(40.3));
    // Discount factor times list price, rounded to four decimals half to even.
    QCOMPARE(Money::parse(QStringLiteral("0.88"))
                     ->times(*Money::parse(QStringLiteral("199")))
                     .toGeneralText(),
             QStringLiteral("175.12"));
    // 0.3333 × 0.5 is 0.16665, a tie that goes to the even 0.1666. 0.3335 × 0.5 is 0.16675, which
    // goes to 0.1668.
    QCOMPARE(Money::parse(QStringLiteral("0.3333"))
                     ->times(*Money::parse(QStringLiteral("0.5")))
                     .toText(),
             QStringLiteral("0.1666"));
    QCOMPARE(Money::parse(QStringLiteral("0.3335"))
                     ->times(*Money::parse(QStringLiteral("0.5")))
                     .toText(),
             QStringLiteral("0.1668"));
    // toFixed2 shows -0.001 as "0.00" with no minus sign. It rounds a half cent away from zero, so
    // 1.005 gives 1.01 and -123456.785 gives -123,456.79, unlike the half-to-even rounding of
    // times.
    QCOMPARE(Money().toFixed2(), QStringLiteral("0.00"));
    QCOMPARE(Money::parse(QStringLiteral("-0.001"))->toFixed2(), QStringLiteral("0.00"));
    QCOMPARE(Money::parse(QStringLiteral("1.005"))->toFixed2(), QStringLiteral("1.01"));
    QCOMPARE(Money::parse(QStringLiteral("-0.3"))->toGeneralText(), QStringLiteral("-0.3"));
    QCOMPARE(Money().toGeneralText(), QStringLiteral("0"));
    // groupedFixed2 puts a comma after every three digits of the whole part, so 999 has none and
    // 9100 becomes 9,100.00.
    QCOMPARE(groupedFixed2(Money()), QStringLiteral("0.00"));
    QCOMPARE(groupedFixed2(Money::fromWhole(999)), QStringLiteral("999.00"));
    QCOMPARE(groupedFixed2(Money::fromWhole(9100)), QStringLiteral("9,100.00"));
    QCOMPARE(groupedFixed2(*Money::parse(QStringLiteral("-123456.785"))),
             QStringLiteral("-123,456.79"));
    QCOMPARE(groupedFixed2(Money::fromWhole(999999999)), QStringLiteral("999,999,999.00"));
}

// roundedHalfEven rounds to a whole number. An exact half goes to the even neighbour (2.5 to 2,
// 3.5 to 4), and negatives mirror this. Anything above the half, such as 2.5001, goes up to 3.
void TestChecks::roundingHalfToEven_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("whole");
    QTest::newRow("2.5") << QStringLiteral("2.5") << qint64(2);
    QTest::newRow("3.5") << QStringLiteral("3.5") << qint64(4);
    QTest::newRow("2.5001") << QStringLiteral("2.5001") << qint64(3);
    QTest::newRow("-2.5") << QStringLiteral("-2.5") << qint64(-2);
    QTest::newRow("-3.5") << QStringLiteral("-3.5") << qint64(-4);
    QTest::newRow("7") << QStringLiteral("7") << qint64(7);
}

void TestChecks::roundingHalfToEven()
{
    QFETCH(QString, value);
    QFETCH(qint64, whole);
    QCOMPARE(Money::parse(value)->roundedHalfEven(), whole);
}

// Every row fits price × rate ÷ 100 with the fraction dropped. For example, 199 at 10 is 19.9,
// which gives 19, and 99.99 at 1 gives 0. 0.7 at 1000 is exactly 700 ÷ 100 = 7, because the
// product is taken in exact units.
void TestChecks::pointsPerUnitTruncates_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<qint64>("points");
    QTest::newRow("199 at 10") << QStringLiteral("199") << qint64(10) << qint64(19);
    QTest::newRow("19.9 at 10") << QStringLiteral("19.9") << qint64(10) << qint64(1);
    QTest::newRow("19.9 at 0") << QStringLiteral("19.9") << qint64(0) << qint64(0);
    QTest::newRow("99.99 at 1") << QStringLiteral("99.99") << qint64(1) << qint64(0);
    QTest::newRow("100 at 1") << QStringLiteral("100") << qint64(1) << qint64(1);
    QTest::newRow("0.7 at 1000 exact") << QStringLiteral("0.7") << qint64(1000) << qint64(7);
}

void TestChecks::pointsPerUnitTruncates()
{
    QFETCH(QString, price);
    QFETCH(qint64, rate);
    QFETCH(qint64, points);
    QCOMPARE(pointsPerUnit(*Money::parse(price), rate), points);
}

// Text is cut to 15 significant digits, so 1234567.891234567 becomes 1234567.89123457, and the
// noise in 0.1 + 0.2 disappears. Negative zero prints as "0". 1e15 prints without an exponent, and
// no thousands separator is added.
void TestChecks::generalNumberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("59.7") << 59.7 << QStringLiteral("59.7");
    QTest::newRow("float rounding hidden") << (0.1 + 0.2) << QStringLiteral("0.3");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    QTest::newRow("negative") << -0.3 << QStringLiteral("-0.3");
    QTest::newRow("whole") << 316.0 << QStringLiteral("316");
    QTest::newRow("15 significant") << 1234567.891234567 << QStringLiteral("1234567.89123457");
    QTest::newRow("large, no exponent") << 1e15 << QStringLiteral("1000000000000000");
    QTest::newRow("no thousands separator") << 12345678.5 << QStringLiteral("12345678.5");
}

void TestChecks::generalNumberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(vxr::generalNumberText(value), text);
}

void TestChecks::moneyRefusesWhatItCannotHold_data()
{
    // Each way money comes in, with what the operator is told.
    QTest::addColumn<std::function<Money()>>("make");
    QTest::addColumn<QString>("message");

    const QString range = QStringLiteral("金额超出范围，请检查数量和价格。");
    QTest::newRow("typed beyond the range")
            << std::function<Money()>([] { return Money::parseOrRefuse(u"922337203685477.9999"); })
            << range;
    // 100000000000 is one unit past the largest amount, 99999999999.9999.
    QTest::newRow("one unit beyond the range")
            << std::function<Money()>([] { return Money::parseOrRefuse(u"100000000000"); })
            << range;
    // The decimals refusal quotes at most twenty characters followed by an ellipsis. Here it wins
    // over the range check.
    QTest::newRow("digits past the eighteenth decimal")
            << std::function<Money()>([] { return Money::parseOrRefuse(u"1.0000000000000000001"); })
            // 21 characters: quoted by the first 20.
            << QStringLiteral("“1.000000000000000000…”的小数位数太多，金额最多保留四位小数。");
    QTest::newRow("five decimals")
            << std::function<Money()>([] { return Money::parseOrRefuse(u"0.12345"); })
            << QStringLiteral("“0.12345”的小数位数太多，金额最多保留四位小数。");
    QTest::newRow("not a number") << std::function<Money()>([] {
        return Money::parseOrRefuse(u"1.2.3");
    }) << QStringLiteral("“1.2.3”不是有效的数值。");
    QTest::newRow("a REAL beyond the range")
            << std::function<Money()>([] { return Money::fromDouble(1e15); }) << range;
    QTest::newRow("a database text that is no number")
            << std::function<Money()>([] { return Money::fromVariant(QStringLiteral("abc")); })
            << QStringLiteral("“abc”不是有效的数值。");
    // Each line fits, but the sums 1e11 and -1.1e11, and the products 99999 × 2147483647 and 9e10
    // × 1.5, all leave the range. So addition, subtraction and both kinds of times must refuse
    // rather than wrap.
    QTest::newRow("two lines of 5e10") << std::function<Money()>([] {
        const Money line = Money::fromWhole(50000000000);
        return line + line;
    }) << range;
    QTest::newRow("a negative sum beyond the range") << std::function<Money()>([] {
        return Money::fromWhole(-60000000000) - Money::fromWhole(50000000000);
    }) << range;
    QTest::newRow("price times quantity") << std::function<Money()>([] {
        return Money::fromWhole(99999).times(qint64(2147483647));
    }) << range;
    QTest::newRow("price times a factor") << std::function<Money()>([] {
        return Money::fromWhole(90000000000).times(*Money::parse(u"1.5"));
    }) << range;
}

void TestChecks::moneyRefusesWhatItCannotHold()
{
    QFETCH(std::function<Money()>, make);
    QFETCH(QString, message);
    try {
        const Money value = make();
        // If make returns at all, the failure message shows the value it made.
        QFAIL(qPrintable(QStringLiteral("made %1").arg(value.toText())));
    } catch (const MoneyError &e) {
        QCOMPARE(e.message(), message);
    }
}

// characterCount counts code points: 149 letters and one emoji make 150, although the emoji takes
// two UTF-16 units. storableText strips controls before it measures, so "a\tb\0c" becomes "abc"
// and fits a limit of 3. One letter more than 150 is refused with a message naming the field and
// its limit.
void TestChecks::textsForTheDatabase()
{
    // An emoji is one character; control characters never reach the database.
    const QString emoji = QStringLiteral("\U0001F600");
    QCOMPARE(characterCount(QString(149, QLatin1Char('a')) + emoji), 150);
    QCOMPARE(storableText(QStringLiteral("a\tb") + QChar(0) + QStringLiteral("c"), 3,
                          QStringLiteral("备注")),
             QStringLiteral("abc"));
    QCOMPARE(storableText(QString(149, QLatin1Char('a')) + emoji, 150, QStringLiteral("备注")),
             QString(149, QLatin1Char('a')) + emoji);
    try {
        storableText(QString(150, QLatin1Char('a')) + emoji, 150, QStringLiteral("备注"));
        QFAIL("a text longer than its column was accepted");
    } catch (const Refusal &e) {
        QCOMPARE(e.message(), QStringLiteral("备注最多150个字，请缩短后再保存。"));
    }
    // cleanTyped also removes a NUL inside the text, not only at the edges.
    QCOMPARE(cleanTyped(QStringLiteral(" 80") + QChar(0) + QStringLiteral("01\n ")),
             QStringLiteral("8001"));
}

void TestChecks::cleaningTwiceChangesNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cleaned");
    // U+2000 is a blank, U+0096 a C1 control: the control goes, then both blanks.
    QTest::newRow("blank, C1 control, blank")
            << QStringLiteral("\u2000\u0096\u2000\u204C\u2820") << QStringLiteral("\u204C\u2820");
    // Removing a control can leave blanks at an edge. Those blanks must go in the same pass, so a
    // second pass finds nothing to change.
    QTest::newRow("control between blanks at the end")
            << QStringLiteral("a \u0007 ") << QStringLiteral("a");
    QTest::newRow("ideographic blanks around a control")
            << QStringLiteral("\u3000x\u0007\u3000") << QStringLiteral("x");
    QTest::newRow("next-line control inside")
            << QStringLiteral(" a\u0085b ") << QStringLiteral("ab");
    QTest::newRow("apostrophes around a NUL")
            << (QStringLiteral("'") + QChar(0) + QStringLiteral("'")) << QStringLiteral("’’");
}

void TestChecks::cleaningTwiceChangesNothing()
{
    QFETCH(QString, typed);
    QFETCH(QString, cleaned);
    QCOMPARE(cleanTyped(typed), cleaned);
    QCOMPARE(cleanTyped(cleaned), cleaned);
    // For cleanTypedMemo only that a second pass changes nothing is checked, not a fixed result.
    QCOMPARE(cleanTypedMemo(cleanTypedMemo(typed)), cleanTypedMemo(typed));
}

// This builds every text of length 0 to 4 over the ten-character alphabet, 11,111 texts in all.
// shownAsTyped makes a failing input readable in the message.
void TestChecks::cleaningIsIdempotentForEveryShortText()
{
    // Every text of up to four characters over blanks, controls, an apostrophe and
    // a letter: cleaning what was cleaned changes nothing.
    const QList<QChar> alphabet = { QLatin1Char(' '),  QChar(0x2000), QChar(0x3000),
                                    QChar(0x0096),     QChar(0),      QLatin1Char('\t'),
                                    QLatin1Char('\n'), QChar(0x85),   QLatin1Char('\''),
                                    QLatin1Char('a') };
    QList<QString> texts = { QString() };
    for (int length = 1; length <= 4; ++length) {
        QList<QString> longer;
        for (const QString &text : std::as_const(texts)) {
            // texts keeps all shorter lengths too, so only the texts made in the previous round
            // are extended. Without this skip, texts would be extended again and duplicated.
            if (text.size() != length - 1)
                continue;
            for (QChar c : alphabet)
                longer << text + c;
        }
        texts += longer;
    }
    QCOMPARE(texts.size(), 1 + 10 + 100 + 1000 + 10000);
    for (const QString &text : std::as_const(texts)) {
        const QString once = cleanTyped(text);
        QVERIFY2(cleanTyped(once) == once, qPrintable(shownAsTyped(text)));
        const QString memo = cleanTypedMemo(text);
        QVERIFY2(cleanTypedMemo(memo) == memo, qPrintable(shownAsTyped(text)));
    }
}

// cleanCard trims edge blanks (including U+3000, tab and LF) and replaces apostrophes. It refuses
// any control, half surrogate or byte-order mark, even one at an edge: a trailing NUL is refused
// here, while cleanTyped just drops it. A card of only blanks comes back empty instead of being
// refused.
void TestChecks::cardNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("card"); // empty when refused
    QTest::addColumn<bool>("refused");
    const QString nul(QChar(0));
    QTest::newRow("plain") << QStringLiteral("8001") << QStringLiteral("8001") << false;
    QTest::newRow("blanks, a tab and a line feed at the edges")
            << QStringLiteral(" \t8001\n\u3000") << QStringLiteral("8001") << false;
    QTest::newRow("apostrophe replaced") << QStringLiteral("O'1") << QStringLiteral("O’1") << false;
    QTest::newRow("a whole emoji")
            << QStringLiteral("ab\U0001F600") << QStringLiteral("ab\U0001F600") << false;
    QTest::newRow("nothing typed") << QStringLiteral("  ") << QString() << false;
    QTest::newRow("NUL inside") << QStringLiteral("80") + nul + QStringLiteral("01") << QString()
                                << true;
    QTest::newRow("NUL at the end") << QStringLiteral("12") + nul << QString() << true;
    QTest::newRow("C1 control inside") << QStringLiteral("80\u009601") << QString() << true;
    QTest::newRow("escape inside") << QStringLiteral("80\u001b01") << QString() << true;
    QTest::newRow("half an emoji (high)")
            << QStringLiteral("ab") + QChar(0xd83d) << QString() << true;
    QTest::newRow("half an emoji (low)")
            << QStringLiteral("ab") + QChar(0xde00) << QString() << true;
    QTest::newRow("byte-order mark in front") << QStringLiteral("\uFEFF8001") << QString() << true;
    QTest::newRow("byte-order mark inside") << QStringLiteral("80\uFEFF01") << QString() << true;
}

void TestChecks::cardNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QString, card);
    QFETCH(bool, refused);
    try {
        QCOMPARE(cleanCard(typed), card);
        QVERIFY2(!refused, "the card was accepted");
    } catch (const Refusal &e) {
        QVERIFY2(refused, qPrintable(e.message()));
        // The message is always the same fixed text. It holds no control, surrogate or U+FEFF and
        // does not contain "80", so the typed text is never echoed.
        QCOMPARE(e.message(), unreadableCardMessage());
        // The refusal never repeats what was typed.
        for (QChar c : e.message())
            QVERIFY(!isControlCharacter(c) && !c.isSurrogate() && c.unicode() != 0xfeff);
        QVERIFY(!e.message().contains(QStringLiteral("80")));
    }
}

// A half surrogate at either end, a high surrogate followed by another high, and U+FEFF anywhere
// are unstorable. A zero-width space counts as an ordinary character.
void TestChecks::textsThatCannotBeStoredAreRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    QTest::newRow("whole emoji") << QStringLiteral("ab\U0001F600") << false;
    QTest::newRow("half an emoji at the end") << QStringLiteral("ab") + QChar(0xd83d) << true;
    QTest::newRow("half an emoji in front") << QChar(0xde00) + QStringLiteral("ab") << true;
    QTest::newRow("two highs in a row")
            << QStringLiteral("a") + QChar(0xd83d) + QChar(0xd83d) + QChar(0xde00) << true;
    QTest::newRow("byte-order mark in front") << QStringLiteral("\uFEFF张三") << true;
    QTest::newRow("byte-order mark inside") << QStringLiteral("张\uFEFF三") << true;
    QTest::newRow("zero-width space is a character") << QStringLiteral("张\u200B三") << false;
}

void TestChecks::textsThatCannotBeStoredAreRefused()
{
    QFETCH(QString, text);
    QFETCH(bool, refused);
    QCOMPARE(hasUnstorableCharacters(text), refused);
    const QString expected = QStringLiteral(
            "姓名中有无法保存的字符（半个表情符号，或看不见的字节顺序标记），请删去后重新输入。");
    // storableText and storableMemo must refuse the same texts with the same message, and must
    // give back an accepted text unchanged.
    for (bool memo : { false, true }) {
        try {
            const QString stored = memo ? storableMemo(text, 50, QStringLiteral("姓名"))
                                        : storableText(text, 50, QStringLiteral("姓名"));
            QVERIFY2(!refused, "stored although it cannot be stored as typed");
            QCOMPARE(stored, text);
        } catch (const Refusal &e) {
            QVERIFY(refused);
            QCOMPARE(e.message(), expected);
        }
    }
}

void TestChecks::typedTextIsRepeatedWithVisibleControls()
{
    // Controls are shown as Unicode Control Pictures: NUL as U+2400, tab as U+2409 and DEL as
    // U+2421. The C1 control U+0096 becomes U+FFFD. The number refusals quote the text in the same
    // way.
    QCOMPARE(shownAsTyped(QStringLiteral("12") + QChar(0)), QStringLiteral("12\u2400"));
    QCOMPARE(shownAsTyped(QStringLiteral("a\tb\u007fc\u0096")),
             QStringLiteral("a\u2409b\u2421c\uFFFD"));
    QCOMPARE(texts::conversionError(QStringLiteral("1\u00072")),
             QStringLiteral("“1\u24072”不是有效的数值。"));
    try {
        Money::parseOrRefuse(QString(QStringLiteral("12") + QChar(0)));
        QFAIL("a NUL made a number");
    } catch (const MoneyError &e) {
        QCOMPARE(e.message(), QStringLiteral("“12\u2400”不是有效的数值。"));
    }
}

// A paste of thousands of characters is quoted by its first twenty; an emoji
// counts as one character and is never cut in half.
void TestChecks::longTypedTextIsQuotedInPart()
{
    // The paste is 10,000 characters long, and only its first twenty are quoted, followed by an
    // ellipsis.
    const QString pasted = QStringLiteral("1.").repeated(5000);
    QCOMPARE(texts::conversionError(pasted),
             QStringLiteral("“1.1.1.1.1.1.1.1.1.1.…”不是有效的数值。"));
    try {
        Money::parseTypedOrRefuse(pasted);
        QFAIL("a number");
    } catch (const MoneyError &e) {
        QCOMPARE(e.message(), QStringLiteral("“1.1.1.1.1.1.1.1.1.1.…”不是有效的数值。"));
    }
    // Exactly twenty characters are quoted whole, with no ellipsis. With nineteen digits and then
    // an emoji, the emoji is the twentieth character and is kept whole, and only the x after it is
    // cut.
    QCOMPARE(quotedTyped(QStringLiteral("12345678901234567890")),
             QStringLiteral("12345678901234567890"));
    QCOMPARE(quotedTyped(QStringLiteral("1234567890123456789\U0001F600x")),
             QStringLiteral("1234567890123456789\U0001F600…"));
}

QTEST_GUILESS_MAIN(TestChecks)
#include "tst_checks.moc"
