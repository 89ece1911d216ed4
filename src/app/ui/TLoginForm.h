#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TLoginForm;
}

namespace vxr {

struct AppContext;

// Sign-in. Each time it is shown it connects to the database afresh and reloads
// the shop settings, so a lock and sign-in picks up changed settings.
class TLoginForm final : public QDialog
{
    Q_OBJECT
public:
    // Ends the process with the exit code.
    using EndProgram = std::function<void(int exitCode)>;

    TLoginForm(AppContext &context, EndProgram endProgram, QWidget *parent = nullptr);
    ~TLoginForm() override;

Q_SIGNALS:
    // An operator signed in; the login context holds them. The main window follows.
    void signedIn();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void LoginFormOnShow();
    void BtnOkClick();
    void BtnExitClick();
    void FormClose();

    std::unique_ptr<Ui::TLoginForm> ui;
    AppContext &m_context;
    EndProgram m_endProgram;
};

} // namespace vxr
