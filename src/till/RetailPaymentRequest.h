#pragma once

#include "data/Money.h"
#include "data/PostingMark.h"
#include "till/Tenders.h"

#include <QString>

namespace vxr {

// One payment of a retail bill. The bill window fills in the bill, who pays and
// where; the payment dialog adds what was handed over.
struct RetailPaymentRequest
{
    QString billNo;
    // A member bill lowers the member's stored value and adds points and spending;
    // a walk-in bill touches no member.
    bool memberBill = false;
    qint64 memberId =
            0; // the loaded member; for a walk-in, the member named by the retail number or 0
    qint64 storeId = 0; // the store chosen, 0 when none
    QString cardShown; // the member's card, or the walk-in's retail number, for the receipt
    Money amountDue; // the bill's total as shown
    qint64 pieces = 0; // the bill's number of pieces as shown
    Money storedValue; // the member's stored value when loaded; 0 for a walk-in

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
