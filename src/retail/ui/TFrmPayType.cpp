#include "TFrmPayType.h"

#include "data/AppContext.h"
#include "data/LoginContext.h"
#include "ui_TFrmPayType.h"

#include <QPalette>

namespace vxr {

TFrmPayType::TFrmPayType(AppContext &ctx, QWidget *parent)
    : PaymentDialog(parent, Qt::Dialog),
      ui(std::make_unique<Ui::TFrmPayType>()),
      m_ctx(ctx),
      m_posting(ctx.db, ctx.clock)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TFrmPayType"));
    // The due as the bill shows it; a card amount is confirmed with Enter only,
    // and emptying it selects the cash again.
    startBehaviour(ctx,
                   { PaymentPolicy::EmptyCardSelectsCash, QPalette().color(QPalette::Mid),
                     QStringLiteral("收款结帐成功，请刷卡，操作下一位客户!") });
}

TFrmPayType::~TFrmPayType() = default;

void TFrmPayType::setRequest(const RetailPaymentRequest &request)
{
    m_request = request;
    // A walk-in has no card to pay from.
    setTerms({ request.amountDue, request.memberBill ? request.storedValue : Money(),
               request.memberBill, request.cardShown });
}

qint64 TFrmPayType::post(const Tendered &tendered)
{
    return m_posting.post(tendered.into(m_request), m_ctx.login.adminId());
}

bool TFrmPayType::wantsReceipt() const
{
    // The stock system's print setting, as it stands now.
    return m_posting.printsReceipts();
}

void TFrmPayType::paid()
{
    Q_EMIT billPosted();
}

} // namespace vxr
