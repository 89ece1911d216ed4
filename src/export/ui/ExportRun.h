#pragma once

#include "export/ExportTask.h"

#include <QString>

#include <optional>

class QWidget;

namespace vxr {

struct AppContext;

// Asks where to save a file (a save dialog over parent); suggestedName may
// carry a folder. filters are the dialog's name filters, each with its suffix.
struct FileFilter
{
    QString filter; // "Excel 工作簿 (*.xlsx)"
    QString suffix; // "xlsx"
};
std::optional<QString> askSaveFile(QWidget *parent, const QString &caption,
                                   const QString &suggestedName, const QList<FileFilter> &filters,
                                   QString *chosenSuffix = nullptr);

// Exports the sheet: asks for an XLSX or CSV file, then writes it on a worker
// thread with a connection of its own while a progress dialog shows how far
// it is and can cancel it; the window keeps painting meanwhile. Tells the
// operator where the file went, or why it could not be written. True when a
// file was written.
bool exportSheet(QWidget *parent, AppContext &ctx, const ExportSheet &sheet,
                 const QString &suggestedName);

// The same without the question: runs the export task with its progress dialog.
bool runExport(QWidget *parent, AppContext &ctx, const ExportTask &task);

} // namespace vxr
