/*
 * Runs the item entry of the scanning and manual consumption windows. It finds the controls by
 * name, keeps a ConsumptionPanel for the member and open order, and wires the price, discount and
 * sale price edits so each change recomputes the next value. The policy chooses the brand and
 * category controls, whether Enter adds an item and whether the till's own store is required. The
 * skin, when given, is told of each new item. FormOnShow resets the window and fills the lists.
 * Database and check failures are shown as messages through guarded, and a refused line moves the
 * focus to its field.
 */
#include "ItemEntryBehaviour.h"

#include "TPayType_Frm.h"
#include "data/AppContext.h"
#include "data/InputChecks.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/ShopLists.h"
#include "data/ShopSettings.h"
#include "sales/SalePosting.h"
#include "widgets/DecimalKeyFilter.h"
#include "widgets/DialogKeys.h"
#include "widgets/FieldFocus.h"
#include "widgets/FocusEvents.h"
#include "widgets/HandlerGuard.h"
#include "widgets/RequiredControl.h"
#include "widgets/WindowFrames.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vxr {

namespace {

const QString kNoStore = QStringLiteral("数据库中没有找到本店的资料，请与管理员联系。");

// An administrator is the one to be contacted: told where the store is added.
QString noStoreMessage(const LoginContext &login)
{
    // A non-administrator gets the bare message; an administrator also gets a line naming where
    // the store is added.
    if (!login.isAdministrator())
        return kNoStore;
    return kNoStore + QStringLiteral("\n管理员可以在 设置 → 店名管理 中添加本店。");
}

} // namespace

ItemEntryBehaviour::ItemEntryBehaviour(QDialog &window, AppContext &ctx, ItemEntryPolicy policy,
                                       ItemEntrySkin *skin, ItemEntryButtons buttons)
    : QObject(&window),
      m_window(window),
      m_ctx(ctx),
      m_policy(policy),
      m_skin(skin),
      m_buttons(buttons),
      m_panel(std::make_unique<ConsumptionPanel>(window, ctx)),
      m_card(requiredControl<QLineEdit>(window, "UserCard")),
      m_assistant(requiredControl<QComboBox>(window, "ComboBox3")),
      m_store(requiredControl<QComboBox>(window, "ComboBox4")),
      m_discount(requiredControl<QComboBox>(window, "ComboBox5")),
      m_name(requiredControl<QLineEdit>(window, "EditProName")),
      m_price(requiredControl<QLineEdit>(window, "EditProPrice")),
      m_salePrice(requiredControl<QLineEdit>(window, "EditProSalePrice")),
      m_points(requiredControl<QLineEdit>(window, "EditProJIfen")),
      m_quantity(requiredControl<QLineEdit>(window, "EditProShuliang")),
      m_memo(requiredControl<QLineEdit>(window, "EditOrderOther")),
      m_received(requiredControl<QLineEdit>(window, "EditMoneyNum")),
      m_moneyAll(requiredControl<QLabel>(window, "LabelMoneyAll")),
      m_change(requiredControl<QLabel>(window, "LabelChange")),
      m_pointsAll(requiredControl<QLabel>(window, "JifenAll"))
{
    fixWindowSize(&window, QSize(992, 646));
    // Esc would close the window and so give up the member's open order unasked.
    applyKeyboardRules(&window, false);
    // The list price edit takes money keys, with messages going through the context.
    DecimalKeyFilter::attachMoney(m_price, m_ctx.messages);
    if (m_policy.brandSource == BrandSource::Scanned) {
        // Only the scanning window has the code edit and the read-only category and brand edits,
        // so m_code is set only in this branch.
        m_code = requiredControl<QLineEdit>(window, "Edit1");
        m_categoryShown = requiredControl<QLineEdit>(window, "Edit2");
        m_brandShown = requiredControl<QLineEdit>(window, "edtMark");
        // The product fields are read-only; keys typed there still pass the decimal filter.
        DecimalKeyFilter::attach(m_categoryShown, m_price);
        DecimalKeyFilter::attach(m_brandShown, m_price);
        // A new category or brand from a scan recomputes the sale price, just as a price change
        // does.
        connect(m_categoryShown, &QLineEdit::textChanged, this,
                &ItemEntryBehaviour::EditProPriceChange);
        connect(m_brandShown, &QLineEdit::textChanged, this,
                &ItemEntryBehaviour::EditProPriceChange);
    } else {
        // The manual window picks brand and category from combo boxes that fillLists fills.
        m_brandList = requiredControl<QComboBox>(window, "ComboBox1");
        m_categoryList = requiredControl<QComboBox>(window, "ComboBox2");
    }
    // The focus rests on the pay button after each item; what is typed next
    // starts the next item (a scanned code, a typed name), so its Enter looks
    // the code up or adds the item rather than paying.
    typingStartsOverIn(m_buttons.pay, m_code ? m_code : m_name);

    // Focus changes on these two edits decide which button is the default.
    m_card->installEventFilter(this);
    m_name->installEventFilter(this);
    connect(m_price, &QLineEdit::textChanged, this, &ItemEntryBehaviour::EditProPriceChange);
    // A discount change recomputes the sale price from the current list price.
    connect(m_discount, &QComboBox::currentIndexChanged, this,
            &ItemEntryBehaviour::EditProPriceChange);
    // The sale price, typed or set by EditProPriceChange, in turn recomputes the points, so one
    // price edit updates both fields.
    connect(m_salePrice, &QLineEdit::textChanged, this, &ItemEntryBehaviour::ProSalePriceOnChange);
}

