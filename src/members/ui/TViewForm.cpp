/*
 * Looks up members and shows what belongs to them in four grids, each backed by its own paged
 * query model that the register refills. A search by card or by name fills the detail labels, the
 * list of members found, the member's sales and ledger, and the lines of the sale whose number
 * showSales returns. Clicking a member or a sale in a grid reloads the grids that depend on it.
 * m_shownMember records whose sales and ledger are on screen, so after a return the labels,
 * ledger, member list and sales reload for that member. Event filters tie focus in each search
 * edit to its default button and turn mouse releases on the grids into row clicks.
 */
#include "TViewForm.h"

#include "data/AppContext.h"
#include "data/InputChecks.h"
#include "data/Members.h"
#include "data/Messages.h"
#include "data/PagedQueryModel.h"
#include "data/Texts.h"
#include "ui_TViewForm.h"
#include "widgets/CardEntry.h"
#include "widgets/DialogKeys.h"
#include "widgets/HandlerGuard.h"
#include "widgets/MemoLimit.h"
#include "widgets/WindowFrames.h"

#include <QShowEvent>

namespace vxr {

namespace {

void setWidths(QTableView *grid, std::initializer_list<int> widths)
{
    // Widths go by position from column 0; any column past the list keeps its own width.
    int column = 0;
    for (int width : widths)
        grid->setColumnWidth(column++, width);
}

// A grid just loaded starts on its first row, so what acts on the current row
// (the lines, 退货, 重印小票) acts on the row listed first without a click.
void firstRowCurrent(QTableView *grid)
{
    // An empty grid gets no current row from here.
    if (grid->model()->rowCount() > 0)
        grid->setCurrentIndex(grid->model()->index(0, 0));
}

} // namespace

TViewForm::TViewForm(AppContext &ctx, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TViewForm>()),
      m_ctx(ctx),
      m_register(ctx.db),
      m_members(new PagedQueryModel(this)),
      m_sales(new PagedQueryModel(this)),
      m_lines(new PagedQueryModel(this)),
      m_ledger(new PagedQueryModel(this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TViewForm"));
    fixWindowSize(this, QSize(1000, 720));
    // Only searches are typed here, and they stay: Esc closes.
    applyKeyboardRules(this, true);
    ui->DBGrid3->setModel(m_members);
    ui->DBGrid1->setModel(m_sales);
    ui->DBGrid2->setModel(m_lines);
    ui->DBGrid4->setModel(m_ledger);

    // The edits are watched for focus and the grid viewports for mouse releases, and eventFilter
    // handles both.
    ui->Edit1->installEventFilter(this);
    ui->Edit2->installEventFilter(this);
    ui->DBGrid1->viewport()->installEventFilter(this);
    ui->DBGrid3->viewport()->installEventFilter(this);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &TViewForm::BitBtn3Click);
    connect(ui->BitBtn4, &QPushButton::clicked, this, &TViewForm::BitBtn4Click);
    connect(ui->BtnReturn, &QPushButton::clicked, this, &TViewForm::BtnReturnClick);
    connect(ui->BtnReprint, &QPushButton::clicked, this, &TViewForm::BtnReprintClick);
    // The two sale buttons start hidden and appear only once a handler is set.
    ui->BtnReturn->hide();
    ui->BtnReprint->hide();
}

TViewForm::~TViewForm() = default;

void TViewForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        ViewFormOnShow();
}

bool TViewForm::eventFilter(QObject *watched, QEvent *event)
{
    // Focus decides which search button is the default, so Enter in the card edit runs the card
    // search and Enter in the name edit runs the name search.
    if (event->type() == QEvent::FocusIn) {
        if (watched == ui->Edit1)
            Edit1OnEnter();
        else if (watched == ui->Edit2)
            Edit2OnEnter();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // A click anywhere in a grid, an empty one included, acts on its current row.
        if (watched == ui->DBGrid1->viewport())
            DBGrid1OnCellClick();
        else if (watched == ui->DBGrid3->viewport())
            DBGrid3OnCellClick();
    }
    // The base filter's result is returned, so the watched widgets still receive every event.
    return QDialog::eventFilter(watched, event);
}

void TViewForm::ViewFormOnShow()
{
    // Labels are cleared outside guarded, so they are empty even if the loads below fail.
    ClearQueryLabels();
    guarded(m_ctx.messages, [this] {
        // Member 0 and sale 0 reload the sales, ledger, lines and member list and set
        // m_shownMember to 0, so 退货 reloads nothing until a member is shown.
        ShowMemberSales(0);
        ShowSaleLines(0);
        ShowMemberList(By::Id, 0);
    });
    ui->Label8->setText(texts::LikeColorCaption + QStringLiteral("："));
    ui->Label28->setText(texts::SizeCaption + QStringLiteral("："));
    ui->Label14->setText(texts::YaoweiCaption + QStringLiteral("："));
}

