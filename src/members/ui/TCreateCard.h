#pragma once

#include "members/MemberEntry.h"
#include "members/MemberRegister.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TCreateCard;
}

namespace vxr {

struct AppContext;

// Card creation: registers a new member under a card number nobody holds. The
// window lives for the whole run and its fields keep their text between
// openings, except the memo and what a creation or a cancel empties.
class TCreateCard final : public QDialog
{
    Q_OBJECT
public:
    explicit TCreateCard(AppContext &ctx, QWidget *parent = nullptr);
    ~TCreateCard() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void BtnOkClick();
    void BtnCancelClick();

    MemberEntry entry() const;
    QWidget *widgetOf(MemberField field) const;

    std::unique_ptr<Ui::TCreateCard> ui;
    AppContext &m_ctx;
    MemberRegister m_register;
    bool m_listsLoaded = false;
};

} // namespace vxr
