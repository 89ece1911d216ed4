/*
 * Runs a till bill from start to payment: the customer is fixed first (a member card looked up
 * through CardEntry, or a walk-in given a retail number), then each scanned barcode fills the
 * product fields, and "加入" stores the line at once under the bill number shown. The list and the
 * totals are reloaded from the stored lines after every add or delete, and m_totals, not the
 * widgets, supplies the amount due handed to the payment dialog. The payment dialog's billPosted
 * signal starts the next bill, and nextCustomer, closing the window or an unknown card clears the
 * current one.
 */
#include "TFrmRetailInputBill.h"

#include "TFrmPayType.h"
#include "data/AppContext.h"
#include "data/Clock.h"
#include "data/InputChecks.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/PagedQueryModel.h"
#include "data/ShopLists.h"
#include "ui_TFrmRetailInputBill.h"
#include "widgets/CardEntry.h"
#include "widgets/DecimalKeyFilter.h"
#include "widgets/DialogKeys.h"
#include "widgets/FieldFocus.h"
#include "widgets/FocusEvents.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WindowFrames.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QStyledItemDelegate>

namespace vxr {

namespace {

const QString kNoCategory = QStringLiteral("根据录入的产品条码在产品类中没有找到对应的产品类别!");
const QString kDateForm = QStringLiteral("yyyy-MM-dd");
const QColor kMoneyGreen(192, 220, 192);
const QColor kMediumGrey(160, 160, 164);

// Lets the window decide how each cell of its list is painted.
class CellPainter final : public QStyledItemDelegate
{
public:
    using Paint = std::function<void(QStyleOptionViewItem &, const QModelIndex &)>;
    // The callback runs for every cell painted, after the default options are filled in.
    CellPainter(Paint paint, QObject *parent)
        : QStyledItemDelegate(parent), m_paint(std::move(paint))
    { }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // Base first, so the callback only adjusts options the default style has already set.
        QStyledItemDelegate::initStyleOption(option, index);
        m_paint(*option, index);
    }

private:
    Paint m_paint;
};

// Only the Base role changes, so the edit keeps the rest of its palette.
void setBase(QWidget *edit, const QColor &base)
{
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, base);
    edit->setPalette(p);
}

} // namespace

TFrmRetailInputBill::TFrmRetailInputBill(AppContext &ctx, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TFrmRetailInputBill>()),
      m_ctx(ctx),
      m_bills(ctx.db),
      m_lines(new PagedQueryModel(this))
{
    // Every ui-> member used below exists only after setupUi.
    ui->setupUi(this);
    setObjectName(QStringLiteral("TFrmRetailInputBill"));
    fixWindowSize(this, QSize(971, 560));
    // Esc would close the window and so give up the bill being entered.
    applyKeyboardRules(this, false);

    // Index 0 is the factor every new product starts from; resetProductFields and BtnScanCodeClick
    // return to it.
    ui->cb_DisCount->addItems(RetailBills::discountFactors());
    ui->cb_DisCount->setCurrentIndex(0);
    ui->DBGrid1->setModel(m_lines);
    // The delegate lets DBGrid1DrawColumnCell mark every cell of the current row, not just the
    // selected cell.
    ui->DBGrid1->setItemDelegate(new CellPainter(
            [this](QStyleOptionViewItem &option, const QModelIndex &index) {
                DBGrid1DrawColumnCell(option, index);
            },
            ui->DBGrid1));
    // Stays off until setProductSearch supplies a search.
    ui->btnQuery->setEnabled(false);

    DecimalKeyFilter::attachMoney(ui->edt_DisCountPrice, m_ctx.messages);
    // Both edits route their key presses through eventFilter, which sends Enter to the handlers
    // below.
    ui->edt_CardNo->installEventFilter(this);
    ui->edt_ProdTiao->installEventFilter(this);
    // A barcode scanned while the focus rests on the pay button goes to the
    // barcode field, so its Enter looks it up rather than paying.
    typingStartsOverIn(ui->btnPayMoney, ui->edt_ProdTiao);

    // toggled also fires for the button being switched off, so only the one switched on runs its
    // handler.
    connect(ui->RB_CardNo, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RB_CardNoClick();
    });
    connect(ui->RB_ClientRetail, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RB_ClientRetailClick();
    });
    connect(ui->btnok, &QPushButton::clicked, this, &TFrmRetailInputBill::btnokClick);
    connect(ui->BtnClose, &QPushButton::clicked, this, &TFrmRetailInputBill::BtnCloseClick);
    connect(ui->BtnScanCode, &QPushButton::clicked, this, &TFrmRetailInputBill::BtnScanCodeClick);
    connect(ui->btnQuery, &QPushButton::clicked, this, &TFrmRetailInputBill::btnQueryClick);
    connect(ui->edt_Price, &QLineEdit::textChanged, this, &TFrmRetailInputBill::edt_PriceChange);
    connect(ui->cb_DisCount, &QComboBox::currentIndexChanged, this,
            &TFrmRetailInputBill::cb_DisCountChange);
    connect(ui->edt_DisCountPrice, &QLineEdit::textChanged, this,
            &TFrmRetailInputBill::edt_DisCountPriceChange);
    connect(ui->btnJoinIn, &QPushButton::clicked, this, &TFrmRetailInputBill::btnJoinInClick);
    connect(ui->btnDeletItem, &QPushButton::clicked, this, &TFrmRetailInputBill::btnDeletItemClick);
    connect(ui->btnPayMoney, &QPushButton::clicked, this, &TFrmRetailInputBill::btnPayMoneyClick);
}

