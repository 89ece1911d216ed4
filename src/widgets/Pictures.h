#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace vxr::pictures {

// Every picture of the program is drawn here, at the size it is shown at, so the
// program carries no artwork files.

// The start-up picture: the product title over the shop's colours.
QPixmap splash(QSize size);
// The main window's backdrop behind the tool bar.
QPixmap background(QSize size);
// The upright picture at the side of the small dialogs (password change, About).
QPixmap sidePanel(QSize size);

// The glyphs of the main window's commands.
enum class Glyph {
    CreateCard,
    Consume,
    Query,
    Member,
    TopUp,
    Redeem,
    Products,
    Statistics,
    Settings,
    Password,
    Lock,
    Publish,
    Upgrade,
    About,
    Exit,
};
QIcon commandIcon(Glyph glyph);

} // namespace vxr::pictures
