#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TNewShopForm;
}

namespace vxr {

class Messages;

// The first start in a data folder without a shop database: the operator names
// the first administrator and may take the sample shop along. Accepted once the
// database exists; rejected when the operator declines, with nothing created.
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
    void BtnOkClick();
    void BtnCancelClick();

    std::unique_ptr<Ui::TNewShopForm> ui;
    Messages &m_messages;
    QString m_filePath;
};

} // namespace vxr
