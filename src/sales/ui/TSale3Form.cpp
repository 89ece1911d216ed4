#include "TSale3Form.h"

#include "TPayType_Frm.h"
#include "data/AppContext.h"
#include "data/InputChecks.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/ShopLists.h"
#include "data/ShopSettings.h"
#include "sales/ItemEntry.h"
#include "sales/SalePosting.h"
#include "ui_TSale3Form.h"
#include "widgets/DecimalKeyFilter.h"
#include "widgets/DialogKeys.h"
#include "widgets/FieldFocus.h"
#include "widgets/FocusEvents.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WindowFrames.h"

#include <QShowEvent>

namespace vxr {

namespace {

const QString kNoStore = QStringLiteral("数据库中没有找到本店的资料，请与管理员联系。");

} // namespace

TSale3Form::TSale3Form(AppContext &ctx, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TSale3Form>()), m_ctx(ctx)
{
    ui->setupUi(this);
    m_panel = std::make_unique<ConsumptionPanel>(*this, ctx);
    setObjectName(QStringLiteral("TSale3Form"));
    fixWindowSize(this, QSize(992, 646));
    // Esc would close the window and so give up the member's open order unasked.
    applyKeyboardRules(this, false);

    for (QWidget *w : { static_cast<QWidget *>(ui->UserCard), static_cast<QWidget *>(ui->Edit1),
                        static_cast<QWidget *>(ui->EditProName) })
        w->installEventFilter(this);
    // The product fields are read-only; keys typed there still pass the decimal filter.
    DecimalKeyFilter::attach(ui->EditProPrice);
    DecimalKeyFilter::attach(ui->Edit2, ui->EditProPrice);
    DecimalKeyFilter::attach(ui->edtMark, ui->EditProPrice);
    // The focus rests on the pay button after each item; the next code scanned
    // goes to the code field, so its Enter looks it up rather than paying.
    typingStartsOverIn(ui->BtnPayMoney, ui->Edit1);

    connect(ui->BtnOk, &QPushButton::clicked, this, &TSale3Form::BtnOkClick);
    connect(ui->BtnCancel, &QPushButton::clicked, this, &TSale3Form::BtnCancelClick);
    connect(ui->BtnScanCode, &QPushButton::clicked, this, &TSale3Form::BitBtn8Click);
    connect(ui->btnQueryHand, &QPushButton::clicked, this, &TSale3Form::btnQueryHandClick);
    connect(ui->EditProPrice, &QLineEdit::textChanged, this, &TSale3Form::EditProPriceChange);
    connect(ui->Edit2, &QLineEdit::textChanged, this, &TSale3Form::EditProPriceChange);
    connect(ui->edtMark, &QLineEdit::textChanged, this, &TSale3Form::EditProPriceChange);
    connect(ui->ComboBox5, &QComboBox::currentIndexChanged, this, &TSale3Form::EditProPriceChange);
    connect(ui->EditProSalePrice, &QLineEdit::textChanged, this, &TSale3Form::ProSalePriceOnChange);
    connect(ui->BtnJoinBuy, &QPushButton::clicked, this, &TSale3Form::BtnJoinBuyClick);
    connect(ui->BtnCancelBuy, &QPushButton::clicked, this, &TSale3Form::BtnCancelBuyClick);
    connect(ui->BtnDeleteItem, &QPushButton::clicked, this, &TSale3Form::BtnDeleteItemClick);
    connect(ui->BtnPayMoney, &QPushButton::clicked, this, &TSale3Form::BtnPayMoneyClick);
    connect(ui->EditMoneyNum, &QLineEdit::textChanged, this, &TSale3Form::MoneyOnChange);
}

TSale3Form::~TSale3Form() = default;

void TSale3Form::setPaymentDialog(TPayType_Frm *dialog)
{
    if (m_payment)
        disconnect(m_payment, nullptr, this, nullptr);
    m_payment = dialog;
    if (m_payment)
        connect(m_payment, &TPayType_Frm::clearStatusRequested, this, &TSale3Form::ClearStatus);
}

void TSale3Form::setProductSearch(ProductSearch search)
{
    m_productSearch = std::move(search);
    ui->btnQueryHand->setEnabled(bool(m_productSearch));
}

void TSale3Form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormOnShow();
}

void TSale3Form::done(int result)
{
    SaleFormOnClose();
    QDialog::done(result);
}

bool TSale3Form::eventFilter(QObject *watched, QEvent *event)
{
    // Entering runs for every reason (the window's first activation included);
    // leaving only when the operator moves on, not when a message box comes up.
    if (event->type() == QEvent::FocusIn) {
        if (watched == ui->UserCard)
            UserCardOnEnter();
        else if (watched == ui->Edit1)
            Edit1Enter();
        else if (watched == ui->EditProName)
            ProNameOnEnter();
    } else if (event->type() == QEvent::FocusOut && operatorMovedFocus(event)) {
        if (watched == ui->UserCard)
            UserCardOnExit();
        else if (watched == ui->Edit1)
            Edit1Exit();
    }
    return QDialog::eventFilter(watched, event);
}

