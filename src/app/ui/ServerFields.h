#pragma once

#include "data/ServerAddress.h"
#include "data/ServerCheck.h"

#include <QGroupBox>

#include <memory>
#include <optional>

namespace Ui {
class ServerFields;
}

namespace vxr {

class Messages;

// Where the shop's server is and how to sign in to it: the fields that the
// new-shop window and the connection settings share.
class ServerFields final : public QGroupBox
{
    Q_OBJECT
public:
    explicit ServerFields(QWidget *parent = nullptr);
    ~ServerFields() override;

    void setAddress(const ServerAddress &address);
    // What was typed; nothing when a field is missing or wrong, after saying so
    // and moving the focus there.
    std::optional<ServerAddress> address(Messages &messages);
    QString password() const;
    void focusFirst();

    // Tries the server with what was typed. Says plainly what failed and moves
    // the focus to the field to correct; returns what was found.
    ServerCheck check(Messages &messages, const ServerAddress &address);

private:
    std::unique_ptr<Ui::ServerFields> ui;
};

} // namespace vxr
