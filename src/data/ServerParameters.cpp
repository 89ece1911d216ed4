/*
 * Prepares statements and bound values for PostgreSQL through libpq. numberedPlaceholders rewrites
 * named placeholders as numbered ones and collects the names in number order, and serverText turns
 * each bound value into the text sent for its number.
 */
#include "ServerParameters.h"

#include "DbError.h"

namespace vxr {

namespace {

// A placeholder starts with a letter or underscore and only then may contain digits, so ":1" is
// copied unchanged.
bool isNameChar(QChar c, bool first)
{
    return c == QLatin1Char('_') || c.isLetter() || (!first && c.isDigit());
}

} // namespace

QString numberedPlaceholders(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // Inside a quote every character is copied. A doubled quote such as 'it''s' closes and
        // reopens the quote, so the text stays quoted.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char(':')) {
            out += QStringLiteral("::");
            ++i;
            continue;
        }
        // Each distinct name gets one number: ":a = :b or :a" becomes "$1 = $2 or $1" with names
        // [":a", ":b"], and each stored name keeps its colon.
        if (c == QLatin1Char(':') && i + 1 < sql.size() && isNameChar(sql[i + 1], true)) {
            qsizetype end = i + 1;
            while (end < sql.size() && isNameChar(sql[end], false))
                ++end;
            const QString name = sql.mid(i, end - i);
            qsizetype at = names->indexOf(name);
            if (at < 0) {
                names->append(name);
                at = names->size() - 1;
            }
            out += QLatin1Char('$') + QString::number(at + 1);
            // Set to end - 1 because the loop's ++i then lands on the first character after the
            // name.
            i = end - 1;
            continue;
        }
        out += c;
    }
    return out;
}

std::optional<QByteArray> serverText(const QVariant &value)
{
    // Null as Qt's driver takes it: no value, or a null text.
    if (value.isNull())
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::QString:
        // A null QString inside a valid QVariant is still sent as null, while an empty but
        // non-null string goes as empty text.
        if (value.toString().isNull())
            return std::nullopt;
        return value.toString().toUtf8();
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        // Dates travel as the dialect's text; bytes never go in a batch.
        throw DbError(QStringLiteral("一起发送的语句不能带这种类型的值。"));
    case QMetaType::Bool:
        return value.toBool() ? QByteArray("true") : QByteArray("false");
    case QMetaType::Double:
        // With 17 significant digits the double survives the trip exactly; 0.1, for example, goes
        // as 0.10000000000000001.
        return QByteArray::number(value.toDouble(), 'g', 17);
    default:
        // Other types, such as integers, go as their Qt text; 42 goes as "42".
        return value.toString().toUtf8();
    }
}

} // namespace vxr