TFrmRetailInputBill::~TFrmRetailInputBill() = default;

void TFrmRetailInputBill::setPaymentDialog(TFrmPayType *dialog)
{
    // Drops the links to any earlier dialog, so replacing it never runs startNextBill or ClearBill
    // twice for one signal.
    if (m_payment)
        disconnect(m_payment, nullptr, this, nullptr);
    m_payment = dialog;
    if (m_payment) {
        connect(m_payment, &TFrmPayType::billPosted, this, &TFrmRetailInputBill::startNextBill);
        connect(m_payment, &TFrmPayType::nextCustomer, this, &TFrmRetailInputBill::ClearBill);
    }
}

void TFrmRetailInputBill::setProductSearch(ProductSearch search)
{
    m_productSearch = std::move(search);
    ui->btnQuery->setEnabled(bool(m_productSearch));
}

void TFrmRetailInputBill::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising; only a
    // show by the program starts a new bill.
    if (!event->spontaneous())
        FormShow();
}

void TFrmRetailInputBill::done(int result)
{
    // FormClose runs before the base class hides the window, so every ending that passes through
    // done leaves the next showing empty.
    FormClose();
    QDialog::done(result);
}

bool TFrmRetailInputBill::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // Returning true from a handler consumes the key, so the edit never sees the Enter it
        // acted on.
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == ui->edt_CardNo)
            return edt_CardNoKeyPress(key);
        if (watched == ui->edt_ProdTiao)
            return edt_ProdTiaoKeyPress(key);
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmRetailInputBill::FormShow()
{
    ui->lbl_QueryFlag->setText(QStringLiteral("0"));
    // guarded reports a failure and returns false, as its callers use it; here a failed step
    // leaves the later steps unrun but the window still opens.
    guarded(m_ctx.messages, [this] {
        ShowEmptyList();
        SetListColumns();
        FillDaoGouList();
        FillStoreList();
        // A new number for every showing: the list and totals show its lines, none.
        NewBillNo();
    });
    // setChecked(true) on a button already checked emits no toggled, so in that case the handler
    // is called directly; otherwise the toggle runs it.
    if (ui->RB_CardNo->isChecked())
        RB_CardNoClick();
    else
        ui->RB_CardNo->setChecked(true);
    ui->edt_CardNo->setFocus();
}

