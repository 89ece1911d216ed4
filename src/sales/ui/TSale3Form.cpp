/*
 * Runs the consumption window of code-scanning mode on top of the shared item entry. The
 * constructor creates an ItemEntryBehaviour with brands from the scanned product and the till's
 * own store, and passes this window as its skin. The button handlers mostly hand over to the
 * behaviour and then move the focus. A code lookup fills the product fields and then asks the
 * behaviour to price them. A payment dialog given through setPaymentDialog is used by pay(), and
 * its clearStatusRequested signal resets the member, product and money fields after a posted sale.
 */
#include "TSale3Form.h"

#include "TPayType_Frm.h"
#include "data/AppContext.h"
#include "data/InputChecks.h"
#include "data/Messages.h"
#include "ui_TSale3Form.h"
#include "widgets/FocusEvents.h"
#include "widgets/HandlerGuard.h"

#include <QShowEvent>

namespace vxr {

TSale3Form::TSale3Form(AppContext &ctx, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TSale3Form>()), m_ctx(ctx)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TSale3Form"));
    // Brand and category come with the scanned product; Enter presses only the
    // focused button away from the card and the code.
    m_entry = new ItemEntryBehaviour(*this, ctx,
                                     { .brandSource = BrandSource::Scanned, .tillsOwnStore = true },
                                     this, { ui->BtnOk, ui->BtnJoinBuy, ui->BtnPayMoney });

    // Watching Edit1's focus makes BtnScanCode the default button while the code field has the
    // focus, so Enter there looks up the typed code.
    ui->Edit1->installEventFilter(this);
    connect(ui->BtnOk, &QPushButton::clicked, this, &TSale3Form::BtnOkClick);
    connect(ui->BtnCancel, &QPushButton::clicked, this, &TSale3Form::BtnCancelClick);
    connect(ui->BtnScanCode, &QPushButton::clicked, this, &TSale3Form::BitBtn8Click);
    connect(ui->btnQueryHand, &QPushButton::clicked, this, &TSale3Form::btnQueryHandClick);
    connect(ui->BtnJoinBuy, &QPushButton::clicked, this, &TSale3Form::BtnJoinBuyClick);
    connect(ui->BtnCancelBuy, &QPushButton::clicked, this, &TSale3Form::BtnCancelBuyClick);
    connect(ui->BtnDeleteItem, &QPushButton::clicked, this, &TSale3Form::BtnDeleteItemClick);
    connect(ui->BtnPayMoney, &QPushButton::clicked, this, &TSale3Form::BtnPayMoneyClick);
    connect(ui->EditMoneyNum, &QLineEdit::textChanged, this, &TSale3Form::MoneyOnChange);
}

TSale3Form::~TSale3Form() = default;

void TSale3Form::setPaymentDialog(TPayType_Frm *dialog)
{
    // Drops the old dialog's connection first, so a replaced dialog's posted sales no longer reset
    // this window.
    if (m_payment)
        disconnect(m_payment, nullptr, this, nullptr);
    m_payment = dialog;
    m_entry->setPaymentDialog(dialog);
    if (m_payment)
        connect(m_payment, &TPayType_Frm::clearStatusRequested, this, &TSale3Form::ClearStatus);
}

void TSale3Form::setProductSearch(ProductSearch search)
{
    m_productSearch = std::move(search);
    // An empty function leaves the button disabled, and btnQueryHandClick then returns after
    // setting its flag.
    ui->btnQueryHand->setEnabled(bool(m_productSearch));
}

void TSale3Form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, which come from the window system rather than from show(), skip the
    // reset, so the current order and member stay in place.
    if (!event->spontaneous())
        FormOnShow();
}

void TSale3Form::done(int result)
{
    // The behaviour's close handling runs before the dialog finishes, whether the window was
    // accepted, rejected or closed.
    SaleFormOnClose();
    QDialog::done(result);
}

bool TSale3Form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Edit1) {
        // A focus loss that operatorMovedFocus does not accept leaves BtnScanCode as the default.
        if (event->type() == QEvent::FocusIn)
            Edit1Enter();
        else if (event->type() == QEvent::FocusOut && operatorMovedFocus(event))
            Edit1Exit();
    }
    // The base result is returned and nothing is consumed, so Edit1 still gets its focus events.
    return QDialog::eventFilter(watched, event);
}

void TSale3Form::clearProductFields()
{
    for (QLineEdit *e : { ui->Edit2, ui->edtMark, ui->EditProName, ui->EditProPrice,
                          ui->EditProSalePrice, ui->EditProJIfen, ui->EditOrderOther })
        e->clear();
    // The quantity starts again at 1 rather than empty.
    ui->EditProShuliang->setText(QStringLiteral("1"));
}

void TSale3Form::newItem()
{
    ui->Edit1->clear();
    clearProductFields();
}

void TSale3Form::FormOnShow()
{
    m_entry->FormOnShow();
    ui->lbl_flag->clear();
    ui->lbl_QueryFlag->setText(QStringLiteral("0"));
}

void TSale3Form::Edit1Enter()
{
    ui->BtnScanCode->setDefault(true);
}

void TSale3Form::Edit1Exit()
{
    ui->BtnScanCode->setDefault(false);
}

