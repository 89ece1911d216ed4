/*
 * Only Csv selects a CsvWriter; every other format, Xlsx included, gets an XlsxWriter named after
 * sheetName.
 */
#include "TableWriter.h"

#include "CsvWriter.h"
#include "XlsxWriter.h"

namespace vxr {

std::unique_ptr<TableWriter> makeTableWriter(ExportFormat format, const QString &path,
                                             const QString &sheetName)
{
    if (format == ExportFormat::Csv)
        return std::make_unique<CsvWriter>(path);
    return std::make_unique<XlsxWriter>(path, sheetName);
}

} // namespace vxr
