#pragma once

#include "CellValue.h"
#include "ExportTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace vxr {

// Writes one table to a file: the titles, the rows in order, then the notes
// below them. Nothing appears at the target until finish(); a writer dropped
// before that (a cancel, a failure) leaves no file behind. Failures raise
// ExportError.
class TableWriter
{
public:
    virtual ~TableWriter() = default;
    virtual void header(const QStringList &titles, const QList<ColumnKind> &kinds) = 0;
    virtual void row(const QList<CellValue> &cells) = 0;
    virtual void notes(const QList<ExportNote> &notes) = 0;
    virtual void finish() = 0;
};

// A writer of that format for the file at path; sheetName names the
// spreadsheet's sheet.
std::unique_ptr<TableWriter> makeTableWriter(ExportFormat format, const QString &path,
                                             const QString &sheetName);

} // namespace vxr
