#pragma once

#include "data/Money.h"

#include <QString>

namespace vxr {

// What the payment dialog hands the receipt printer once a sale is posted.
struct ReceiptRequest
{
    qint64 saleId = 0;
    int cashierId = 0; // MyAdminID of the signed-in operator
    QString memberCard; // the card as entered in the consumption window
    QString amountDueText; // the amount due in "0.00" form, as shown
    Money cash; // cash paid
    Money change; // change given
    bool wide = false; // 80 mm roll when true, 58 mm otherwise
};

} // namespace vxr