ItemEntryBehaviour::~ItemEntryBehaviour() = default;

bool ItemEntryBehaviour::eventFilter(QObject *watched, QEvent *event)
{
    // Entering runs for every reason (the window's first activation included);
    // leaving only when the operator moves on, not when a message box comes up.
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_card)
            UserCardOnEnter();
        else if (watched == m_name)
            ProNameOnEnter();
    } else if (event->type() == QEvent::FocusOut && operatorMovedFocus(event)) {
        if (watched == m_card)
            UserCardOnExit();
    }
    // Returns false so the edits still receive their focus events.
    return false;
}

QWidget *ItemEntryBehaviour::widgetOf(LineField field) const
{
    const bool scanned = m_policy.brandSource == BrandSource::Scanned;
    switch (field) {
    case LineField::MemberCard:
        return m_card;
    case LineField::Brand:
        // A scanned product without a brand: scan again.
        return scanned ? static_cast<QWidget *>(m_code) : m_brandList;
    case LineField::Category:
        return scanned ? static_cast<QWidget *>(m_categoryShown) : m_categoryList;
    case LineField::Assistant:
        return m_assistant;
    case LineField::Store:
        return m_store;
    case LineField::ProductName:
        return m_name;
    case LineField::ListPrice:
        return m_price;
    case LineField::SalePrice:
        return m_salePrice;
    case LineField::Points:
        return m_points;
    case LineField::Quantity:
        return m_quantity;
    // Barcode and Memo have no control here; the null result leaves the focus where it is.
    case LineField::Barcode:
    case LineField::Memo:
        break;
    }
    return nullptr;
}

QString ItemEntryBehaviour::brand() const
{
    // The scanning window has m_brandShown set and reads the edit; the manual window reads the
    // combo box.
    return m_brandShown ? m_brandShown->text() : m_brandList->currentText();
}

QString ItemEntryBehaviour::category() const
{
    return m_categoryShown ? m_categoryShown->text() : m_categoryList->currentText();
}

void ItemEntryBehaviour::fillLists()
{
    const ShopLists lists(m_ctx.db);
    if (m_policy.brandSource == BrandSource::Chosen) {
        const std::pair<QComboBox *, QStringList> named[] = {
            { m_brandList, lists.brands() },
            { m_categoryList, lists.categories() },
        };
        for (const auto &[combo, names] : named) {
            combo->clear();
            combo->addItems(names);
            // An empty list leaves no selection, so currentText is empty and checkItem refuses the
            // missing brand or category.
            combo->setCurrentIndex(names.isEmpty() ? -1 : 0);
        }
    }
    m_assistant->clear();
    m_assistant->addItems(lists.assistants());
    m_assistant->setCurrentIndex(m_assistant->count() > 0 ? 0 : -1);

    const QList<StoreChoice> stores =
            m_policy.tillsOwnStore ? lists.stores(m_ctx.login.MyDianMianID) : lists.stores();
    if (m_policy.tillsOwnStore && stores.isEmpty())
        m_ctx.messages.info(noStoreMessage(m_ctx.login));
    m_store->clear();
    for (const StoreChoice &s : stores)
        m_store->addItem(s.name, s.id);
    m_store->setCurrentIndex(stores.isEmpty() ? -1 : 0);

    const DiscountChoices discounts = lists.discounts();
    // Blocking the discount box's signals stops the refill from recomputing a sale price from a
    // half-filled list.
    const QSignalBlocker quiet(m_discount);
    m_discount->clear();
    m_discount->addItems(discounts.values);
    m_discount->setCurrentIndex(discounts.defaultIndex);
    m_defaultDiscount = discounts.defaultIndex;
}