void TFrmRetailInputBill::FormClose()
{
    ui->lbl_QueryFlag->setText(QStringLiteral("0"));
    // The close box ends the bill as "取消" does: the next bill starts empty.
    ClearBill();
    ui->edt_CardNo->clear();
    ui->lbl_RetailNo->clear();
}

void TFrmRetailInputBill::BtnCloseClick()
{
    close();
}

void TFrmRetailInputBill::FillDaoGouList()
{
    // The till of the stock system offers every row, on show or not.
    const QStringList names = ShopLists(m_ctx.db).assistants(ListRows::Every);
    ui->cb_DaoGou->clear();
    ui->cb_DaoGou->addItems(names);
    // No assistant is chosen until a product is scanned, which selects the first one.
    ui->cb_DaoGou->setCurrentIndex(-1);
}

void TFrmRetailInputBill::FillStoreList()
{
    const QList<StoreChoice> stores =
            ShopLists(m_ctx.db).stores(QStringLiteral("0"), ListRows::Every);
    ui->cb_Store->clear();
    for (const StoreChoice &store : stores)
        ui->cb_Store->addItem(store.name, store.id);
    ui->cb_Store->setCurrentIndex(-1);
}

void TFrmRetailInputBill::NewBillNo()
{
    // The date is read once and kept, so every line of this bill carries the date its number was
    // made from, even past midnight.
    m_billDate = m_ctx.clock.now().date();
    ui->lbl_BillDate->setText(m_billDate.toString(kDateForm));
    ui->lbl_BillNo->setText(m_bills.newBillNo(m_billDate));
    ShowBill();
}

void TFrmRetailInputBill::ShowBill()
{
    const QString billNo = ui->lbl_BillNo->text().trimmed();
    // The list and m_totals come from the same stored lines; m_totals later becomes the amount
    // due, so the two must be reloaded together.
    m_bills.showLines(*m_lines, billNo);
    m_totals = m_bills.totals(billNo);
    ui->lbl_TotalPrice->setText(m_totals.amount.toGeneralText());
    ui->lbl_TotalNum->setText(QString::number(m_totals.pieces));
    // Reloading the model can reset column widths and the current row, so both are set again.
    SetListColumns();
}

void TFrmRetailInputBill::ShowEmptyList()
{
    // Loading with no bill number gives the list its columns before any bill number exists.
    m_bills.showLines(*m_lines, QString());
}

void TFrmRetailInputBill::SetListColumns()
{
    for (int column = 0; column < m_lines->columnCount(); ++column)
        ui->DBGrid1->setColumnWidth(column, column == 0 ? 30 : 80);
    if (m_lines->rowCount() > 0)
        ui->DBGrid1->setCurrentIndex(m_lines->index(0, 0));
}

void TFrmRetailInputBill::DBGrid1DrawColumnCell(QStyleOptionViewItem &option,
                                                const QModelIndex &index) const
{
    // The whole current row stands out on money green.
    if (index.row() != ui->DBGrid1->currentIndex().row())
        return;
    option.state |= QStyle::State_Selected;
    option.palette.setColor(QPalette::Highlight, kMoneyGreen);
}

bool TFrmRetailInputBill::hasCustomer() const
{
    // True once a member was found (lbl_CardNo is set only then) or a walk-in retail number was
    // drawn; scanning and adding lines require it.
    return !ui->lbl_CardNo->text().trimmed().isEmpty()
            || !ui->lbl_RetailNo->text().trimmed().isEmpty();
}

void TFrmRetailInputBill::emptyMemberLabels()
{
    for (QLabel *label : { ui->lbl_CardNo, ui->lbl_Name, ui->lbl_Gender, ui->lbl_JiFen,
                           ui->lbl_SalePrice, ui->lbl_ChuZhiJinE, ui->lbl_Job, ui->lbl_Mobi,
                           ui->lbl_Tel, ui->lbl_Address, ui->lbl_Memo })
        label->clear();
    // Resetting m_member also makes paymentRequest treat the bill as not a member's.
    m_member.reset();
}