QWidget *TSale3Form::widgetOf(LineField field) const
{
    switch (field) {
    case LineField::MemberCard:
        return ui->UserCard;
    case LineField::Brand:
        return ui->Edit1;
    case LineField::Category:
        return ui->Edit2;
    case LineField::Assistant:
        return ui->ComboBox3;
    case LineField::Store:
        return ui->ComboBox4;
    case LineField::ProductName:
        return ui->EditProName;
    case LineField::ListPrice:
        return ui->EditProPrice;
    case LineField::SalePrice:
        return ui->EditProSalePrice;
    case LineField::Points:
        return ui->EditProJIfen;
    case LineField::Quantity:
        return ui->EditProShuliang;
    case LineField::Barcode:
    case LineField::Memo:
        break;
    }
    return nullptr;
}

void TSale3Form::clearProductFields()
{
    for (QLineEdit *e : { ui->Edit2, ui->edtMark, ui->EditProName, ui->EditProPrice,
                          ui->EditProSalePrice, ui->EditProJIfen, ui->EditOrderOther })
        e->clear();
    ui->EditProShuliang->setText(QStringLiteral("1"));
}

void TSale3Form::fillLists()
{
    const ShopLists lists(m_ctx.db);
    ui->ComboBox3->clear();
    ui->ComboBox3->addItems(lists.assistants());
    ui->ComboBox3->setCurrentIndex(ui->ComboBox3->count() > 0 ? 0 : -1);

    const QList<StoreChoice> stores = lists.stores(m_ctx.login.MyDianMianID);
    if (stores.isEmpty())
        m_ctx.messages.info(kNoStore);
    ui->ComboBox4->clear();
    for (const StoreChoice &s : stores)
        ui->ComboBox4->addItem(s.name, s.id);
    ui->ComboBox4->setCurrentIndex(stores.isEmpty() ? -1 : 0);

    const DiscountChoices discounts = lists.discounts();
    const QSignalBlocker quiet(ui->ComboBox5);
    ui->ComboBox5->clear();
    ui->ComboBox5->addItems(discounts.values);
    ui->ComboBox5->setCurrentIndex(discounts.defaultIndex);
    m_defaultDiscount = discounts.defaultIndex;
}

void TSale3Form::FormOnShow()
{
    ui->UserCard->setFocus();
    ui->UserCard->clear();
    m_panel->forgetMember();
    m_panel->clearMemberBlock();
    ui->LabelMoneyAll->setText(QStringLiteral("0"));
    ui->EditMoneyNum->clear();
    ui->LabelChange->setText(QStringLiteral("0"));
    ui->JifenAll->setText(QStringLiteral("0"));
    ui->Edit1->clear();
    clearProductFields();
    m_panel->setMemberCaptions();

    ui->EditProJIfen->setReadOnly(m_ctx.settings.JifenModiYesOrNo != 1);
    ui->EditProSalePrice->setReadOnly(m_ctx.settings.JinEModiYesOrNo != 1);

    guarded(m_ctx.messages, [this] {
        m_panel->showOrder(0);
        fillLists();
    });

    ui->lbl_flag->clear();
    ui->lbl_QueryFlag->setText(QStringLiteral("0"));
}

void TSale3Form::UserCardOnEnter()
{
    ui->BtnJoinBuy->setDefault(false);
    ui->BtnOk->setDefault(true);
}

void TSale3Form::UserCardOnExit()
{
    ui->BtnOk->setDefault(false);
}

void TSale3Form::ProNameOnEnter()
{
    ui->BtnOk->setDefault(false);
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
    bool noStore = false;
    bool loaded = false;
    guarded(m_ctx.messages, [&] {
        noStore = ShopLists(m_ctx.db).stores(m_ctx.login.MyDianMianID).isEmpty();
        if (!noStore)
            loaded = m_panel->loadMember();
    });
    if (noStore) {
        m_ctx.messages.info(kNoStore);
        close();
        return;
    }
    if (loaded && !ui->Label16->text().trimmed().isEmpty())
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
    clearProductFields();

    std::optional<CatalogueProduct> product;
    if (!guarded(m_ctx.messages, [&] { product = m_panel->orders().productByCode(code); }))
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
        const QSignalBlocker quiet(ui->EditProPrice);
        ui->EditProPrice->setText(product->listPrice);
    }
    // The list price sets the sale price and the points; a discount that is not a
    // number stops the lookup with the code still in place.
    if (!EditProPriceChange())
        return;
    ui->Edit1->clear();
    ui->BtnJoinBuy->setFocus();
}

void TSale3Form::btnQueryHandClick()
{
    ui->lbl_QueryFlag->setText(QStringLiteral("1"));
    if (!m_productSearch)
        return;
    m_productSearch([this](const QString &code) {
        ui->Edit1->setText(code);
        BitBtn8Click();
    });
}

bool TSale3Form::EditProPriceChange()
{
    const QString price = ui->EditProPrice->text().trimmed();
    if (price.isEmpty())
        return true;
    return guarded(m_ctx.messages, [&] {
        ui->EditProSalePrice->setText(
                salePriceOf(price, ui->ComboBox5->currentText()).toGeneralText());
    });
}