void ItemEntryBehaviour::resetTotals()
{
    m_moneyAll->setText(QStringLiteral("0"));
    m_received->clear();
    m_change->setText(QStringLiteral("0"));
    m_pointsAll->setText(QStringLiteral("0"));
}

void ItemEntryBehaviour::FormOnShow()
{
    m_card->setFocus();
    m_card->clear();
    m_panel->forgetMember();
    m_panel->clearMemberBlock();
    resetTotals();
    m_quantity->setText(QStringLiteral("1"));
    if (m_skin)
        m_skin->newItem();
    m_panel->setMemberCaptions();

    // Points and sale price are editable only when the matching setting is exactly 1.
    m_points->setReadOnly(m_ctx.settings.JifenModiYesOrNo != 1);
    m_salePrice->setReadOnly(m_ctx.settings.JinEModiYesOrNo != 1);

    // Both reads share one guard, so a failure shows one message, and fillLists is skipped if
    // showOrder throws.
    guarded(m_ctx.messages, [this] {
        m_panel->showOrder(0);
        fillLists();
    });
}

void ItemEntryBehaviour::UserCardOnEnter()
{
    // addItem stops being the default before loadMember becomes it, so only one default remains
    // and Enter in the card edit loads the member.
    m_buttons.addItem->setDefault(false);
    m_buttons.loadMember->setDefault(true);
}

void ItemEntryBehaviour::UserCardOnExit()
{
    awayFromCard();
}

void ItemEntryBehaviour::ProNameOnEnter()
{
    awayFromCard();
}

void ItemEntryBehaviour::awayFromCard()
{
    m_buttons.loadMember->setDefault(false);
    // When enterAddsItem is off, neither button is the default after the focus leaves the card.
    if (m_policy.enterAddsItem)
        m_buttons.addItem->setDefault(true);
}

bool ItemEntryBehaviour::loadMember()
{
    bool noStore = false;
    bool loaded = false;
    guarded(m_ctx.messages, [&] {
        // The store is checked before the card lookup, so a till with no store never loads a
        // member.
        noStore = m_policy.tillsOwnStore
                && ShopLists(m_ctx.db).stores(m_ctx.login.MyDianMianID).isEmpty();
        if (!noStore)
            loaded = m_panel->loadMember();
    });
    if (noStore) {
        m_ctx.messages.info(noStoreMessage(m_ctx.login));
        // The message is shown outside the guard and then the window closes; false tells the
        // caller that no member was loaded.
        m_window.close();
        return false;
    }
    // A found member whose card label is blank still counts as not loaded.
    return loaded && !m_panel->cardShown().trimmed().isEmpty();
}

bool ItemEntryBehaviour::EditProPriceChange()
{
    const QString price = m_price->text().trimmed();
    // An empty price leaves the sale price as it is and reports success.
    if (price.isEmpty())
        return true;
    return guarded(m_ctx.messages, [&] {
        // salePriceOf works from the price and the discount text. On failure the message is shown,
        // the sale price is left unchanged and false is returned.
        m_salePrice->setText(salePriceOf(price, m_discount->currentText()).toGeneralText());
    });
}

