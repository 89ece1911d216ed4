/*
 * Writes an export as a one-sheet workbook through libxlsxwriter, into a StagedFile that only
 * finish() renames over the target. The constructor builds the workbook, its sheet and the shared
 * formats. header sets the column widths, writes bold titles and starts rows at 1. row writes each
 * cell by its own type, using its column kind's number format. notes follow after a blank row, and
 * finish closes the workbook and commits it. Each library error becomes an ExportError through
 * check.
 */
#include "XlsxWriter.h"

#include <QFile>

#include <xlsxwriter.h>

namespace vxr {

namespace {

// Column widths in characters, by what the column holds; a title wider than
// that widens its column.
double widthOf(ColumnKind kind, const QString &title)
{
    // Kinds not listed below keep this default of 12.
    double width = 12;
    switch (kind) {
    case ColumnKind::Text:
        width = 18;
        break;
    case ColumnKind::Money:
        width = 12;
        break;
    case ColumnKind::Whole:
        width = 9;
        break;
    case ColumnKind::Date:
        width = 12;
        break;
    case ColumnKind::DateTime:
        width = 20;
        break;
    }
    // A Chinese character takes about two character widths.
    double titleWidth = 2;
    // ASCII counts 1 and other characters 2, on top of a margin of 2: "合计" gives 2+2+2 = 6, so a
    // Money column stays 12 wide, while a 12-letter ASCII title widens it to 14.
    for (QChar c : title)
        titleWidth += c.unicode() < 0x80 ? 1 : 2;
    return qMax(width, titleWidth);
}

lxw_datetime toLxw(const QDate &date, const QTime &time)
{
    lxw_datetime value {};
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    value.hour = time.hour();
    value.min = time.minute();
    value.sec = time.second();
    return value;
}

lxw_format *numberFormat(lxw_workbook *book, const char *code)
{
    lxw_format *format = workbook_add_format(book);
    format_set_num_format(format, code);
    return format;
}

} // namespace

XlsxWriter::XlsxWriter(const QString &path, const QString &sheetName) : m_staged(path)
{
    lxw_workbook_options options {};
    // In constant-memory mode the library flushes each row once a later row starts, so rows must
    // be written in increasing order; m_row only ever moves forward.
    options.constant_memory = LXW_TRUE;
    const QByteArray file = QFile::encodeName(m_staged.path());
    m_book = workbook_new_opt(file.constData(), &options);
    if (!m_book)
        throw ExportError(cannotWriteMessage(m_staged.target(), QStringLiteral("无法创建工作簿")));
    // A sheet name the library refuses gives null; the workbook is freed here because a throwing
    // constructor runs no destructor of its own, while m_staged still removes the temporary file.
    m_sheet = workbook_add_worksheet(m_book, sheetName.toUtf8().constData());
    if (!m_sheet) {
        lxw_workbook_free(m_book);
        m_book = nullptr;
        throw ExportError(cannotWriteMessage(m_staged.target(), QStringLiteral("工作表名称无效")));
    }
    // These formats belong to the workbook and are freed along with it.
    m_bold = workbook_add_format(m_book);
    format_set_bold(m_bold);
    m_money = numberFormat(m_book, "0.00");
    m_whole = numberFormat(m_book, "0");
    m_date = numberFormat(m_book, "yyyy-mm-dd");
    m_dateTime = numberFormat(m_book, "yyyy-mm-dd hh:mm:ss");
}

XlsxWriter::~XlsxWriter()
{
    // Not finished: the workbook is dropped without writing anything, and the
    // staged file goes with it.
    if (m_book)
        lxw_workbook_free(m_book);
}

void XlsxWriter::check(int error)
{
    if (error != LXW_NO_ERROR)
        throw ExportError(cannotWriteMessage(m_staged.target(),
                                             QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

lxw_format *XlsxWriter::formatOf(ColumnKind kind) const
{
    switch (kind) {
    case ColumnKind::Text:
        return nullptr;
    case ColumnKind::Money:
        return m_money;
    case ColumnKind::Whole:
        return m_whole;
    case ColumnKind::Date:
        return m_date;
    case ColumnKind::DateTime:
        return m_dateTime;
    }
    return nullptr;
}

void XlsxWriter::header(const QStringList &titles, const QList<ColumnKind> &kinds)
{
    // The kinds are kept for row(), which takes each column's number format from them.
    m_kinds = kinds;
    for (int c = 0; c < titles.size(); ++c) {
        const ColumnKind kind = kinds.value(c, ColumnKind::Text);
        check(worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), widthOf(kind, titles[c]),
                                   nullptr));
        check(worksheet_write_string(m_sheet, 0, lxw_col_t(c), titles[c].toUtf8().constData(),
                                     m_bold));
    }
    // Freezes the title row; the data rows begin at 1, under it.
    worksheet_freeze_panes(m_sheet, 1, 0);
    m_row = 1;
}

void XlsxWriter::write(int column, const CellValue &cell, ColumnKind kind)
{
    const auto row = lxw_row_t(m_row);
    const auto col = lxw_col_t(column);
    // Empty cells write nothing and stay blank; Text ignores the column kind; dates and date-times
    // always take their own formats, whatever the column's kind.
    switch (cell.type) {
    case CellValue::Type::Empty:
        return;
    case CellValue::Type::Text:
        check(worksheet_write_string(m_sheet, row, col, cell.text.toUtf8().constData(), nullptr));
        return;
    case CellValue::Type::Number:
        // A number in a Money column shows as "0.00", in a Whole column as "0", and in a Text
        // column with no format.
        check(worksheet_write_number(m_sheet, row, col, cell.number.toDouble(), formatOf(kind)));
        return;
    case CellValue::Type::Date:
    case CellValue::Type::DateTime: {
        lxw_datetime at = toLxw(cell.date, cell.time);
        check(worksheet_write_datetime(m_sheet, row, col, &at,
                                       cell.type == CellValue::Type::Date ? m_date : m_dateTime));
        return;
    }
    }
}

void XlsxWriter::row(const QList<CellValue> &cells)
{
    for (int c = 0; c < cells.size(); ++c)
        write(c, cells[c], m_kinds.value(c, ColumnKind::Text));
    ++m_row;
}

void XlsxWriter::notes(const QList<ExportNote> &notes)
{
    if (notes.isEmpty())
        return;
    // The skipped row is never written, so it stays blank.
    ++m_row; // a blank row between the rows and the notes
    for (const ExportNote &note : notes) {
        check(worksheet_write_string(m_sheet, lxw_row_t(m_row), 0, note.label.toUtf8().constData(),
                                     m_bold));
        // The note's value goes in the second column, formatted by the note's own kind.
        write(1, cellValue(note.value, note.kind), note.kind);
        ++m_row;
    }
}

void XlsxWriter::finish()
{
    lxw_workbook *book = m_book;
    m_book = nullptr; // closing frees it, whatever the outcome
    // A close error throws before commit, so the target stays untouched and the staged file is
    // removed along with the writer.
    check(workbook_close(book));
    m_staged.commit();
}

} // namespace vxr
