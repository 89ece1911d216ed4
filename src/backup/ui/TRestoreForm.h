#pragma once

#include "backup/BackupService.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TRestoreForm;
}

namespace vxr {

class Messages;

// The backups in the backup folder, newest first, with their time, size and
// verification result; restores the one chosen once the operator confirms.
class TRestoreForm final : public QDialog
{
    Q_OBJECT
public:
    // Puts the backup in place of the database; true when it did (the window
    // then closes). The caller lets go of the database first and tells the
    // operator what happened.
    using Restore = std::function<bool(const QString &backupPath)>;

    TRestoreForm(Messages &messages, BackupService service, Restore restore,
                 QWidget *parent = nullptr);
    ~TRestoreForm() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void ShowGrid();
    void BtnRestoreClick();
    void BtnCloseClick();

    std::unique_ptr<Ui::TRestoreForm> ui;
    Messages &m_messages;
    BackupService m_service;
    Restore m_restore;
};

} // namespace vxr
