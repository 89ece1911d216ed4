/*
 * Writes a CSV export to a staged path and puts it at its target only when finish() succeeds. The
 * constructor writes the byte-order mark. header() keeps the column kinds that row() uses to turn
 * each cell into text. Every record is quoted field by field, ended with CRLF, encoded as UTF-8
 * and written at once. Any failed or short write raises an ExportError that names the target.
 */
#include "CsvWriter.h"

namespace vxr {

namespace {

// A text a spreadsheet would run as a formula ("=…", "+…", "-…", "@…") is
// written with a leading apostrophe, so opening an export never runs what was
// typed into a name or a memo.
QString inert(const QString &text)
{
    // Tab and carriage return are also treated as formula starts.
    static const QString starts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && starts.contains(text.front()))
        return QLatin1Char('\'') + text;
    return text;
}

QString cellText(const CellValue &cell, ColumnKind kind)
{
    const QString text = plainText(cell, kind);
    // Only Text cells get the apostrophe, so a negative amount such as -5.00 in a number cell
    // stays a number.
    return cell.type == CellValue::Type::Text ? inert(text) : text;
}

} // namespace

CsvWriter::CsvWriter(const QString &path) : m_staged(path), m_file(m_staged.path())
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ExportError(cannotWriteMessage(m_staged.target(), m_file.errorString()));
    // The three bytes of the UTF-8 byte-order mark are written first.
    if (m_file.write("\xEF\xBB\xBF") != 3)
        throw ExportError(cannotWriteMessage(m_staged.target(), m_file.errorString()));
}

QString CsvWriter::field(const QString &text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    for (QChar c : text) {
        if (special.contains(c)) {
            QString quoted = text;
            // Quotes inside the field are doubled: a"b is written as "a""b".
            quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
            return QLatin1Char('"') + quoted + QLatin1Char('"');
        }
    }
    return text;
}

void CsvWriter::record(const QStringList &fields)
{
    QString line;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        line += field(fields[i]);
    }
    line += QLatin1String("\r\n");
    const QByteArray bytes = line.toUtf8();
    if (m_file.write(bytes) != bytes.size())
        throw ExportError(cannotWriteMessage(m_staged.target(), m_file.errorString()));
}

void CsvWriter::header(const QStringList &titles, const QList<ColumnKind> &kinds)
{
    m_kinds = kinds;
    QStringList fields;
    for (const QString &title : titles)
        fields << inert(title);
    record(fields);
}

void CsvWriter::row(const QList<CellValue> &cells)
{
    QStringList fields;
    for (int c = 0; c < cells.size(); ++c)
        fields << cellText(cells[c], m_kinds.value(c, ColumnKind::Text));
    record(fields);
}

void CsvWriter::notes(const QList<ExportNote> &notes)
{
    // With no notes, no blank separating record is written.
    if (notes.isEmpty())
        return;
    record({});
    for (const ExportNote &note : notes)
        record({ inert(note.label), cellText(cellValue(note.value, note.kind), note.kind) });
}

void CsvWriter::finish()
{
    if (!m_file.flush())
        throw ExportError(cannotWriteMessage(m_staged.target(), m_file.errorString()));
    m_file.close();
    // Errors that appear only when the file is closed are caught here too.
    if (m_file.error() != QFileDevice::NoError)
        throw ExportError(cannotWriteMessage(m_staged.target(), m_file.errorString()));
    // The staged file replaces the target only after every write, the flush and the close have
    // succeeded.
    m_staged.commit();
}

} // namespace vxr