void TFrmRetailInputBill::RB_CardNoClick()
{
    emptyMemberLabels();
    ui->edt_CardNo->setEnabled(true);
    ui->edt_CardNo->clear();
    setBase(ui->edt_CardNo, Qt::white);
    ui->lbl_RetailNo->clear();
    ui->edt_CardNo->setFocus();
}

void TFrmRetailInputBill::RB_ClientRetailClick()
{
    // A walk-in is a new bill: lines entered for someone else stay behind.
    guarded(m_ctx.messages, [this] { NewBillNo(); });
    emptyMemberLabels();
    ui->edt_CardNo->clear();
    setBase(ui->edt_CardNo, kMediumGrey);
    ui->edt_CardNo->setEnabled(false);
    btnokClick();
}

void TFrmRetailInputBill::btnokClick()
{
    if (ui->RB_ClientRetail->isChecked()) {
        guarded(m_ctx.messages, [this] {
            ui->lbl_RetailNo->setText(m_bills.newRetailNo(m_ctx.clock.now().date()));
        });
        ui->edt_ProdTiao->setFocus();
        return;
    }

    // The first message is shown for an empty card field, the second for a card that does not
    // match.
    CardEntry cards(*ui->edt_CardNo, m_ctx.db, m_ctx.messages,
                    { QStringLiteral("会员卡卡号不能为空,请先输入会员卡号!"),
                      QStringLiteral("录入的卡号不正确,请核对录入的卡号是否正确!") });
    // Refused is the default, so a lookUp that throws leaves nothing filled in.
    CardEntry::Outcome outcome = CardEntry::Outcome::Refused;
    if (!guarded(m_ctx.messages, [&] { outcome = cards.lookUp(); }))
        return;
    if (outcome == CardEntry::Outcome::Unknown) {
        // The bill is cleared; lines it already holds stay behind under its
        // number, and the next line starts a new bill.
        const bool used = m_lines->rowCount() > 0;
        ClearBill();
        if (used)
            guarded(m_ctx.messages, [this] { NewBillNo(); });
        ui->edt_CardNo->setFocus();
        return;
    }
    // Any other outcome leaves the window as it is; no labels are filled.
    if (outcome != CardEntry::Outcome::Found)
        return;
    m_member = cards.member();
    const MemberCard &member = *m_member;
    // A member found by the mobile number shows as if the card had been typed.
    ui->edt_CardNo->setText(member.card);
    ui->lbl_CardNo->setText(member.card);
    ui->lbl_Name->setText(member.name);
    ui->lbl_Gender->setText(member.sex);
    ui->lbl_JiFen->setText(member.points);
    ui->lbl_SalePrice->setText(member.moneyAll);
    ui->lbl_ChuZhiJinE->setText(member.storedValueText);
    ui->lbl_Job->setText(member.work);
    ui->lbl_Mobi->setText(member.mobile);
    ui->lbl_Tel->setText(member.tel);
    ui->lbl_Address->setText(member.address);
    ui->lbl_Memo->setText(member.other);
    ui->edt_ProdTiao->setFocus();
}

bool TFrmRetailInputBill::edt_CardNoKeyPress(QKeyEvent *event)
{
    // Any other key is left to the edit.
    if (!isEnterKey(event))
        return false;
    // A second Enter presses "确定".
    ui->btnok->setFocus();
    return true;
}

bool TFrmRetailInputBill::edt_ProdTiaoKeyPress(QKeyEvent *event)
{
    if (!isEnterKey(event))
        return false;
    BtnScanCodeClick();
    return true;
}

void TFrmRetailInputBill::selectFirst(QComboBox *list)
{
    // An empty list gets no selection, as -1, rather than an index past its end.
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
}

QString TFrmRetailInputBill::GetJiFen(const QString &price)
{
    return m_bills.pointsText(price);
}

