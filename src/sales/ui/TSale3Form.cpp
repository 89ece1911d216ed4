#include "TSale3Form.h"

#include "TPayType_Frm.h"
#include "app/ui/DecimalKeyFilter.h"
#include "data/AppContext.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/InputChecks.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/NumberText.h"
#include "data/ShopSettings.h"
#include "ui_TSale3Form.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QShowEvent>

namespace vxr {

namespace {

const QString kNoStore = QStringLiteral("数据库中没有找到本店的资料，请与管理员联系。");

// Focus that moves because a message box or another window came up is not the
// operator moving between fields.
bool operatorMovedFocus(const QEvent *event)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

TSale3Form::TSale3Form(AppContext &ctx, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TSale3Form>())
    , m_ctx(ctx)
    , m_orders(ctx.db)
    , m_lines(new OrderLinesModel(this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TSale3Form"));
    setFixedSize(992, 646);
    ui->DBGrid2->setModel(m_lines);

    for (QWidget *w : { static_cast<QWidget *>(ui->UserCard), static_cast<QWidget *>(ui->Edit1),
             static_cast<QWidget *>(ui->EditProName) })
        w->installEventFilter(this);
    // The product fields are read-only; keys typed there still pass the decimal filter.
    DecimalKeyFilter::attach(ui->EditProPrice);
    DecimalKeyFilter::attach(ui->Edit2, ui->EditProPrice);
    DecimalKeyFilter::attach(ui->edtMark, ui->EditProPrice);

    connect(ui->BtnOk, &QPushButton::clicked, this, &TSale3Form::BtnOkClick);
    connect(ui->BtnCancel, &QPushButton::clicked, this, &TSale3Form::BtnCancelClick);
    connect(ui->BtnScanCode, &QPushButton::clicked, this, &TSale3Form::BitBtn8Click);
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

void TSale3Form::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses the focused button, else the default button of the moment
        // (BtnOk in UserCard, BtnScanCode in Edit1), else nothing.
        if (auto *focused = qobject_cast<QPushButton *>(focusWidget())) {
            if (focused->isEnabled())
                focused->click();
            return;
        }
        for (QPushButton *b : findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) {
            if (b->isDefault() && b->isVisible()) {
                if (b->isEnabled())
                    b->click();
                return;
            }
        }
        return;
    }
    QDialog::keyPressEvent(event);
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

bool TSale3Form::refuse(const QString &message, QWidget *focus)
{
    m_ctx.messages.info(message);
    focus->setFocus();
    return false;
}

std::optional<Money> TSale3Form::numberOf(const QString &text)
{
    if (auto value = Money::parse(text.trimmed()))
        return value;
    m_ctx.messages.info(conversionErrorMessage(text));
    return std::nullopt;
}

void TSale3Form::clearMemberLabels()
{
    for (QLabel *l : { ui->Label16, ui->Label17, ui->Label18, ui->Label19, ui->Label20, ui->Label21,
             ui->Label22, ui->Label23, ui->Label24, ui->Label25, ui->Label26, ui->Label27,
             ui->Label28, ui->Label29, ui->Label45 })
        l->clear();
}

void TSale3Form::fillStores(const QList<StoreChoice> &stores)
{
    ui->ComboBox4->clear();
    for (const StoreChoice &s : stores)
        ui->ComboBox4->addItem(s.name, s.id);
    ui->ComboBox4->setCurrentIndex(stores.isEmpty() ? -1 : 0);
}

void TSale3Form::FormOnShow()
{
    ui->UserCard->setFocus();
    ui->UserCard->clear();
    m_memberId = 0;
    m_enteredCard.clear();
    clearMemberLabels();
    ui->LabelMoneyAll->setText(QStringLiteral("0"));
    ui->EditMoneyNum->clear();
    ui->LabelChange->setText(QStringLiteral("0"));
    ui->JifenAll->setText(QStringLiteral("0"));
    for (QLineEdit *e : { ui->Edit1, ui->Edit2, ui->edtMark, ui->EditProName, ui->EditProPrice,
             ui->EditProSalePrice, ui->EditProJIfen, ui->EditOrderOther })
        e->clear();
    ui->EditProShuliang->setText(QStringLiteral("1"));

    ui->Label10->setText(texts::LikeColorCaption + QStringLiteral("："));
    ui->Label11->setText(texts::YaoweiCaption + QStringLiteral("："));
    ui->Label12->setText(texts::SizeCaption + QStringLiteral("："));

    ui->EditProJIfen->setReadOnly(m_ctx.settings.JifenModiYesOrNo != 1);
    ui->EditProSalePrice->setReadOnly(m_ctx.settings.JinEModiYesOrNo != 1);

    try {
        m_lineQueryMember = 0;
        RefreshOrderGrid();

        ui->ComboBox3->clear();
        ui->ComboBox3->addItems(m_orders.assistants());
        ui->ComboBox3->setCurrentIndex(ui->ComboBox3->count() > 0 ? 0 : -1);

        const QList<StoreChoice> stores = m_orders.stores(m_ctx.login.MyDianMianID);
        if (stores.isEmpty())
            m_ctx.messages.info(kNoStore);
        fillStores(stores);

        const DiscountChoices discounts = m_orders.discounts();
        const QSignalBlocker quiet(ui->ComboBox5);
        ui->ComboBox5->clear();
        ui->ComboBox5->addItems(discounts.values);
        ui->ComboBox5->setCurrentIndex(discounts.defaultIndex);
    } catch (const DbError &e) {
        m_ctx.messages.info(e.message());
    }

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
    try {
        const QList<StoreChoice> stores = m_orders.stores(m_ctx.login.MyDianMianID);
        if (stores.isEmpty()) {
            m_ctx.messages.info(kNoStore);
            close();
            return;
        }
        const QString card = cleanTyped(ui->UserCard->text());
        if (card.isEmpty()) {
            refuse(QStringLiteral("卡号不能为空！"), ui->UserCard);
            return;
        }
        const std::optional<MemberCard> member = m_orders.memberByCard(card);
        if (!member) {
            // The member loaded before, if any, stays loaded with its own card.
            ui->UserCard->clear();
            refuse(QStringLiteral("没有找到该用户"), ui->UserCard);
            return;
        }
        m_enteredCard = card;
        ui->UserCard->clear();
        m_memberId = 0;
        ui->Label16->setText(member->card);
        ui->Label17->setText(member->name);
        ui->Label18->setText(member->sex);
        ui->Label19->setText(member->birthday);
        ui->Label20->setText(member->storedValueText);
        ui->Label21->setText(member->points);
        ui->Label22->setText(member->moneyAll);
        ui->Label23->setText(member->work);
        ui->Label24->setText(member->likeColor);
        ui->Label25->setText(member->yaowei);
        ui->Label26->setText(member->size);
        ui->Label27->setText(member->tel);
        ui->Label28->setText(member->mobile);
        ui->Label29->setText(member->address);
        ui->Label45->setText(member->other);
        m_memberId = member->id;
        m_storedValue = member->storedValue;

        m_lineQueryMember = m_memberId;
        RefreshOrderGrid();
    } catch (const DbError &e) {
        m_ctx.messages.info(e.message());
        return;
    }
    if (!ui->Label16->text().trimmed().isEmpty())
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
    for (QLineEdit *e : { ui->Edit2, ui->edtMark, ui->EditProName, ui->EditProPrice,
             ui->EditProSalePrice, ui->EditProJIfen, ui->EditOrderOther })
        e->clear();
    ui->EditProShuliang->setText(QStringLiteral("1"));

    std::optional<CatalogueProduct> product;
    try {
        product = m_orders.productByCode(code);
    } catch (const DbError &e) {
        m_ctx.messages.info(e.message());
        return;
    }
    if (!product) {
        refuse(QStringLiteral("没有找到该编码的产品！"), ui->Edit1);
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

bool TSale3Form::EditProPriceChange()
{
    const QString price = ui->EditProPrice->text().trimmed();
    if (price.isEmpty())
        return true;
    const auto discount = numberOf(ui->ComboBox5->currentText());
    if (!discount)
        return false;
    const auto listPrice = numberOf(price);
    if (!listPrice)
        return false;
    ui->EditProSalePrice->setText(listPrice->times(*discount).toGeneralText());
    return true;
}

void TSale3Form::ProSalePriceOnChange()
{
    const QString salePrice = ui->EditProSalePrice->text().trimmed();
    if (salePrice.isEmpty())
        return;
    if (!isNumericText(salePrice)) {
        refuse(QStringLiteral("打折价只能为数字!"), ui->EditProSalePrice);
        return;
    }
    const auto value = numberOf(salePrice);
    if (!value)
        return;
    ui->EditProJIfen->setText(QString::number(pointsPerUnit(*value, m_ctx.settings.JifenSeting)));
}

void TSale3Form::BtnJoinBuyClick()
{
    const QString listText = ui->EditProPrice->text();
    const QString saleText = ui->EditProSalePrice->text();
    const QString pointsText = ui->EditProJIfen->text();
    const QString quantityText = ui->EditProShuliang->text();

    if (ui->Label16->text().isEmpty())
        return void(refuse(QStringLiteral("请先刷卡！"), ui->UserCard));
    if (ui->edtMark->text().isEmpty())
        return void(refuse(QStringLiteral("请先扫码！"), ui->Edit1));
    if (ui->Edit2->text().isEmpty())
        return void(refuse(QStringLiteral("请选择分类！"), ui->Edit2));
    if (ui->ComboBox3->currentText().isEmpty())
        return void(refuse(QStringLiteral("请选择导购！"), ui->ComboBox3));
    if (ui->ComboBox4->currentText().isEmpty())
        return void(refuse(QStringLiteral("请选择店名！"), ui->ComboBox4));
    if (ui->EditProName->text().isEmpty())
        return void(refuse(QStringLiteral("产品不能为空！"), ui->EditProName));
    if (listText.isEmpty())
        return void(refuse(QStringLiteral("价格不能为空！"), ui->EditProPrice));
    if (!isNumericText(listText))
        return void(refuse(QStringLiteral("价格只能为数字!"), ui->EditProPrice));
    if (saleText.isEmpty())
        return void(refuse(QStringLiteral("打折价不能为空！"), ui->EditProSalePrice));
    if (!isNumericText(saleText))
        return void(refuse(QStringLiteral("打折价只能为数字!"), ui->EditProSalePrice));
    const auto listPrice = numberOf(listText);
    if (!listPrice)
        return;
    const auto salePrice = numberOf(saleText);
    if (!salePrice)
        return;
    if (*listPrice < *salePrice)
        return void(refuse(QStringLiteral("打折价不能大于价格!"), ui->EditProSalePrice));
    if (pointsText.isEmpty())
        return void(refuse(QStringLiteral("积分不能为空！"), ui->EditProJIfen));
    if (!isNumericText(pointsText))
        return void(refuse(QStringLiteral("积分只能为数字!"), ui->EditProJIfen));
    if (quantityText.isEmpty())
        return void(refuse(QStringLiteral("数量不能为空！"), ui->EditProShuliang));
    const qint64 quantity = quantityText.toLongLong();
    if (!isDigitsText(quantityText) || quantity == 0)
        return void(refuse(QStringLiteral("数量只能为正整数!"), ui->EditProShuliang));
    const auto points = numberOf(pointsText);
    if (!points)
        return;

    NewOrderLine line;
    line.memberCard = ui->Label16->text();
    line.storeName = ui->ComboBox4->currentText();
    line.brandName = ui->edtMark->text();
    line.categoryName = ui->Edit2->text();
    line.assistantName = ui->ComboBox3->currentText();
    line.adminId = m_ctx.login.adminId();
    line.productName = ui->EditProName->text();
    line.listPrice = *listPrice;
    line.salePrice = *salePrice;
    line.points = *points;
    line.quantity = quantity;
    line.memo = ui->EditOrderOther->text();
    try {
        m_orders.addLine(line);
        m_lineQueryMember = m_memberId;
        RefreshOrderGrid();
    } catch (const DbError &e) {
        m_ctx.messages.info(e.message());
        return;
    }

    for (QLineEdit *e : { ui->Edit1, ui->Edit2, ui->edtMark, ui->EditProName, ui->EditProPrice,
             ui->EditProSalePrice, ui->EditProJIfen, ui->EditOrderOther })
        e->clear();
    ui->EditProShuliang->setText(QStringLiteral("1"));
    ui->BtnJoinBuy->setDefault(false);
    MoneyOnChange();
    ui->BtnPayMoney->setFocus();
}

void TSale3Form::showOrder(qint64 memberId)
{
    m_orders.showLines(*m_lines, memberId);
    static const int widths[] = { 60, 80, 200, 60, 60, 60, 60, 60, 60, 90, 50, 75 };
    for (int c = 0; c < int(std::size(widths)) && c < m_lines->columnCount(); ++c)
        ui->DBGrid2->setColumnWidth(c, widths[c]);
    const OrderTotals totals = m_orders.totals(memberId);
    ui->LabelMoneyAll->setText(totals.amount.toFixed2());
    ui->JifenAll->setText(totals.points.toFixed2());
    const int rows = m_lines->rowCount();
    if (rows > 0)
        ui->DBGrid2->setCurrentIndex(m_lines->index(rows - 1, 0));
}

void TSale3Form::RefreshOrderGrid()
{
    showOrder(m_lineQueryMember);
}

void TSale3Form::BtnDeleteItemClick()
{
    const QModelIndex current = ui->DBGrid2->currentIndex();
    if (!current.isValid())
        return;
    const QString orderId = m_lines->index(current.row(), 0).data().toString().trimmed();
    if (orderId.isEmpty())
        return;
    try {
        m_orders.deleteLine(orderId.toLongLong());
        m_lineQueryMember = m_memberId;
        RefreshOrderGrid();
    } catch (const DbError &e) {
        m_ctx.messages.info(e.message());
    }
}

void TSale3Form::BtnCancelBuyClick()
{
    if (ui->Label16->text().isEmpty())
        return;
    try {
        m_orders.deleteMemberLines(m_memberId);
        m_lineQueryMember = m_memberId;
        RefreshOrderGrid();
    } catch (const DbError &e) {
        m_ctx.messages.info(e.message());
        return;
    }
    m_enteredCard.clear();
    m_memberId = 0;
    ui->UserCard->clear();
    clearMemberLabels();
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
    PaymentRequest request;
    request.memberId = m_memberId;
    request.storeId
        = ui->ComboBox4->currentIndex() >= 0 ? ui->ComboBox4->currentData().toLongLong() : 0;
    request.enteredCard = m_enteredCard;
    // What is due is the total as shown.
    request.amountDue = Money::parse(ui->LabelMoneyAll->text()).value_or(Money());
    request.points = Money::parse(ui->JifenAll->text()).value_or(Money());
    request.storedValue = m_storedValue;
    m_payment->setRequest(request);
    if (m_payment->exec() == QDialog::Accepted)
        ui->UserCard->setFocus();
    ClearAfterPayment();
}

void TSale3Form::ClearAfterPayment()
{
    ui->UserCard->clear();
    clearMemberLabels();
    for (QLineEdit *e : { ui->Edit1, ui->Edit2, ui->edtMark, ui->EditProName, ui->EditProPrice,
             ui->EditProSalePrice, ui->EditProJIfen, ui->EditOrderOther })
        e->clear();
    ui->EditProShuliang->setText(QStringLiteral("1"));
    ui->LabelMoneyAll->setText(QStringLiteral("0"));
    try {
        showOrder(-1);
    } catch (const DbError &e) {
        m_ctx.messages.info(e.message());
    }
}

void TSale3Form::ClearStatus()
{
    clearMemberLabels();
    for (QLineEdit *e : { ui->Edit2, ui->edtMark, ui->EditProName, ui->EditProPrice,
             ui->EditProSalePrice, ui->EditProJIfen, ui->EditProShuliang, ui->EditOrderOther })
        e->clear();
    ui->ComboBox5->setCurrentIndex(-1);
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
        refuse(QStringLiteral("实收款只能是数字！"), ui->EditMoneyNum);
        return;
    }
    const auto amount = numberOf(received);
    if (!amount)
        return;
    const auto due = numberOf(ui->LabelMoneyAll->text());
    if (!due)
        return;
    ui->LabelChange->setText((*amount - *due).toFixed2());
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
    try {
        m_orders.deleteMemberLines(m_memberId);
        m_lineQueryMember = m_memberId;
        RefreshOrderGrid();
    } catch (const DbError &e) {
        m_ctx.messages.info(e.message());
    }
}

} // namespace vxr
