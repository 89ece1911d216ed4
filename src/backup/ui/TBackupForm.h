#pragma once

#include "backup/BackupService.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TBackupForm;
}

namespace vxr {

class BackgroundBackup;

// Makes a backup while the operator watches: the copy's progress, then its
// verification. It closes itself when the backup is made or has failed; the
// outcome is then ready for the operator.
class TBackupForm final : public QDialog
{
    Q_OBJECT
public:
    TBackupForm(BackgroundBackup &worker, BackupService service, QWidget *parent = nullptr);
    ~TBackupForm() override;

    // What to tell the operator once the window has closed.
    const QString &outcome() const { return m_outcome; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void BackupProgress(int percent);
    void BackupDone(const QString &path, const QString &error);

    std::unique_ptr<Ui::TBackupForm> ui;
    BackgroundBackup &m_worker;
    BackupService m_service;
    bool m_running = false;
    QString m_outcome;
};

} // namespace vxr