void TViewForm::Edit1OnEnter()
{
    ui->BitBtn4->setDefault(false);
    ui->BitBtn3->setDefault(true);
}

void TViewForm::Edit2OnEnter()
{
    ui->BitBtn3->setDefault(false);
    ui->BitBtn4->setDefault(true);
}

void TViewForm::ClearQueryLabels()
{
    for (QLabel *label :
         { ui->LUserCard, ui->LUserName, ui->LUserSex, ui->LUserBrithday, ui->LUserNum,
           ui->LUserMoneyAll, ui->LUserWork, ui->LUserWenhua, ui->LUserSize, ui->LUserLikeColor,
           ui->LUserYaowei, ui->LUserInputDate, ui->LUserTel, ui->LUserMobi, ui->LUserAddress })
        label->clear();
    setMemoText(ui->LUserOther, QString());
}

void TViewForm::showLabels(const MemberCard &m)
{
    ui->LUserCard->setText(m.card);
    ui->LUserName->setText(m.name);
    ui->LUserSex->setText(m.sex);
    ui->LUserBrithday->setText(m.birthday);
    ui->LUserNum->setText(m.points);
    ui->LUserMoneyAll->setText(m.moneyAll);
    // The label beside "储值金额：" is named for the occupation but shows the stored value.
    ui->LUserWork->setText(m.storedValueText);
    ui->LUserWenhua->setText(m.wenhua);
    ui->LUserSize->setText(m.size);
    ui->LUserLikeColor->setText(m.likeColor);
    ui->LUserYaowei->setText(m.yaowei);
    ui->LUserInputDate->setText(m.inputDate);
    ui->LUserTel->setText(m.tel);
    ui->LUserMobi->setText(m.mobile);
    ui->LUserAddress->setText(m.address);
    setMemoText(ui->LUserOther, m.other);
}

qint64 TViewForm::ShowMember(By by, const QVariant &value)
{
    const Members members(m_ctx.db);
    std::optional<MemberCard> member;
    switch (by) {
    case By::Name:
        member = members.newestNamed(value.toString());
        break;
    case By::Id:
        member = members.byId(value.toLongLong());
        break;
    }
    // The labels change only when a member is found, so a failed name search keeps the member
    // shown before.
    if (!member)
        return 0;
    showLabels(*member);
    return member->id;
}

void TViewForm::ShowMemberList(By by, const QVariant &value)
{
    if (by == By::Name)
        m_register.showMembersNamed(*m_members, value.toString());
    else
        m_register.showMemberById(*m_members, value.toLongLong());
    setWidths(ui->DBGrid3, { 50, 100, 50, 30 });
    firstRowCurrent(ui->DBGrid3);
}

qint64 TViewForm::ShowMemberSales(qint64 memberId)
{
    // The value showSales returns goes back to the caller, which uses it as the sale whose lines
    // to show.
    const qint64 newest = m_register.showSales(*m_sales, memberId);
    setWidths(ui->DBGrid1, { 70, 60, 60, 70, 120, 70, 70, 100 });
    firstRowCurrent(ui->DBGrid1);
    // The ledger beside the sales always belongs to the same member.
    ShowMemberLedger(memberId);
    return newest;
}

void TViewForm::ShowMemberLedger(qint64 memberId)
{
    // Set here, so every path that shows sales also records whose ledger is on screen.
    m_shownMember = memberId;
    m_register.showLedger(*m_ledger, memberId);
    setWidths(ui->DBGrid4, { 50, 120, 40, 60, 70, 60, 70, 60, 60, 120 });
}

void TViewForm::ShowSaleLines(qint64 saleId)
{
    m_register.showSaleLines(*m_lines, saleId);
    setWidths(ui->DBGrid2, { 70, 70, 150, 60, 60, 50, 50, 60, 60, 60, 60, 60, 100 });
    firstRowCurrent(ui->DBGrid2);
}

