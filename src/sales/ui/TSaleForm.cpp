#include "TSaleForm.h"

#include "TPayType_Frm.h"
#include "data/AppContext.h"
#include "data/InputChecks.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/ShopLists.h"
#include "data/ShopSettings.h"
#include "sales/ItemEntry.h"
#include "sales/SalePosting.h"
#include "ui_TSaleForm.h"
#include "widgets/DecimalKeyFilter.h"
#include "widgets/DialogKeys.h"
#include "widgets/FieldFocus.h"
#include "widgets/FocusEvents.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WindowFrames.h"

#include <QCloseEvent>
#include <QShowEvent>

namespace vxr {

TSaleForm::TSaleForm(AppContext &ctx, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TSaleForm>()), m_ctx(ctx)
{
    ui->setupUi(this);
    m_panel = std::make_unique<ConsumptionPanel>(*this, ctx);
    setObjectName(QStringLiteral("TSaleForm"));
    fixWindowSize(this, QSize(992, 646));
    // Esc would close the window and so give up the member's open order unasked.
    applyKeyboardRules(this, false);

    ui->UserCard->installEventFilter(this);
    ui->EditProName->installEventFilter(this);
    DecimalKeyFilter::attach(ui->EditProPrice);
    // The focus rests on the pay button after each item; what is typed next
    // starts the next item's name, so its Enter adds rather than pays.
    typingStartsOverIn(ui->BitBtn5, ui->EditProName);
    ui->BitBtn1->setDefault(true);

    connect(ui->BitBtn1, &QPushButton::clicked, this, &TSaleForm::BitBtn1Click);
    connect(ui->BitBtn7, &QPushButton::clicked, this, &TSaleForm::BitBtn7Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TSaleForm::BitBtn4Click);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &TSaleForm::BitBtn3Click);
    connect(ui->BitBtn6, &QPushButton::clicked, this, &TSaleForm::BitBtn6Click);
    connect(ui->BitBtn5, &QPushButton::clicked, this, &TSaleForm::BitBtn5Click);
    connect(ui->EditProPrice, &QLineEdit::textChanged, this, &TSaleForm::EditProPriceChange);
    connect(ui->ComboBox5, &QComboBox::currentIndexChanged, this, &TSaleForm::EditProPriceChange);
    connect(ui->EditProSalePrice, &QLineEdit::textChanged, this, &TSaleForm::ProSalePriceOnChange);
}

TSaleForm::~TSaleForm() = default;

void TSaleForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormOnShow();
}

void TSaleForm::closeEvent(QCloseEvent *event)
{
    // Runs on every close: the close button, the close box, and the main window
    // closing the work windows, whether this window is showing or not.
    SaleFormOnClose();
    QDialog::closeEvent(event);
}

bool TSaleForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == ui->UserCard)
            UserCardOnEnter();
        else if (watched == ui->EditProName)
            ProNameOnEnter();
    } else if (event->type() == QEvent::FocusOut && operatorMovedFocus(event)) {
        if (watched == ui->UserCard)
            UserCardOnExit();
    }
    return QDialog::eventFilter(watched, event);
}

