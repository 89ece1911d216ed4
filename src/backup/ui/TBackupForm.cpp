/*
 * Runs one backup through the shared BackgroundBackup worker when the dialog is shown, shows its
 * progress signals in the bar and label, and closes with an outcome text once the worker reports
 * finished. m_running ties these together: it stops a repeated show from starting again, keeps the
 * window open while the backup runs, and makes finish signals outside this form's own run be
 * ignored.
 */
#include "TBackupForm.h"

#include "backup/BackgroundBackup.h"
#include "ui_TBackupForm.h"
#include "widgets/DialogKeys.h"
#include "widgets/WindowFrames.h"

#include <QCloseEvent>
#include <QDir>

namespace vxr {

TBackupForm::TBackupForm(BackgroundBackup &worker, BackupService service, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TBackupForm>()),
      m_worker(worker),
      m_service(std::move(service))
{
    ui->setupUi(this);
    fixWindowSize(this, QSize(420, 120));
    // The backup cannot be stopped half-way; the window closes when it is done.
    applyKeyboardRules(this, false);
    connect(&m_worker, &BackgroundBackup::progress, this, &TBackupForm::BackupProgress);
    connect(&m_worker, &BackgroundBackup::finished, this, &TBackupForm::BackupDone);
}

TBackupForm::~TBackupForm() = default;

void TBackupForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TBackupForm::closeEvent(QCloseEvent *event)
{
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TBackupForm::FormShow()
{
    if (m_running)
        return;
    ui->ProgressBar1->setValue(0);
    ui->LabelStatus->setText(QStringLiteral("正在备份数据库，请稍候……"));
    // start returns false when the worker is busy; the reject is queued so the dialog closes after
    // the show event is done, not inside it.
    m_running = m_worker.start(m_service);
    if (!m_running) {
        m_outcome = QStringLiteral("正在进行另一个备份，请稍后再试。");
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
}

void TBackupForm::BackupProgress(int percent)
{
    ui->ProgressBar1->setValue(percent);
    if (percent >= 90)
        ui->LabelStatus->setText(QStringLiteral("正在验证备份……"));
}

void TBackupForm::BackupDone(const QString &path, const QString &error)
{
    // A finish signal while this form has no run going is not its own.
    if (!m_running)
        return;
    m_running = false;
    m_outcome = error.isEmpty()
            ? QStringLiteral("备份完成，已通过验证：\n%1").arg(QDir::toNativeSeparators(path))
            : QStringLiteral("备份失败：%1").arg(error);
    accept();
}

} // namespace vxr
