#pragma once

// Reading export files back the way a spreadsheet program would, for checking
// what was written: an XLSX sheet through `unzip -p` and its XML, and CSV by
// RFC 4180.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace vxr::test {

// One cell of a sheet: its text (a string cell's string, a number cell's
// number as written) and the number format of its style.
struct SheetCell
{
    bool isString = false;
    QString value;
    QString format;
};

// The first sheet of a workbook.
class XlsxSheet
{
public:
    // Reads the file; error() says what went wrong, if anything did.
    explicit XlsxSheet(const QString &path);

    const QString &error() const { return m_error; }
    const QString &name() const { return m_name; }
    // The cell at a reference ("B7"); an empty cell when nothing is written there.
    SheetCell cell(const QString &ref) const { return m_cells.value(ref); }
    bool has(const QString &ref) const { return m_cells.contains(ref); }
    QString text(const QString &ref) const { return m_cells.value(ref).value; }
    double number(const QString &ref) const { return m_cells.value(ref).value.toDouble(); }
    QString format(const QString &ref) const { return m_cells.value(ref).format; }
    // The number of the last row that holds a cell.
    int lastRow() const { return m_lastRow; }
    // The row's cells as texts, from column A to the last written one.
    QStringList rowTexts(int row, int columns) const;

private:
    QString m_error;
    QString m_name;
    QHash<QString, SheetCell> m_cells;
    int m_lastRow = 0;
};

// A date and time as a spreadsheet's serial number (days since 1899-12-30).
double serialOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The records of a CSV text. strict: every record must end with CRLF (a line
// break inside quotes is the field's own); ok is false otherwise or when the
// quoting is broken.
QList<QStringList> parseCsv(const QString &text, bool *ok);

// Texts of a row, as written in the source.
QStringList strs(std::initializer_list<const char *> list);

// Every name in a folder, hidden ones included.
QStringList filesIn(const QString &folder);

} // namespace vxr::test
