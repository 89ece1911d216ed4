#pragma once

#include <QString>

namespace vxr {

// What a tender is, as SL_PayType.PayTypeKind holds it. Cash and the card's
// stored value are the program's own; the shop keeps the others (bank card,
// phone payments) in its list.
enum class TenderKind { Cash = 1, StoredValue = 2, Other = 3 };

// What a tender row (S_PayDetail) belongs to, as its Kind column holds it.
namespace payment {
inline const QString Sale = QStringLiteral("销售");
inline const QString TopUp = QStringLiteral("充值");
inline const QString Return = QStringLiteral("退货");
} // namespace payment

} // namespace vxr
