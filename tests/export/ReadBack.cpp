/*
 * Reads exported files back for the export tests. XlsxSheet pulls parts out of an .xlsx with the
 * external unzip program: the first sheet's name from workbook.xml, the shared strings, and the
 * number format of each cell style. It then walks sheet1.xml and stores each cell's text, string
 * flag and format code by reference while tracking the last row. parseCsv splits CSV strictly.
 * Records must end in CRLF and quotes may open only at a field's start. Any departure clears *ok
 * while parsing still goes on. serialOf gives spreadsheet date serials.
 */
#include "ReadBack.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QXmlStreamReader>

namespace vxr::test {

namespace {

// unzip -p writes the member to standard output. After a 30 second wait, a failed start or a
// nonzero exit yields an empty array, with unzip's stderr written to error when one is given.
QByteArray unzipped(const QString &path, const QString &member, QString *error)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), { QStringLiteral("-p"), path, member });
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("unzip -p %1 %2 failed: %3")
                             .arg(path, member, QString::fromUtf8(unzip.readAllStandardError()));
        return {};
    }
    return unzip.readAllStandardOutput();
}

// The text of an element with rich runs: every <t> inside it.
QString collectText(QXmlStreamReader &xml, const QString &end)
{
    QString text;
    // Stops at the first end tag named end and joins every <t> met before it, so rich runs come
    // out as one string.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            text += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == end)
            break;
    }
    return text;
}

// Maps only the built-in numFmt IDs handled here. Any other ID comes back as "builtin N", so a
// test still sees which ID was used.
QString builtinFormat(int id)
{
    switch (id) {
    case 0:
        return QStringLiteral("General");
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 14:
        return QStringLiteral("m/d/yy");
    case 22:
        return QStringLiteral("m/d/yy h:mm");
    case 49:
        return QStringLiteral("@");
    default:
        return QStringLiteral("builtin %1").arg(id);
    }
}

// Skips the column letters and reads the rest: "B12" gives 12, and a ref with no digits gives 0.
int rowOf(const QString &ref)
{
    int i = 0;
    while (i < ref.size() && ref[i].isLetter())
        ++i;
    return ref.mid(i).toInt();
}

} // namespace