QString TFrmRetailInputBill::barcodeTyped()
{
    const QString barcode = ui->edt_ProdTiao->text().trimmed();
    if (barcode.isEmpty()) {
        // The field is focused again so the operator can type the barcode straight away.
        m_ctx.messages.info(QStringLiteral("产品条码不能为空!"));
        ui->edt_ProdTiao->setFocus();
    }
    return barcode;
}

void TFrmRetailInputBill::BtnScanCodeClick()
{
    // A line needs a customer, so no product is looked up before one is set.
    if (!hasCustomer()) {
        m_ctx.messages.info(QStringLiteral("请先录入会员卡信息!"));
        return;
    }
    const QString barcode = barcodeTyped();
    if (barcode.isEmpty())
        return;
    std::optional<RetailArticle> article;
    // A refusal tied to a field focuses that field through backTo; false means no article was
    // found and the fields stay as they were.
    const bool found = guardedAt<LineField>(
            m_ctx.messages, [&] { article = m_bills.articleByBarcode(barcode); },
            [this](LineField field) { backTo(field); });
    if (!found)
        return;

    ui->edt_ProdName->setText(article->name);
    {
        // Blocked so resetting the discount does not recompute the discount price from the
        // previous product's price.
        const QSignalBlocker quiet(ui->cb_DisCount);
        ui->cb_DisCount->setCurrentIndex(0);
    }
    ui->edt_Price->setText(article->price.toGeneralText());
    // At discount "1" the discount price is the price, even when the price text
    // did not change.
    discountPriceFromPrice();
    // A missing name is shown empty: the line then gets no category or brand,
    // rather than the one of the product looked up before.
    if (article->categoryName) {
        ui->edt_SortName->setText(*article->categoryName);
    } else {
        m_ctx.messages.info(kNoCategory);
        ui->edt_SortName->clear();
    }
    if (article->brandName) {
        ui->edt_Brand->setText(*article->brandName);
    } else {
        m_ctx.messages.info(kNoCategory);
        ui->edt_Brand->clear();
    }
    // This runs after edt_DisCountPrice's own change handler, so the points left shown are those
    // of the full discount price text rather than its whole part.
    guarded(m_ctx.messages,
            [this] { ui->edt_JiFen->setText(GetJiFen(ui->edt_DisCountPrice->text())); });
    ui->edt_Memo->setText(article->memo);
    selectFirst(ui->cb_DaoGou);
    selectFirst(ui->cb_Store);
    ui->edt_Num->setText(QStringLiteral("1"));
    // Kept for btnJoinInClick; resetProductFields sets it back to 0.
    m_scannedBarcodeId = article->barcodeId;
}

void TFrmRetailInputBill::discountPriceFromPrice()
{
    const QString price = ui->edt_Price->text().trimmed();
    // An empty price yields no discount price; the previous one stays.
    if (price.isEmpty())
        return;
    guarded(m_ctx.messages, [&] {
        ui->edt_DisCountPrice->setText(
                salePriceOf(price, ui->cb_DisCount->currentText()).toGeneralText());
    });
}

void TFrmRetailInputBill::edt_PriceChange()
{
    discountPriceFromPrice();
}

void TFrmRetailInputBill::cb_DisCountChange()
{
    discountPriceFromPrice();
}

void TFrmRetailInputBill::edt_DisCountPriceChange()
{
    const QString text = ui->edt_DisCountPrice->text().trimmed();
    if (text.isEmpty())
        return;
    guarded(m_ctx.messages, [&] {
        // Only the whole part earns points: a discount price of 19.90 asks for the points of 19.
        const Money whole = Money::fromWhole(Money::parseOrRefuse(text).truncated());
        ui->edt_JiFen->setText(GetJiFen(whole.toGeneralText()));
    });
}

