/*
 * Ties a consumption window's member block, order grid, totals labels and store list to one member
 * and that member's open order. loadMember fills the fifteen labels from a CardEntry lookup and
 * records the member's ID, card and stored value. showOrder then lists the grid again through
 * OrderBook and caches the totals it shows. The first member label doubles as the loaded flag and
 * the grid's first column as the OrderID. paymentRequest reads the grid and the cached totals, so
 * it reflects the order as last listed.
 */
#include "ConsumptionPanel.h"

#include "data/AppContext.h"
#include "data/InputChecks.h"
#include "data/Messages.h"
#include "data/Texts.h"
#include "till/PaymentAmounts.h"
#include "widgets/CardEntry.h"
#include "widgets/HandlerGuard.h"
#include "widgets/RequiredControl.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QWidget>

namespace vxr {

namespace {

// The member block, in the order the fields are filled.
const char *const kMemberLabels[] = { "Label16", "Label17", "Label18", "Label19", "Label20",
                                      "Label21", "Label22", "Label23", "Label24", "Label25",
                                      "Label26", "Label27", "Label28", "Label29", "Label45" };

// Widths of the grid's first twelve columns, in kLineQuery's column order.
const int kColumnWidths[] = { 60, 80, 200, 60, 60, 60, 60, 60, 60, 90, 50, 75 };

} // namespace

ConsumptionPanel::ConsumptionPanel(QWidget &window, AppContext &ctx)
    : m_ctx(ctx),
      m_orders(ctx.db),
      m_lines(new OrderLinesModel(&window)),
      m_cardEdit(requiredControl<QLineEdit>(window, "UserCard")),
      m_captionLikeColor(requiredControl<QLabel>(window, "Label10")),
      m_captionYaowei(requiredControl<QLabel>(window, "Label11")),
      m_captionSize(requiredControl<QLabel>(window, "Label12")),
      m_grid(requiredControl<QTableView>(window, "DBGrid2")),
      m_moneyAll(requiredControl<QLabel>(window, "LabelMoneyAll")),
      m_pointsAll(requiredControl<QLabel>(window, "JifenAll")),
      m_store(requiredControl<QComboBox>(window, "ComboBox4"))
{
    // kMemberLabels has fifteen names, matching the array, and loadMember fills the labels in this
    // same order.
    for (size_t i = 0; i < m_memberLabels.size(); ++i)
        m_memberLabels[i] = requiredControl<QLabel>(window, kMemberLabels[i]);
    // The model is parented to the window, which owns it; the panel keeps only the pointer.
    m_grid->setModel(m_lines);
}

void ConsumptionPanel::setMemberCaptions()
{
    m_captionLikeColor->setText(texts::LikeColorCaption + QStringLiteral("："));
    m_captionYaowei->setText(texts::YaoweiCaption + QStringLiteral("："));
    m_captionSize->setText(texts::SizeCaption + QStringLiteral("："));
}

bool ConsumptionPanel::memberLoaded() const
{
    // Label16 receives member.card, so empty text means no member is shown.
    return !m_memberLabels[0]->text().isEmpty();
}

QString ConsumptionPanel::cardShown() const
{
    return m_memberLabels[0]->text();
}

bool ConsumptionPanel::loadMember()
{
    CardEntry cards(*m_cardEdit, m_ctx.db, m_ctx.messages,
                    { texts::CardEmpty, texts::MemberNotFound, true, true });
    if (cards.lookUp() != CardEntry::Outcome::Found)
        return false;
    const MemberCard &member = cards.member();
    // The edit is emptied only once a member has been found.
    m_cardEdit->clear();
    // A member found by the mobile number is loaded as if the card had been typed.
    m_enteredCard = member.card;
    const QString fields[] = {
        member.card,   member.name,     member.sex,    member.birthday,  member.storedValueText,
        member.points, member.moneyAll, member.work,   member.likeColor, member.yaowei,
        member.size,   member.tel,      member.mobile, member.address,   member.other
    };
    // fields lines up with the labels one to one, from card into Label16 to other into Label45.
    for (size_t i = 0; i < m_memberLabels.size(); ++i)
        m_memberLabels[i]->setText(fields[i]);
    m_memberId = member.id;
    m_storedValue = member.storedValue;
    // m_memberId is set before refreshOrder because refreshOrder lists by it.
    refreshOrder();
    return true;
}

void ConsumptionPanel::clearMemberBlock()
{
    for (QLabel *label : m_memberLabels)
        label->clear();
}

void ConsumptionPanel::forgetMember()
{
    m_memberId = 0;
    m_enteredCard.clear();
    // Only the remembered data is cleared; the labels keep their text until clearMemberBlock, and
    // memberLoaded still answers from them.
    m_storedValue = Money();
}

void ConsumptionPanel::showOrder(qint64 memberId)
{
    // Member 0 holds the retail till's lines and lines without a member: they
    // are nobody's open order here.
    const qint64 listed = memberId > 0 ? memberId : -1;
    m_orders.showLines(*m_lines, listed);
    // Checking both bounds stops a model with fewer columns than widths from being reached past
    // its end.
    for (int c = 0; c < int(std::size(kColumnWidths)) && c < m_lines->columnCount(); ++c)
        m_grid->setColumnWidth(c, kColumnWidths[c]);
    // The totals come from a second query on the same member, so the labels and paymentRequest use
    // the stored sums rather than the grid's cells.
    m_totals = m_orders.totals(listed);
    m_moneyAll->setText(m_totals.amount.toFixed2());
    m_pointsAll->setText(m_totals.points.toFixed2());
    const int rows = m_lines->rowCount();
    // Making the newest line current gives deleteCurrentLine a target by default; an empty grid
    // leaves no current index.
    if (rows > 0)
        m_grid->setCurrentIndex(m_lines->index(rows - 1, 0));
}

bool ConsumptionPanel::orderListed() const
{
    return m_lines->rowCount() > 0;
}

qint64 ConsumptionPanel::currentOrderId() const
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return 0;
    // The cell text is trimmed and converted; text that is not a number gives 0, which
    // deleteCurrentLine treats as nothing to delete.
    return m_lines->index(current.row(), 0).data().toString().trimmed().toLongLong();
}

void ConsumptionPanel::deleteCurrentLine()
{
    const qint64 orderId = currentOrderId();
    if (orderId == 0)
        return;
    m_orders.deleteLine(orderId);
    refreshOrder();
}

void ConsumptionPanel::deleteMemberOrder()
{
    m_orders.deleteMemberLines(m_memberId);
    refreshOrder();
}

PaymentRequest ConsumptionPanel::paymentRequest() const
{
    PaymentRequest request;
    request.memberId = m_memberId;
    // The store ID was stored as item data with each store name; no selection sends 0.
    request.storeId = m_store->currentIndex() >= 0 ? m_store->currentData().toLongLong() : 0;
    request.enteredCard = m_enteredCard;
    // The listed OrderIDs travel with the request so posting can compare them with the stored
    // lines.
    for (int row = 0; row < m_lines->rowCount(); ++row)
        request.orderIds << m_lines->index(row, 0).data().toLongLong();
    // What is due is the total of the lines listed, as shown.
    request.amountDue = PaymentAmounts::asShown(m_totals.amount);
    // The points are taken in the shown form as well, from the same cached totals.
    request.points = PaymentAmounts::asShown(m_totals.points);
    // This is the stored value read when the member was loaded; posting compares the card amount
    // with the value it reads under its lock.
    request.storedValue = m_storedValue;
    return request;
}

} // namespace vxr