void TViewForm::BitBtn3Click()
{
    // CardEntry reads the card number from Edit1 and is given the messages for an empty card and
    // for an unknown one.
    CardEntry cards(*ui->Edit1, m_ctx.db, m_ctx.messages,
                    { QStringLiteral("请输入卡号！"), QStringLiteral("没有查到此卡号！") });
    guarded(m_ctx.messages, [&] {
        // Any outcome but Found ends the search with the labels and grids unchanged.
        if (cards.lookUp() != CardEntry::Outcome::Found)
            return;
        showLabels(cards.member());
        const qint64 id = cards.member().id;
        // Both search edits are emptied only after a hit, so after a miss the typed text stays to
        // be corrected.
        ui->Edit1->clear();
        ui->Edit2->clear();
        // The list of members found holds only this member, looked up by its number.
        ShowMemberList(By::Id, id);
        ShowSaleLines(ShowMemberSales(id));
    });
}

void TViewForm::BitBtn4Click()
{
    // The name is cleaned with cleanTyped before the empty check, so text that cleans to nothing
    // asks for a name.
    const QString name = cleanTyped(ui->Edit2->text());
    if (name.isEmpty()) {
        m_ctx.messages.info(QStringLiteral("请输入用户姓名！"));
        ui->Edit2->setFocus();
        return;
    }
    guarded(m_ctx.messages, [&] {
        const qint64 id = ShowMember(By::Name, name);
        if (id == 0) {
            m_ctx.messages.info(QStringLiteral("没有查到此用户！"));
            // After a miss, focus moves to the card edit, which also makes the card search the
            // default button.
            ui->Edit1->setFocus();
            return;
        }
        ui->Edit1->clear();
        ui->Edit2->clear();
        // The labels show the newest matching member, while the list shows every member the name
        // search finds.
        ShowMemberList(By::Name, name);
        ShowSaleLines(ShowMemberSales(id));
    });
}

qint64 TViewForm::currentNumber(const PagedQueryModel &model, const QModelIndex &current)
{
    if (!current.isValid())
        return 0;
    // Column 0 holds the row's number; an invalid index means the grid has no current row and
    // gives 0.
    return model.value(current.row(), 0).toLongLong();
}

void TViewForm::DBGrid3OnCellClick()
{
    // Read before guarded, from the row the click has just made current. On an empty list the id
    // is 0, the labels stay as they were and the grids load for member 0.
    const qint64 id = currentNumber(*m_members, ui->DBGrid3->currentIndex());
    guarded(m_ctx.messages, [&] {
        ShowMember(By::Id, id);
        ShowSaleLines(ShowMemberSales(id));
    });
}

void TViewForm::DBGrid1OnCellClick()
{
    // The lines follow the clicked sale; an empty sales grid gives sale 0.
    const qint64 saleId = currentNumber(*m_sales, ui->DBGrid1->currentIndex());
    guarded(m_ctx.messages, [&] { ShowSaleLines(saleId); });
}

void TViewForm::setReturnHandler(SaleAction handler)
{
    m_returnHandler = std::move(handler);
    // An empty function hides the button again.
    ui->BtnReturn->setVisible(bool(m_returnHandler));
}

void TViewForm::setReprintHandler(SaleAction handler)
{
    m_reprintHandler = std::move(handler);
    ui->BtnReprint->setVisible(bool(m_reprintHandler));
}

qint64 TViewForm::selectedSale()
{
    const qint64 saleId = currentNumber(*m_sales, ui->DBGrid1->currentIndex());
    if (saleId == 0)
        m_ctx.messages.info(QStringLiteral("请先选择一笔销售！"));
    return saleId;
}

void TViewForm::BtnReturnClick()
{
    const qint64 saleId = selectedSale();
    // Nothing runs when no sale is selected, since selectedSale has already told the operator.
    if (saleId == 0 || !m_returnHandler)
        return;
    m_returnHandler(saleId);
    // What came back shows in the ledger beside the sales, in the sale's own
    // row, and the card's new balance in the list of members found.
    guarded(m_ctx.messages, [&] {
        // With m_shownMember at 0, nothing is reloaded after the handler runs.
        if (m_shownMember > 0) {
            ShowMember(By::Id, m_shownMember);
            ShowMemberLedger(m_shownMember);
            m_members->refresh();
            // The current sales row is remembered before the refresh and set again only if it
            // still exists, so the operator stays on the returned sale. The lines grid is not
            // reloaded.
            const int row = ui->DBGrid1->currentIndex().row();
            m_sales->refresh();
            if (row >= 0 && row < m_sales->rowCount())
                ui->DBGrid1->setCurrentIndex(m_sales->index(row, 0));
        }
    });
}

void TViewForm::BtnReprintClick()
{
    const qint64 saleId = selectedSale();
    if (saleId != 0 && m_reprintHandler)
        m_reprintHandler(saleId);
}

} // namespace vxr
