#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TModiPwdForm;
}

namespace vxr {

struct AppContext;

// The signed-in operator renames themselves and sets a new password. A change
// ends the program, so the next sign-in uses the new values.
class TModiPwdForm final : public QDialog
{
    Q_OBJECT
public:
    TModiPwdForm(AppContext &context, std::function<void()> closeWorkWindows,
                 std::function<void()> endProgram, QWidget *parent = nullptr);
    ~TModiPwdForm() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void BtnOkClick();
    void BtnCancelClick();

    std::unique_ptr<Ui::TModiPwdForm> ui;
    AppContext &m_context;
    std::function<void()> m_closeWorkWindows;
    std::function<void()> m_endProgram;
};

} // namespace vxr
