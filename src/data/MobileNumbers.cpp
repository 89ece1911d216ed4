#include "MobileNumbers.h"

#include "InputChecks.h"
#include "Refusal.h"

#include <algorithm>
#include <array>

namespace vxr::mobiles {

namespace {

// What people put between the groups of a number: a blank (also the ideographic
// blank of a Chinese input method) and a dash (also its full-width form).
constexpr std::array<char16_t, 4> kSeparators = { u' ', u'\u3000', u'-', u'\uff0d' };
// The country's code in front of a number, in its two written forms.
constexpr std::array<const char16_t *, 2> kCountryCodes = { u"+86", u"0086" };

} // namespace

QString cleaned(const QString &text)
{
    QString number;
    number.reserve(text.size());
    for (const QChar c : text) {
        if (std::find(kSeparators.begin(), kSeparators.end(), c.unicode()) == kSeparators.end())
            number += c;
    }
    for (const char16_t *code : kCountryCodes) {
        const QString prefix = QString::fromUtf16(code);
        if (number.startsWith(prefix))
            return number.mid(prefix.size());
    }
    return number;
}

bool isMobile(const QString &cleaned)
{
    if (cleaned.size() != 11 || cleaned.front() != QLatin1Char('1'))
        return false;
    return std::all_of(cleaned.begin(), cleaned.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QString notAMobileMessage()
{
    return QStringLiteral("手机号码应是以1开头的11位数字（数字之间可以有空格或短横线，"
                          "前面可以有+86或0086），请重新输入。");
}

QString storable(const QString &typed)
{
    const QString number = cleaned(cleanTyped(typed));
    if (!number.isEmpty() && !isMobile(number))
        throw Refusal(notAMobileMessage());
    return number;
}

QString cleanedSql(const QString &column)
{
    // Built from the same separators and codes as cleaned(); both engines have
    // replace() and substr() and take them as deterministic, as an index needs.
    QString joined = column;
    for (const char16_t separator : kSeparators)
        joined = QStringLiteral("replace(%1, '%2', '')").arg(joined, QString(QChar(separator)));
    QString sql = QStringLiteral("CASE");
    for (const char16_t *code : kCountryCodes) {
        const QString prefix = QString::fromUtf16(code);
        sql += QStringLiteral(" WHEN substr(%1, 1, %2) = '%3' THEN substr(%1, %4)")
                       .arg(joined)
                       .arg(prefix.size())
                       .arg(prefix)
                       .arg(prefix.size() + 1);
    }
    return sql + QStringLiteral(" ELSE %1 END").arg(joined);
}

} // namespace vxr::mobiles
