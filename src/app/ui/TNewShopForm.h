#pragma once

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class TNewShopForm;
}

namespace vxr {

class Messages;
class ServerFields;
struct NewShop;

// The first start in a data folder without a shop database: either a new shop
// file here ("本机新建店铺": the operator names the first administrator and the
// shop's store, and may take the sample shop along), or the shop's server ("连接店里的服务器": the
// connection is tried, kept in the folder's settings file with the password in
// libpq's password file, and an empty server database is made ready with the same
// administrator). Accepted once the database is there; rejected when the operator
// declines, with nothing created.
class TNewShopForm final : public QDialog
{
    Q_OBJECT
public:
    TNewShopForm(Messages &messages, QString filePath, QWidget *parent = nullptr);
    ~TNewShopForm() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void KindClick();
    void BtnOkClick();
    void BtnCancelClick();
    // The first administrator as typed; nothing after saying what is missing.
    std::optional<NewShop> typedShop();
    void createLocal();
    void connectServer();

    std::unique_ptr<Ui::TNewShopForm> ui;
    ServerFields *m_server;
    Messages &m_messages;
    QString m_filePath;
};

} // namespace vxr