void TSale3Form::ProSalePriceOnChange()
{
    const QString salePrice = ui->EditProSalePrice->text().trimmed();
    if (salePrice.isEmpty())
        return;
    if (!isNumericText(salePrice)) {
        m_ctx.messages.info(QStringLiteral("打折价只能为数字!"));
        ui->EditProSalePrice->setFocus();
        return;
    }
    guarded(m_ctx.messages, [&] {
        ui->EditProJIfen->setText(pointsTextOf(salePrice, m_ctx.settings.JifenSeting));
    });
}

void TSale3Form::BtnJoinBuyClick()
{
    ItemEntry entry;
    entry.memberCard = ui->Label16->text();
    entry.brand = ui->edtMark->text();
    entry.category = ui->Edit2->text();
    entry.assistant = ui->ComboBox3->currentText();
    entry.store = ui->ComboBox4->currentText();
    entry.productName = ui->EditProName->text();
    entry.listPrice = ui->EditProPrice->text();
    entry.salePrice = ui->EditProSalePrice->text();
    entry.points = ui->EditProJIfen->text();
    entry.quantity = ui->EditProShuliang->text();
    entry.memo = ui->EditOrderOther->text();

    const bool added = guardedAt<LineField>(
            m_ctx.messages,
            [&] {
                m_panel->orders().addLine(
                        checkItem(entry, BrandSource::Scanned, m_ctx.login.adminId()));
                m_panel->refreshOrder();
            },
            [this](LineField field) {
                if (QWidget *widget = widgetOf(field))
                    widget->setFocus();
            });
    if (!added)
        return;

    ui->Edit1->clear();
    clearProductFields();
    ui->BtnJoinBuy->setDefault(false);
    MoneyOnChange();
    ui->BtnPayMoney->setFocus();
}

void TSale3Form::BtnDeleteItemClick()
{
    guarded(m_ctx.messages, [this] { m_panel->deleteCurrentLine(); });
}

void TSale3Form::BtnCancelBuyClick()
{
    if (ui->Label16->text().isEmpty())
        return;
    if (!guarded(m_ctx.messages, [this] { m_panel->deleteMemberOrder(); }))
        return;
    m_panel->forgetMember();
    ui->UserCard->clear();
    m_panel->clearMemberBlock();
    ui->LabelMoneyAll->setText(QStringLiteral("0"));
    ui->EditMoneyNum->clear();
    ui->LabelChange->setText(QStringLiteral("0"));
    ui->JifenAll->setText(QStringLiteral("0"));
    ui->UserCard->setFocus();
}

void TSale3Form::BtnPayMoneyClick()
{
    ui->lbl_flag->setText(QStringLiteral("1"));
    if (ui->Label16->text().isEmpty() || !m_payment)
        return;
    if (!m_panel->orderListed()) {
        m_ctx.messages.info(SalePosting::emptyOrderMessage());
        ui->Edit1->setFocus();
        return;
    }
    m_payment->setRequest(m_panel->paymentRequest());
    if (m_payment->exec() == QDialog::Accepted)
        ui->UserCard->setFocus();
    ClearAfterPayment();
}

void TSale3Form::ClearAfterPayment()
{
    ui->UserCard->clear();
    m_panel->clearMemberBlock();
    ui->Edit1->clear();
    clearProductFields();
    ui->LabelMoneyAll->setText(QStringLiteral("0"));
    guarded(m_ctx.messages, [this] { m_panel->showOrder(-1); });
}

void TSale3Form::ClearStatus()
{
    m_panel->clearMemberBlock();
    for (QLineEdit *e :
         { ui->Edit2, ui->edtMark, ui->EditProName, ui->EditProPrice, ui->EditProSalePrice,
           ui->EditProJIfen, ui->EditProShuliang, ui->EditOrderOther })
        e->clear();
    // The next customer's items are priced at the shop's default discount again;
    // assistant and store are chosen afresh.
    ui->ComboBox5->setCurrentIndex(m_defaultDiscount);
    ui->ComboBox3->setCurrentIndex(-1);
    ui->ComboBox4->setCurrentIndex(-1);
    ui->LabelMoneyAll->setText(QStringLiteral("0"));
    ui->EditMoneyNum->setText(QStringLiteral("0"));
    ui->LabelChange->setText(QStringLiteral("0"));
}

void TSale3Form::MoneyOnChange()
{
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
    ui->LabelMoneyAll->setText(QStringLiteral("0"));
    ui->EditMoneyNum->clear();
    ui->LabelChange->setText(QStringLiteral("0"));
    ui->JifenAll->setText(QStringLiteral("0"));
    for (QLineEdit *e : { ui->EditProName, ui->EditProPrice, ui->EditProSalePrice, ui->EditProJIfen,
                          ui->EditProShuliang, ui->EditOrderOther })
        e->clear();
    if (ui->Label16->text().isEmpty())
        return;
    guarded(m_ctx.messages, [this] { m_panel->deleteMemberOrder(); });
}

} // namespace vxr