// When workbook.xml cannot be read, the sheet stays empty with unzip's message in m_error.
XlsxSheet::XlsxSheet(const QString &path)
{
    const QByteArray workbook = unzipped(path, QStringLiteral("xl/workbook.xml"), &m_error);
    if (workbook.isEmpty())
        return;
    QXmlStreamReader wb(workbook);
    while (!wb.atEnd()) {
        if (wb.readNext() == QXmlStreamReader::StartElement
            && wb.name() == QLatin1String("sheet")) {
            // Only the first <sheet> is read, matching the single sheet1.xml parsed below.
            m_name = wb.attributes().value(QLatin1String("name")).toString();
            break;
        }
    }

    QStringList shared;
    // nullptr is passed so a workbook without sharedStrings.xml records no error; the isEmpty
    // check then skips parsing.
    const QByteArray strings = unzipped(path, QStringLiteral("xl/sharedStrings.xml"), nullptr);
    QXmlStreamReader ss(strings);
    while (!strings.isEmpty() && !ss.atEnd()) {
        if (ss.readNext() == QXmlStreamReader::StartElement && ss.name() == QLatin1String("si"))
            shared << collectText(ss, QStringLiteral("si"));
    }

    QHash<int, QString> customFormats;
    QList<int> styleFormats;
    QXmlStreamReader st(unzipped(path, QStringLiteral("xl/styles.xml"), &m_error));
    bool inCellXfs = false;
    // numFmt gives custom codes by ID. Each xf inside cellXfs, in order, gives the format ID of
    // style index 0, 1, 2 and so on. The flag keeps xf elements outside cellXfs from shifting
    // those indexes.
    while (!st.atEnd()) {
        st.readNext();
        if (st.isStartElement() && st.name() == QLatin1String("numFmt"))
            customFormats.insert(st.attributes().value(QLatin1String("numFmtId")).toInt(),
                                 st.attributes().value(QLatin1String("formatCode")).toString());
        else if (st.isStartElement() && st.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (st.isEndElement() && st.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        else if (inCellXfs && st.isStartElement() && st.name() == QLatin1String("xf"))
            styleFormats << st.attributes().value(QLatin1String("numFmtId")).toInt();
    }
    // A style past the list maps to ID 0, so it reads as "General". If s="2" names an xf with
    // numFmtId 164, the custom code for 164 is used.
    const auto formatOfStyle = [&](int style) {
        const int id = styleFormats.value(style, 0);
        return customFormats.contains(id) ? customFormats.value(id) : builtinFormat(id);
    };

    QXmlStreamReader sheet(unzipped(path, QStringLiteral("xl/worksheets/sheet1.xml"), &m_error));
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement
            || sheet.name() != QLatin1String("c"))
            continue;
        const QString ref = sheet.attributes().value(QLatin1String("r")).toString();
        const QString type = sheet.attributes().value(QLatin1String("t")).toString();
        SheetCell cell;
        // A cell with no s attribute reads as style 0.
        cell.format = formatOfStyle(sheet.attributes().value(QLatin1String("s")).toInt());
        QString raw;
        bool inlineText = false;
        // Reads inside this cell until its </c>: <v> holds the raw value, and <is> holds inline
        // rich text.
        while (!sheet.atEnd()) {
            sheet.readNext();
            if (sheet.isStartElement() && sheet.name() == QLatin1String("v")) {
                raw = sheet.readElementText();
            } else if (sheet.isStartElement() && sheet.name() == QLatin1String("is")) {
                raw = collectText(sheet, QStringLiteral("is"));
                inlineText = true;
            } else if (sheet.isEndElement() && sheet.name() == QLatin1String("c")) {
                break;
            }
        }
        if (type == QLatin1String("s")) {
            cell.isString = true;
            // raw is an index into the shared strings; an index out of range gives an empty value.
            cell.value = shared.value(raw.toInt());
        } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")
                   || inlineText) {
            cell.isString = true;
            cell.value = raw;
        } else {
            // Numbers and other non-string types keep the raw <v> text unconverted.
            cell.value = raw;
        }
        m_cells.insert(ref, cell);
        m_lastRow = qMax(m_lastRow, rowOf(ref));
    }
    // An XML error is kept only if no unzip message was recorded first.
    if (sheet.hasError() && m_error.isEmpty())
        m_error = sheet.errorString();
}

QStringList XlsxSheet::rowTexts(int row, int columns) const
{
    QStringList texts;
    // Refs are built with one letter per column from A: row 2 with 3 columns reads A2, B2 and C2.
    for (int c = 0; c < columns; ++c)
        texts << text(QString(QChar(u'A' + c)) + QString::number(row));
    return texts;
}

double serialOf(int year, int month, int day, int hour, int minute, int second)
{
    // Days since 1899-12-30 plus the fraction of the day. 1900-01-01 gives 2, and 18:30 adds 66600
    // / 86400 ≈ 0.7708.
    return double(QDate(1899, 12, 30).daysTo(QDate(year, month, day)))
            + (hour * 3600 + minute * 60 + second) / 86400.0;
}

QList<QStringList> parseCsv(const QString &text, bool *ok)
{
    *ok = true;
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes, a doubled quote stands for one quote: "a""b" reads as a"b.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            // A quote opens a field only at its start.
            if (!field.isEmpty() || wasQuoted)
                *ok = false;
            quoted = true;
            wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('\r') && i + 1 < text.size()
                   && text[i + 1] == QLatin1Char('\n')) {
            record << field;
            records << record;
            record.clear();
            field.clear();
            wasQuoted = false;
            ++i;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            *ok = false; // a bare line break outside quotes
        } else {
            field += c;
        }
    }
    // Empty text yields no records and keeps *ok true.
    if (quoted || !field.isEmpty() || !record.isEmpty())
        *ok = false; // unterminated quote or a last record without CRLF
    return records;
}

// Decodes each literal as UTF-8 so expected Chinese text compares equal to what is read back.
QStringList strs(std::initializer_list<const char *> list)
{
    QStringList texts;
    for (const char *text : list)
        texts << QString::fromUtf8(text);
    return texts;
}

QStringList filesIn(const QString &folder)
{
    // Sorted by name, includes hidden and system files, and leaves out . and ..
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace vxr::test