QWidget *TSaleForm::widgetOf(LineField field) const
{
    switch (field) {
    case LineField::MemberCard:
        return ui->UserCard;
    case LineField::Brand:
        return ui->ComboBox1;
    case LineField::Category:
        return ui->ComboBox2;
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

void TSaleForm::fillLists()
{
    const ShopLists lists(m_ctx.db);
    const std::pair<QComboBox *, QStringList> named[] = {
        { ui->ComboBox1, lists.brands() },
        { ui->ComboBox2, lists.categories() },
        { ui->ComboBox3, lists.assistants() },
    };
    for (const auto &[combo, names] : named) {
        combo->clear();
        combo->addItems(names);
        combo->setCurrentIndex(names.isEmpty() ? -1 : 0);
    }
    const QList<StoreChoice> stores = lists.stores();
    ui->ComboBox4->clear();
    for (const StoreChoice &s : stores)
        ui->ComboBox4->addItem(s.name, s.id);
    ui->ComboBox4->setCurrentIndex(stores.isEmpty() ? -1 : 0);

    const DiscountChoices discounts = lists.discounts();
    const QSignalBlocker quiet(ui->ComboBox5);
    ui->ComboBox5->clear();
    ui->ComboBox5->addItems(discounts.values);
    ui->ComboBox5->setCurrentIndex(discounts.defaultIndex);
}

void TSaleForm::FormOnShow()
{
    ui->UserCard->setFocus();
    ui->UserCard->clear();
    m_panel->forgetMember();
    m_panel->clearMemberBlock();
    ui->LabelMoneyAll->setText(QStringLiteral("0"));
    ui->EditMoneyNum->clear();
    ui->LabelChange->setText(QStringLiteral("0"));
    ui->EditProShuliang->setText(QStringLiteral("1"));
    ui->JifenAll->setText(QStringLiteral("0"));
    m_panel->setMemberCaptions();

    ui->EditProJIfen->setReadOnly(m_ctx.settings.JifenModiYesOrNo != 1);
    ui->EditProSalePrice->setReadOnly(m_ctx.settings.JinEModiYesOrNo != 1);

    guarded(m_ctx.messages, [this] {
        m_panel->showOrder(0);
        fillLists();
    });
}

void TSaleForm::UserCardOnEnter()
{
    ui->BitBtn1->setDefault(true);
    ui->BitBtn2->setDefault(false);
}

void TSaleForm::UserCardOnExit()
{
    ui->BitBtn2->setDefault(true);
    ui->BitBtn1->setDefault(false);
}

void TSaleForm::ProNameOnEnter()
{
    ui->BitBtn2->setDefault(true);
    ui->BitBtn1->setDefault(false);
}

void TSaleForm::BitBtn1Click()
{
    bool loaded = false;
    guarded(m_ctx.messages, [&] { loaded = m_panel->loadMember(); });
    if (loaded && !ui->Label16->text().trimmed().isEmpty())
        ui->ComboBox1->setFocus();
}

void TSaleForm::BitBtn7Click()
{
    close();
}

void TSaleForm::EditProPriceChange()
{
    const QString price = ui->EditProPrice->text().trimmed();
    if (price.isEmpty())
        return;
    guarded(m_ctx.messages, [&] {
        ui->EditProSalePrice->setText(
                salePriceOf(price, ui->ComboBox5->currentText()).toGeneralText());
    });
}

void TSaleForm::ProSalePriceOnChange()
{
    const QString salePrice = ui->EditProSalePrice->text().trimmed();
    if (salePrice.isEmpty())
        return;
    if (!isNumericText(salePrice)) {
        m_ctx.messages.info(QStringLiteral("打折价只能为数字!"));
        ui->EditProSalePrice->setFocus();
        return;
    }
    // Points typed by hand give way to the new sale price.
    guarded(m_ctx.messages, [&] {
        ui->EditProJIfen->setText(pointsTextOf(salePrice, m_ctx.settings.JifenSeting));
    });
}

void TSaleForm::BitBtn4Click()
{
    ItemEntry entry;
    entry.memberCard = ui->Label16->text();
    entry.brand = ui->ComboBox1->currentText();
    entry.category = ui->ComboBox2->currentText();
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
                NewOrderLine line = checkItem(entry, BrandSource::Chosen, m_ctx.login.adminId());
                // The member is the one whose card was entered.
                line.memberCard = m_panel->enteredCard();
                m_panel->orders().addLine(line);
                m_panel->refreshOrder();
            },
            [this](LineField field) {
                if (QWidget *widget = widgetOf(field))
                    widget->setFocus();
            });
    if (!added)
        return;

    for (QLineEdit *e : { ui->EditProName, ui->EditProPrice, ui->EditProSalePrice, ui->EditProJIfen,
                          ui->EditOrderOther })
        e->clear();
    ui->EditProShuliang->setText(QStringLiteral("1"));
    ui->BitBtn5->setFocus();
}

void TSaleForm::BitBtn3Click()
{
    guarded(m_ctx.messages, [this] { m_panel->deleteCurrentLine(); });
}

void TSaleForm::BitBtn6Click()
{
    if (!m_panel->memberLoaded())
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
}

void TSaleForm::BitBtn5Click()
{
    if (!m_panel->memberLoaded() || !m_payment)
        return;
    if (!m_panel->orderListed()) {
        m_ctx.messages.info(SalePosting::emptyOrderMessage());
        return;
    }
    m_payment->setRequest(m_panel->paymentRequest());
    if (m_payment->exec() == QDialog::Accepted)
        ui->UserCard->setFocus();
    ClearAfterPayment();
}

void TSaleForm::ClearAfterPayment()
{
    ui->UserCard->clear();
    m_panel->clearMemberBlock();
    for (QLineEdit *e : { ui->EditProName, ui->EditProPrice, ui->EditOrderOther })
        e->clear();
    ui->LabelMoneyAll->setText(QStringLiteral("0"));
    guarded(m_ctx.messages, [this] { m_panel->showOrder(-1); });
}

void TSaleForm::SaleFormOnClose()
{
    ui->LabelMoneyAll->setText(QStringLiteral("0"));
    ui->EditMoneyNum->clear();
    ui->LabelChange->setText(QStringLiteral("0"));
    ui->JifenAll->setText(QStringLiteral("0"));
    for (QLineEdit *e : { ui->EditProName, ui->EditProPrice, ui->EditProSalePrice, ui->EditProJIfen,
                          ui->EditProShuliang, ui->EditOrderOther })
        e->clear();
    if (!m_panel->memberLoaded())
        return;
    guarded(m_ctx.messages, [this] { m_panel->deleteMemberOrder(); });
}

} // namespace vxr