void TFrmRetailInputBill::btnJoinInClick()
{
    // Unlike scanning, this refuses without a message when no customer is set.
    if (!hasCustomer())
        return;
    const QString barcode = barcodeTyped();
    if (barcode.isEmpty())
        return;

    NewRetailLine line;
    // The line is stored under the number shown and the date it was made from, so it joins the
    // bill that ShowBill reloads below.
    line.billNo = ui->lbl_BillNo->text().trimmed();
    line.billDate = m_billDate;
    line.barcode = barcode;
    line.scannedBarcodeId = m_scannedBarcodeId;
    line.storeName = ui->cb_Store->currentText().trimmed();
    line.brandName = ui->edt_Brand->text().trimmed();
    line.categoryName = ui->edt_SortName->text().trimmed();
    line.assistantName = ui->cb_DaoGou->currentText().trimmed();
    line.adminId = m_ctx.login.adminId();
    line.productName = ui->edt_ProdName->text().trimmed();
    line.memo = ui->edt_Memo->text().trimmed();

    const bool added = guardedAt<LineField>(
            m_ctx.messages,
            [&] {
                line.quantity = RetailBills::quantityOf(ui->edt_Num->text());
                try {
                    // Only this parse is turned into a LineRefusal, so a bad discount price sends
                    // the focus back to the discount price field.
                    line.salePrice = Money::parseOrRefuse(ui->edt_DisCountPrice->text().trimmed());
                } catch (const MoneyError &error) {
                    throw LineRefusal(error.message(), LineField::SalePrice);
                }
                line.price = Money::parseOrRefuse(ui->edt_Price->text().trimmed());
                line.points = Money::parseOrRefuse(ui->edt_JiFen->text().trimmed());
                // Reached only when every field parsed; the line is stored before the list is
                // refreshed.
                m_bills.addLine(line);
            },
            [this](LineField field) { backTo(field); });
    if (!added)
        return;

    // The bill's lines are stored, so only the product fields go back to their starting values,
    // with the price as "0".
    resetProductFields(QStringLiteral("0"));
    ui->edt_ProdTiao->setFocus();
    guarded(m_ctx.messages, [this] { ShowBill(); });
}

void TFrmRetailInputBill::backTo(LineField field)
{
    // Any field other than quantity, sale price or memo sends the operator back to the barcode.
    QLineEdit *edit = field == LineField::Quantity ? ui->edt_Num
            : field == LineField::SalePrice        ? ui->edt_DisCountPrice
            : field == LineField::Memo             ? ui->edt_Memo
                                                   : ui->edt_ProdTiao;
    edit->selectAll();
    edit->setFocus();
}

void TFrmRetailInputBill::resetProductFields(const QString &priceText)
{
    // The three blockers last to the end of the function, so the resets below trigger no discount
    // price or points recalculation.
    const QSignalBlocker quietPrice(ui->edt_Price);
    const QSignalBlocker quietDiscount(ui->cb_DisCount);
    const QSignalBlocker quietDiscountPrice(ui->edt_DisCountPrice);
    for (QLineEdit *edit :
         { ui->edt_ProdTiao, ui->edt_SortName, ui->edt_Brand, ui->edt_ProdName, ui->edt_Memo })
        edit->clear();
    ui->edt_Price->setText(priceText);
    ui->cb_DisCount->setCurrentIndex(0);
    ui->edt_DisCountPrice->setText(QStringLiteral("0"));
    selectFirst(ui->cb_DaoGou);
    selectFirst(ui->cb_Store);
    ui->edt_JiFen->setText(QStringLiteral("0"));
    ui->edt_Num->setText(QStringLiteral("1"));
    // 0 marks that the fields no longer show a scanned article.
    m_scannedBarcodeId = 0;
}

void TFrmRetailInputBill::btnDeletItemClick()
{
    const int row = ui->DBGrid1->currentIndex().row();
    // With no lines or no current row there is nothing to delete.
    if (m_lines->rowCount() == 0 || row < 0)
        return;
    // Column 0 of the list holds the line's order id, which identifies the stored line together
    // with the bill number.
    const qint64 orderId = m_lines->value(row, 0).toLongLong();
    if (!guarded(m_ctx.messages,
                 [&] { m_bills.deleteLine(ui->lbl_BillNo->text().trimmed(), orderId); }))
        return;
    // The deletion already happened, so the reload runs even if its own step fails.
    guarded(m_ctx.messages, [this] { ShowBill(); });
}