void ItemEntryBehaviour::ProSalePriceOnChange()
{
    const QString salePrice = m_salePrice->text().trimmed();
    if (salePrice.isEmpty())
        return;
    // A sale price that is not a number is reported and focused, and the points keep their
    // previous text.
    if (!isNumericText(salePrice)) {
        m_ctx.messages.info(QStringLiteral("打折价只能为数字!"));
        m_salePrice->setFocus();
        return;
    }
    // Points typed by hand give way to the new sale price.
    guarded(m_ctx.messages,
            [&] { m_points->setText(pointsTextOf(salePrice, m_ctx.settings.JifenSeting)); });
}

bool ItemEntryBehaviour::addItem()
{
    ItemEntry entry;
    entry.memberCard = m_panel->cardShown();
    entry.brand = brand();
    entry.category = category();
    entry.assistant = m_assistant->currentText();
    entry.store = m_store->currentText();
    entry.productName = m_name->text();
    entry.listPrice = m_price->text();
    entry.salePrice = m_salePrice->text();
    entry.points = m_points->text();
    entry.quantity = m_quantity->text();
    entry.memo = m_memo->text();

    // guardedAt runs the check and the write; on a LineRefusal it passes the field to the second
    // lambda, which focuses that field's control.
    const bool added = guardedAt<LineField>(
            m_ctx.messages,
            [&] {
                NewOrderLine line = checkItem(entry, m_policy.brandSource, m_ctx.login.adminId());
                // The member is the one whose card was entered.
                line.memberCard = m_panel->enteredCard();
                m_panel->orders().addLine(line);
                m_panel->refreshOrder();
            },
            [this](LineField field) {
                if (QWidget *widget = widgetOf(field))
                    widget->setFocus();
            });
    // On refusal every entered field stays as typed, ready for correction.
    if (!added)
        return false;

    // Only the item's own fields are cleared and the quantity goes back to 1; brand, category,
    // assistant, store and discount carry over to the next item.
    for (QLineEdit *e : { m_name, m_price, m_salePrice, m_points, m_memo })
        e->clear();
    m_quantity->setText(QStringLiteral("1"));
    if (m_skin)
        m_skin->newItem();
    return true;
}

void ItemEntryBehaviour::deleteLine()
{
    guarded(m_ctx.messages, [this] { m_panel->deleteCurrentLine(); });
}

bool ItemEntryBehaviour::giveUp()
{
    if (!m_panel->memberLoaded())
        return false;
    // If the delete fails, the member and the block stay shown and false is returned.
    if (!guarded(m_ctx.messages, [this] { m_panel->deleteMemberOrder(); }))
        return false;
    m_panel->forgetMember();
    m_card->clear();
    m_panel->clearMemberBlock();
    resetTotals();
    return true;
}

ItemEntryBehaviour::Payment ItemEntryBehaviour::pay()
{
    // Without a loaded member or a payment dialog, nothing opens.
    if (!m_panel->memberLoaded() || !m_payment)
        return Payment::NotOpened;
    if (!m_panel->orderListed()) {
        m_ctx.messages.info(SalePosting::emptyOrderMessage());
        return Payment::EmptyOrder;
    }
    // The request reflects the grid and totals as last listed, which posting compares with the
    // stored lines.
    m_payment->setRequest(m_panel->paymentRequest());
    if (m_payment->exec() == QDialog::Accepted)
        m_card->setFocus();
    // The window is cleared whether or not the dialog was accepted.
    ClearAfterPayment();
    return Payment::Closed;
}

void ItemEntryBehaviour::ClearAfterPayment()
{
    m_card->clear();
    m_panel->clearMemberBlock();
    for (QLineEdit *e : { m_name, m_price, m_memo })
        e->clear();
    if (m_skin)
        m_skin->newItem();
    m_moneyAll->setText(QStringLiteral("0"));
    // Listing -1 shows no lines, which empties the grid after payment.
    guarded(m_ctx.messages, [this] { m_panel->showOrder(-1); });
}

void ItemEntryBehaviour::SaleFormOnClose()
{
    resetTotals();
    for (QLineEdit *e : { m_name, m_price, m_salePrice, m_points, m_quantity, m_memo })
        e->clear();
    // Closing with a member loaded deletes that member's unpaid open order.
    if (!m_panel->memberLoaded())
        return;
    guarded(m_ctx.messages, [this] { m_panel->deleteMemberOrder(); });
}

} // namespace vxr
