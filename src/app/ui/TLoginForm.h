#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TLoginForm;
}

namespace vxr {

class WindowRegistry;

// Sign-in. Each time it is shown it connects to the database afresh and reloads
// the shop settings, so a lock and sign-in picks up changed settings.
class TLoginForm final : public QDialog
{
    Q_OBJECT
public:
    explicit TLoginForm(WindowRegistry &registry, QWidget *parent = nullptr);
    ~TLoginForm() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void LoginFormOnShow();
    void BtnOkClick();
    void BtnExitClick();
    void FormClose();

    std::unique_ptr<Ui::TLoginForm> ui;
    WindowRegistry &m_registry;
};

} // namespace vxr
