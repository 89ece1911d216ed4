#pragma once

#include "StagedFile.h"
#include "TableWriter.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace vxr {

// An Excel workbook of one sheet: the titles in bold on a frozen first row,
// money as numbers shown "0.00", whole numbers "0", dates and date-times as
// real dates, then a blank row and the notes (label, value). Rows are streamed
// to disk as they come, so a long export does not grow in memory.
class XlsxWriter final : public TableWriter
{
public:
    XlsxWriter(const QString &path, const QString &sheetName);
    ~XlsxWriter() override;

    void header(const QStringList &titles, const QList<ColumnKind> &kinds) override;
    void row(const QList<CellValue> &cells) override;
    void notes(const QList<ExportNote> &notes) override;
    void finish() override;

private:
    void write(int column, const CellValue &cell, ColumnKind kind);
    void check(int error);
    lxw_format *formatOf(ColumnKind kind) const;

    StagedFile m_staged;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_bold = nullptr;
    lxw_format *m_money = nullptr;
    lxw_format *m_whole = nullptr;
    lxw_format *m_date = nullptr;
    lxw_format *m_dateTime = nullptr;
    QList<ColumnKind> m_kinds;
    int m_row = 0;
};

} // namespace vxr
