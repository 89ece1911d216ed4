/*
 * Asks where to save an export and runs it on a worker thread behind a modal progress dialog.
 * askSaveFile remembers the last folder for the session and settles the file's suffix; exportSheet
 * declines a sheet without rows, asks for the file and maps its suffix to a format; runExport runs
 * the task while relaying progress and the cancel flag between the threads, then tells the
 * operator the outcome through ctx.messages.
 */
#include "ExportRun.h"

#include "data/AppContext.h"
#include "data/Database.h"
#include "data/Messages.h"
#include "data/UserError.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>

#include <atomic>
#include <exception>
#include <memory>

namespace vxr {

namespace {

// The folder of the last file saved in this run; the home folder at first.
QString &lastFolder()
{
    // Initialised on first call and kept only while the process runs.
    static QString folder = QDir::homePath();
    return folder;
}

const QString kXlsxFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");
const QString kCsvFilter = QStringLiteral("CSV 文件，逗号分隔 (*.csv)");

} // namespace

std::optional<QString> askSaveFile(QWidget *parent, const QString &caption,
                                   const QString &suggestedName, const QList<FileFilter> &filters,
                                   QString *chosenSuffix)
{
    QStringList names;
    for (const FileFilter &f : filters)
        names << f.filter;
    QFileDialog dialog(parent, caption, QDir(lastFolder()).filePath(suggestedName),
                       names.join(QStringLiteral(";;")));
    dialog.setObjectName(QStringLiteral("SaveFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // An unknown filter falls back to the first filter's suffix, and an empty filter list to an
    // empty suffix.
    const auto suffixOf = [&filters](const QString &filter) {
        for (const FileFilter &f : filters) {
            if (f.filter == filter)
                return f.suffix;
        }
        return filters.isEmpty() ? QString() : filters.first().suffix;
    };
    dialog.setDefaultSuffix(suffixOf(dialog.selectedNameFilter()));
    // Keeps the default suffix in step with the chosen filter, so a name typed without one gets
    // that filter's suffix.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, suffixOf](const QString &filter) {
                         dialog.setDefaultSuffix(suffixOf(filter));
                     });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    QString path = dialog.selectedFiles().first();
    // A name typed with one of the offered suffixes keeps it; any other name
    // gets the suffix of the chosen filter.
    QString suffix = QFileInfo(path).suffix().toLower();
    // "report.CSV" lowercases to csv and is kept as typed; "report.txt" under the Excel filter
    // becomes "report.txt.xlsx".
    bool known = false;
    for (const FileFilter &f : filters)
        known = known || f.suffix == suffix;
    if (!known) {
        suffix = suffixOf(dialog.selectedNameFilter());
        path += QLatin1Char('.') + suffix;
    }
    // The folder is remembered only once a file has been accepted.
    lastFolder() = QFileInfo(path).absolutePath();
    if (chosenSuffix)
        *chosenSuffix = suffix;
    return path;
}

bool exportSheet(QWidget *parent, AppContext &ctx, const ExportSheet &sheet,
                 const QString &suggestedName)
{
    // With no rows the operator is told so, and no dialog opens.
    if (sheet.rows.isEmpty()) {
        ctx.messages.info(QStringLiteral("没有可以导出的内容。"));
        return false;
    }
    QString suffix;
    const std::optional<QString> path = askSaveFile(
            parent, QStringLiteral("导出"), suggestedName,
            { { kXlsxFilter, QStringLiteral("xlsx") }, { kCsvFilter, QStringLiteral("csv") } },
            &suffix);
    if (!path)
        return false;
    // Any suffix but csv, xlsx included, gives an Xlsx export.
    const ExportFormat format =
            suffix == QLatin1String("csv") ? ExportFormat::Csv : ExportFormat::Xlsx;
    ExportTask task(ctx.db.settings(), sheet, *path, format);
    task.setActor(ctx.db.actor());
    return runExport(parent, ctx, task);
}

bool runExport(QWidget *parent, AppContext &ctx, const ExportTask &task)
{
    // A range of 0 to 0 shows a busy indicator until the first report sets a maximum; with auto
    // reset and auto close off, the dialog stays up until the hide() below.
    QProgressDialog progress(QStringLiteral("正在导出……"), QStringLiteral("取消"), 0, 0, parent);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowTitle(QStringLiteral("导出"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);

    // Set on the GUI thread and read by the worker, hence atomic.
    std::atomic_bool cancel { false };
    // Cancel only raises the flag; the worker stops when task.run next checks it, and the dialog
    // stays up until then.
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] {
        cancel = true;
        progress.setLabelText(QStringLiteral("正在取消……"));
    });

    bool written = false;
    QString failure;
    // The worker reports through queued calls; a call still queued when the
    // dialog is gone is dropped with it.
    QPointer<QProgressDialog> dialog(&progress);
    // Called on the worker thread; it queues the update onto the dialog's thread instead of
    // touching the dialog directly.
    const auto report = [dialog](qint64 done, qint64 total) {
        QMetaObject::invokeMethod(
                dialog,
                [dialog, done, total] {
                    if (!dialog || dialog->wasCanceled())
                        return;
                    // The dialog counts in int; large exports are shown in thousands.
                    const qint64 scale = total > 1'000'000'000 ? 1000 : 1;
                    dialog->setMaximum(int(total / scale));
                    dialog->setValue(int(done / scale));
                },
                Qt::QueuedConnection);
    };
    // The worker captures written, failure, cancel and task by reference; the loop and wait below
    // keep them alive until it ends.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            written = task.run(cancel, report);
        } catch (const UserError &e) {
            failure = e.detail().isEmpty() ? e.message()
                                           : Messages::withDetail(e.message(), e.detail());
        } catch (const std::exception &e) {
            failure = QStringLiteral("导出失败：%1").arg(QString::fromLocal8Bit(e.what()));
        }
    }));
    // A local event loop keeps the window painting and the queued reports delivered while this
    // function waits; it quits when the thread finishes.
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    progress.show();
    worker->start();
    loop.exec();
    // Waits until the thread has fully ended before the QThread is destroyed.
    worker->wait();
    progress.hide();

    // A failure is shown in place of success; a cancel leaves written false with no failure, and
    // shows nothing.
    if (!failure.isEmpty())
        ctx.messages.info(failure);
    else if (written)
        ctx.messages.info(
                QStringLiteral("导出完成：%1").arg(QDir::toNativeSeparators(task.path())));
    return written;
}

} // namespace vxr
