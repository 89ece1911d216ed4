#pragma once

#include "data/ConnectionFile.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TConnectForm;
}

namespace vxr {

class Messages;
class ServerFields;

// 【连接设置】: which database the program uses, and the shop's server to use
// from the next start. A server is taken only after it was tried and found to
// hold the shop's database; its address goes into the data folder's settings
// file, a typed password into libpq's password file.
class TConnectForm final : public QDialog
{
    Q_OBJECT
public:
    // now: where the program's connection goes (the status bar's words).
    TConnectForm(Messages &messages, QString dataFolder, const ConnectionSettings &current,
                 const QString &now, const EnvironmentSettings &environment,
                 QWidget *parent = nullptr);
    ~TConnectForm() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void BtnOkClick();

    std::unique_ptr<Ui::TConnectForm> ui;
    Messages &m_messages;
    QString m_dataFolder;
    ServerFields *m_server;
};

} // namespace vxr