RetailPaymentRequest TFrmRetailInputBill::paymentRequest() const
{
    RetailPaymentRequest request;
    request.billNo = ui->lbl_BillNo->text().trimmed();
    // A card bill without a found member is sent as a walk-in.
    request.memberBill = ui->RB_CardNo->isChecked() && m_member.has_value();
    if (request.memberBill) {
        request.memberId = m_member->id;
        request.storedValue = m_member->storedValue;
        request.cardShown = m_member->card;
    } else {
        request.cardShown = ui->lbl_RetailNo->text().trimmed();
        // A walk-in's member id comes from the retail number drawn for it.
        request.memberId = m_bills.walkInMemberId(request.cardShown);
    }
    request.storeId =
            ui->cb_Store->currentIndex() >= 0 ? ui->cb_Store->currentData().toLongLong() : 0;
    // The totals of the stored lines last loaded by ShowBill, not the label text.
    request.amountDue = m_totals.amount;
    request.pieces = m_totals.pieces;
    return request;
}

void TFrmRetailInputBill::btnPayMoneyClick()
{
    // In card mode the stored-value label is filled only once a member was found, so this requires
    // a member.
    if (ui->RB_CardNo->isChecked() && ui->lbl_ChuZhiJinE->text().isEmpty())
        return;
    if (ui->RB_ClientRetail->isChecked() && ui->lbl_RetailNo->text().trimmed().isEmpty())
        return;
    if (ui->lbl_TotalPrice->text().isEmpty() || !m_payment)
        return;
    RetailPaymentRequest request;
    if (!guarded(m_ctx.messages, [&] { request = paymentRequest(); }))
        return;
    m_payment->setRequest(request);
    // Modal: billPosted and nextCustomer reach startNextBill or ClearBill before exec returns.
    m_payment->exec();
}

void TFrmRetailInputBill::startNextBill()
{
    // The paid bill's number is never offered again, even when no new one can
    // be had: without a number no line can be added.
    ui->lbl_BillNo->clear();
    guarded(m_ctx.messages, [this] { NewBillNo(); });
    // Runs after NewBillNo, which has already reloaded the list and totals for the new number.
    ClearStatus();
}

void TFrmRetailInputBill::ClearStatus()
{
    // Unlike ClearBill this keeps the card text, the customer mode, the retail number and the
    // list.
    emptyMemberLabels();
    resetProductFields(QStringLiteral("0.00"));
    ui->lbl_TotalPrice->setText(QStringLiteral("0.00"));
    ui->lbl_TotalNum->setText(QStringLiteral("0"));
}

void TFrmRetailInputBill::ClearBill()
{
    emptyMemberLabels();
    ui->edt_CardNo->clear();
    resetProductFields(QStringLiteral("0"));
    ui->lbl_TotalPrice->setText(QStringLiteral("0"));
    ui->lbl_TotalNum->setText(QStringLiteral("0"));
    // Zeroed so a payment opened before the next ShowBill cannot carry the old amount.
    m_totals = {};
    ui->lbl_RetailNo->clear();
    guarded(m_ctx.messages, [this] {
        ShowEmptyList();
        SetListColumns();
    });
    // Switching back from walk-in mode runs RB_CardNoClick through toggled; in card mode nothing
    // more happens.
    ui->RB_CardNo->setChecked(true);
    ui->edt_CardNo->setFocus();
}

void TFrmRetailInputBill::btnQueryClick()
{
    // Set to "1" here; FormShow and FormClose set it back to "0".
    ui->lbl_QueryFlag->setText(QStringLiteral("1"));
    if (!m_productSearch)
        return;
    // The chosen code goes through the same scan path as a typed barcode, including the customer
    // check.
    m_productSearch([this](const QString &code) {
        ui->edt_ProdTiao->setText(code);
        BtnScanCodeClick();
    });
}

} // namespace vxr
