#pragma once

#include "data/Members.h"

#include <QDialog>
#include <QList>

#include <memory>
#include <optional>

namespace Ui {
class TMemberChooser;
}

namespace vxr {

// Several members share the mobile number typed where a card was asked for:
// the operator picks one by card, name, mobile and stored value, from the
// keyboard (arrows, Enter; Esc chooses none) or by a double click.
class TMemberChooser final : public QDialog
{
    Q_OBJECT
public:
    explicit TMemberChooser(const QList<MemberCard> &members, QWidget *parent = nullptr);
    ~TMemberChooser() override;

    // The member of the current row once the dialog was accepted.
    std::optional<MemberCard> chosen() const;

private:
    void BtnOkClick();

    std::unique_ptr<Ui::TMemberChooser> ui;
    QList<MemberCard> m_members;
};

} // namespace vxr
