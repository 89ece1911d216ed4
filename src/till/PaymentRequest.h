#pragma once

#include "data/Money.h"
#include "data/PostingMark.h"
#include "till/Tenders.h"

#include <QList>
#include <QString>

namespace vxr {

// One payment of a member's open order. The consumption window fills in who pays,
// where and what is due; the payment dialog adds what was handed over.
struct PaymentRequest
{
    qint64 memberId = 0; // User_ID of the loaded member
    qint64 storeId = 0; // StoreID of the store chosen, 0 when none is chosen
    QString enteredCard; // the card as entered, for the receipt
    QList<qint64> orderIds; // the open order's lines as listed (OrderID)
    Money amountDue; // the order total as shown ("0.00")
    Money points; // the order's points as shown ("0.00")
    Money storedValue; // the member's stored value when loaded

    Money cash;
    Money cardAmount; // paid from the stored value
    // Paid by one of the shop's other tenders (bank card, phone); no amount: none.
    TenderAmount other;
    Money change; // given from cash

    // The posting's mark: tried again from the same dialog, a sale whose answer
    // was lost is found, not posted twice.
    PostingMark mark;
};

} // namespace vxr