void TSale3Form::BtnOkClick()
{
    // The focus goes to the code field only when a member is shown; otherwise it stays where
    // loadMember left it.
    if (m_entry->loadMember())
        ui->Edit1->setFocus();
}

void TSale3Form::BtnCancelClick()
{
    close();
}

void TSale3Form::BitBtn8Click()
{
    const QString code = ui->Edit1->text();
    if (code.isEmpty()) {
        ui->Edit1->setFocus();
        return;
    }
    // Clearing before the lookup means a failed or empty lookup leaves no earlier product's fields
    // in view.
    clearProductFields();

    std::optional<CatalogueProduct> product;
    // When guarded reports a failure, the handler stops with the fields already cleared and the
    // code still typed.
    if (!guarded(m_ctx.messages, [&] { product = m_entry->panel().orders().productByCode(code); }))
        return;
    if (!product) {
        m_ctx.messages.info(QStringLiteral("没有找到该编码的产品！"));
        ui->Edit1->setFocus();
        return;
    }
    ui->Edit2->setText(product->categoryName);
    ui->edtMark->setText(product->brandName);
    ui->EditProName->setText(product->name);
    {
        // Blocking the price edit's signals keeps its change handlers from running on this set;
        // the pricing is done once by the explicit call below.
        const QSignalBlocker quiet(ui->EditProPrice);
        ui->EditProPrice->setText(product->listPrice);
    }
    // The list price sets the sale price and the points; a discount that is not a
    // number stops the lookup with the code still in place.
    if (!m_entry->EditProPriceChange())
        return;
    // The code is cleared only after a successful pricing, and the focus moves to BtnJoinBuy, so
    // Enter then adds the item.
    ui->Edit1->clear();
    ui->BtnJoinBuy->setFocus();
}

void TSale3Form::btnQueryHandClick()
{
    ui->lbl_QueryFlag->setText(QStringLiteral("1"));
    if (!m_productSearch)
        return;
    // The chosen code goes through the same lookup as a scanned one, including its messages and
    // focus moves.
    m_productSearch([this](const QString &code) {
        ui->Edit1->setText(code);
        BitBtn8Click();
    });
}

void TSale3Form::BtnJoinBuyClick()
{
    if (!m_entry->addItem())
        return;
    ui->BtnJoinBuy->setDefault(false);
    // The change is worked out again against the total after the new item.
    MoneyOnChange();
    ui->BtnPayMoney->setFocus();
}

void TSale3Form::BtnDeleteItemClick()
{
    m_entry->deleteLine();
}

void TSale3Form::BtnCancelBuyClick()
{
    if (m_entry->giveUp())
        ui->UserCard->setFocus();
}

void TSale3Form::BtnPayMoneyClick()
{
    ui->lbl_flag->setText(QStringLiteral("1"));
    // Only an empty order sends the focus back to the code field; NotOpened and Closed leave the
    // focus alone.
    if (m_entry->pay() == ItemEntryBehaviour::Payment::EmptyOrder)
        ui->Edit1->setFocus();
}

void TSale3Form::ClearStatus()
{
    // Unlike clearProductFields, this leaves the code field alone and empties the quantity instead
    // of setting it to 1.
    m_entry->panel().clearMemberBlock();
    for (QLineEdit *e :
         { ui->Edit2, ui->edtMark, ui->EditProName, ui->EditProPrice, ui->EditProSalePrice,
           ui->EditProJIfen, ui->EditProShuliang, ui->EditOrderOther })
        e->clear();
    // The next customer's items are priced at the shop's default discount again;
    // assistant and store are chosen afresh.
    ui->ComboBox5->setCurrentIndex(m_entry->defaultDiscount());
    ui->ComboBox3->setCurrentIndex(-1);
    ui->ComboBox4->setCurrentIndex(-1);
    ui->LabelMoneyAll->setText(QStringLiteral("0"));
    ui->EditMoneyNum->setText(QStringLiteral("0"));
    ui->LabelChange->setText(QStringLiteral("0"));
}

void TSale3Form::MoneyOnChange()
{
    // With no Label16 text or no total, the change is left as it is.
    if (ui->Label16->text().isEmpty() || ui->LabelMoneyAll->text().isEmpty())
        return;
    const QString received = ui->EditMoneyNum->text();
    if (received.isEmpty()) {
        ui->LabelChange->setText(QStringLiteral("0"));
        return;
    }
    if (!isNumericText(received)) {
        m_ctx.messages.info(QStringLiteral("实收款只能是数字！"));
        ui->EditMoneyNum->setFocus();
        return;
    }
    // The change is received minus due, to two places. For example, 100 received against 86.5 due
    // shows 13.50, and 50 shows -36.50.
    guarded(m_ctx.messages, [&] {
        const Money amount = Money::parseOrRefuse(received.trimmed());
        const Money due = Money::parseOrRefuse(ui->LabelMoneyAll->text().trimmed());
        ui->LabelChange->setText((amount - due).toFixed2());
    });
}

void TSale3Form::SaleFormOnClose()
{
    ui->lbl_flag->clear();
    ui->lbl_QueryFlag->setText(QStringLiteral("0"));
    m_entry->SaleFormOnClose();
}

} // namespace vxr
