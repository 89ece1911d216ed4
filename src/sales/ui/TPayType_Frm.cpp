#include "TPayType_Frm.h"

#include "data/AppContext.h"
#include "data/LoginContext.h"
#include "data/ShopSettings.h"
#include "ui_TPayType_Frm.h"

namespace vxr {

TPayType_Frm::TPayType_Frm(AppContext &ctx, QWidget *parent)
    : PaymentDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      ui(std::make_unique<Ui::TPayType_Frm>()),
      m_ctx(ctx),
      m_posting(ctx.db, ctx.clock)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TPayType_Frm"));
    // The due as "0.00"; a card amount that covers it goes straight to confirm;
    // after too little cash, back to the cash only when the card could pay too.
    startBehaviour(ctx,
                   { PaymentPolicy::DueAsFixed2 | PaymentPolicy::CardCoveringConfirms
                             | PaymentPolicy::CashAgainOnlyWithStoredValue,
                     QColor(Qt::lightGray),
                     QStringLiteral("收款结帐成功，请刷卡，操作下一位客户！") });
}

TPayType_Frm::~TPayType_Frm() = default;

void TPayType_Frm::setRequest(const PaymentRequest &request)
{
    m_request = request;
    setTerms({ request.amountDue, request.storedValue, true, request.enteredCard });
}

qint64 TPayType_Frm::post(const Tendered &tendered)
{
    return m_posting.post(tendered.into(m_request), m_ctx.login.adminId());
}

bool TPayType_Frm::wantsReceipt() const
{
    return m_ctx.settings.printsReceipts();
}

void TPayType_Frm::paid()
{
    ClearStatus();
}

void TPayType_Frm::ClearStatus()
{
    Q_EMIT clearStatusRequested();
}

} // namespace vxr
