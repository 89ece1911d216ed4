/*
 * Lists the BackupService's backups in a four-column grid and, once the operator confirms, passes
 * the chosen file's path to the caller's Restore function. Every cell of a row carries the
 * backup's path as Qt::UserRole data, so whichever cell is current names the file. A restore that
 * succeeds accepts the dialog; one that fails rebuilds the grid from the folder.
 */
#include "TRestoreForm.h"

#include "data/Messages.h"
#include "ui_TRestoreForm.h"
#include "widgets/DialogKeys.h"
#include "widgets/WindowFrames.h"

#include <QDir>
#include <QFileInfo>

namespace vxr {

TRestoreForm::TRestoreForm(Messages &messages, BackupService service, Restore restore,
                           QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TRestoreForm>()),
      m_messages(messages),
      m_service(std::move(service)),
      m_restore(std::move(restore))
{
    ui->setupUi(this);
    fixWindowSize(this, QSize(640, 380));
    applyKeyboardRules(this, true);
    // Widths for time, size and status; the file-name column keeps its default width.
    ui->GridBackups->setColumnWidth(0, 150);
    ui->GridBackups->setColumnWidth(1, 90);
    ui->GridBackups->setColumnWidth(2, 100);
    connect(ui->BtnRestore, &QPushButton::clicked, this, &TRestoreForm::BtnRestoreClick);
    connect(ui->BtnClose, &QPushButton::clicked, this, &TRestoreForm::BtnCloseClick);
}

TRestoreForm::~TRestoreForm() = default;

void TRestoreForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TRestoreForm::FormShow()
{
    ui->LabelFolder->setText(QStringLiteral("备份文件夹：")
                             + QDir::toNativeSeparators(m_service.folder().path()));
    ShowGrid();
    ui->GridBackups->setFocus();
}

void TRestoreForm::ShowGrid()
{
    QTableWidget &grid = *ui->GridBackups;
    const QList<BackupEntry> entries = m_service.list();
    grid.clearContents();
    grid.setRowCount(int(entries.size()));
    for (int row = 0; row < entries.size(); ++row) {
        const BackupEntry &entry = entries[row];
        const QString texts[] = { entry.timeText(), entry.sizeText(), entry.statusText(),
                                  entry.fileName };
        for (int column = 0; column < 4; ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            item->setData(Qt::UserRole, entry.path);
            if (column == 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid.setItem(row, column, item);
        }
    }
    // The first row is preselected so Restore works without a click; with no backups nothing is
    // selected and Restore asks the operator to choose one.
    if (!entries.isEmpty())
        grid.selectRow(0);
}

void TRestoreForm::BtnRestoreClick()
{
    const QTableWidgetItem *chosen = ui->GridBackups->currentItem();
    // A current item can remain after its selection is cleared, so both are checked.
    if (!chosen || !chosen->isSelected()) {
        m_messages.info(QStringLiteral("请先选择要恢复的备份。"));
        ui->GridBackups->setFocus();
        return;
    }
    const QString path = chosen->data(Qt::UserRole).toString();
    // The time quoted in the question comes from column 0 of the chosen row, whichever column the
    // current cell is in.
    const QString when = ui->GridBackups->item(chosen->row(), 0)->text();
    if (!m_messages.ask(QStringLiteral("确定要用 %1 的备份恢复数据库吗？\n\n"
                                       "这个备份之后录入的数据都不在恢复后的数据库中；"
                                       "当前的数据库会另存为“%2.before-restore-…”。")
                                .arg(when, QFileInfo(m_service.database().filePath).fileName())))
        return;
    if (m_restore(path)) {
        accept();
        return;
    }
    ShowGrid();
}

void TRestoreForm::BtnCloseClick()
{
    close();
}

} // namespace vxr
