#pragma once

#include "StagedFile.h"
#include "TableWriter.h"

#include <QFile>

namespace vxr {

// CSV as common spreadsheet programs read it: UTF-8 with a byte-order mark (so
// Chinese reads right), fields quoted by RFC 4180 (commas, quotes and line
// breaks inside a name survive), records ended by CRLF. A blank record
// separates the rows from the notes.
class CsvWriter final : public TableWriter
{
public:
    explicit CsvWriter(const QString &path);

    void header(const QStringList &titles, const QList<ColumnKind> &kinds) override;
    void row(const QList<CellValue> &cells) override;
    void notes(const QList<ExportNote> &notes) override;
    void finish() override;

    // One field as a record holds it.
    static QString field(const QString &text);

private:
    void record(const QStringList &fields);

    StagedFile m_staged;
    QFile m_file;
    QList<ColumnKind> m_kinds;
};

} // namespace vxr
