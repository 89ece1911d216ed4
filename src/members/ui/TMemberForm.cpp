/*
 * Shows the member list in a grid backed by one paged query model, reloading it each time the
 * program shows the window and whenever the order check box is clicked. The navigation buttons and
 * the grid's current row feed currentMemberId. 修改 writes that ID into the login's MyUserID before
 * calling the edit-window callback, and 删除 passes it to the register's remove. Every load resets
 * the column widths and makes the first row current. Loads, navigation and deletion run inside
 * guarded with the context's messages, and export builds its sheet from the same model.
 */
#include "TMemberForm.h"

#include "data/AppContext.h"
#include "data/Clock.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/PagedQueryModel.h"
#include "data/Texts.h"
#include "export/ui/ExportRun.h"
#include "members/MemberListSheet.h"
#include "ui_TMemberForm.h"
#include "widgets/DialogKeys.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WindowFrames.h"

#include <QShowEvent>

namespace vxr {

namespace {

// Column widths of 序号 … 手机; 时间 keeps the grid's own. A delete leaves
// 文化程度 and 码号 wider and narrower.
const int kWidthsAfterLoad[] = { 50, 60, 60, 30, 50, 50, 60, 60, 50, 60, 50, 50, 80, 80, 90 };
const int kWidthsAfterDelete[] = { 50, 60, 60, 30, 50, 50, 60, 60, 50, 70, 50, 40, 80, 80, 90 };

} // namespace

TMemberForm::TMemberForm(AppContext &ctx, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TMemberForm>()),
      m_ctx(ctx),
      m_register(ctx.db),
      m_list(new PagedQueryModel(this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TMemberForm"));
    fixWindowSize(this, QSize(980, 590));
    // Nothing is typed here: Esc closes as 关闭 does.
    applyKeyboardRules(this, true);
    // The model is set once here, and each load refills it through showList, so the grid keeps the
    // same model for the window's whole life.
    ui->DBGrid1->setModel(m_list);

    connect(ui->CheckBox1, &QCheckBox::clicked, this, &TMemberForm::CheckBox1Click);
    connect(ui->BtnModify, &QPushButton::clicked, this, &TMemberForm::BtnModifyClick);
    connect(ui->BtnDelete, &QPushButton::clicked, this, &TMemberForm::BtnDeleteClick);
    connect(ui->BtnClose, &QPushButton::clicked, this, &TMemberForm::BtnCloseClick);
    connect(ui->BtnExport, &QPushButton::clicked, this, &TMemberForm::BtnExportClick);
    connect(ui->NavFirst, &QToolButton::clicked, this, [this] { navigate(Move::First); });
    connect(ui->NavPrior, &QToolButton::clicked, this, [this] { navigate(Move::Prior); });
    connect(ui->NavNext, &QToolButton::clicked, this, [this] { navigate(Move::Next); });
    connect(ui->NavLast, &QToolButton::clicked, this, [this] { navigate(Move::Last); });
}

TMemberForm::~TMemberForm() = default;

void TMemberForm::setEditWindow(std::function<void()> openEditWindow)
{
    m_openEditWindow = std::move(openEditWindow);
}

void TMemberForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows the program asks for reload the list; a spontaneous show, such as the window
    // system restoring a minimised window, keeps the rows and current row as they were.
    if (!event->spontaneous())
        MemberFormOnShow();
}

void TMemberForm::MemberFormOnShow()
{
    // The delete button shows only when the trimmed admin group is exactly "99", and this is
    // checked again at every show, so a different login takes effect at the next opening.
    ui->BtnDelete->setVisible(m_ctx.login.MyAdminGroup.trimmed() == QLatin1String("99"));
    RefreshMemberList();
}

void TMemberForm::loadList()
{
    m_register.showList(*m_list, ui->CheckBox1->isChecked());
}

void TMemberForm::RefreshMemberList()
{
    guarded(m_ctx.messages, [this] {
        loadList();
        // Widths go by column position from 0; any column past the fifteenth keeps the grid's own
        // width.
        for (int c = 0; c < int(std::size(kWidthsAfterLoad)); ++c)
            ui->DBGrid1->setColumnWidth(c, kWidthsAfterLoad[c]);
        makeCurrent(0);
    });
}

void TMemberForm::CheckBox1Click()
{
    RefreshMemberList();
}

void TMemberForm::makeCurrent(int row)
{
    // When ensureRow reports the row is not there, the last row present is used instead: in a
    // five-row list, Next from row 4 asks for row 5 and lands back on row 4. An empty list gives
    // -1, and nothing is selected.
    if (!m_list->ensureRow(row))
        row = m_list->rowCount() - 1;
    if (row < 0)
        return;
    const QModelIndex index = m_list->index(row, 0);
    ui->DBGrid1->setCurrentIndex(index);
    ui->DBGrid1->scrollTo(index);
}

void TMemberForm::navigate(Move move)
{
    guarded(m_ctx.messages, [&] {
        // With no current row this is -1, so Prior goes to row 0 through qMax and Next also asks
        // for row 0.
        const int current = ui->DBGrid1->currentIndex().row();
        switch (move) {
        case Move::First:
            makeCurrent(0);
            break;
        case Move::Prior:
            makeCurrent(qMax(0, current - 1));
            break;
        case Move::Next:
            makeCurrent(current + 1);
            break;
        case Move::Last:
            makeCurrent(m_list->lastRow());
            break;
        }
    });
}

QString TMemberForm::currentMemberId() const
{
    const QModelIndex current = ui->DBGrid1->currentIndex();
    if (!current.isValid())
        return {};
    // Column 0 holds the member's number, and trimming drops any padding that comes back with it.
    return m_list->value(current.row(), 0).toString().trimmed();
}

void TMemberForm::BtnModifyClick()
{
    const QString id = currentMemberId();
    if (id.isEmpty())
        return;
    // The edit window reads the member to load from MyUserID, so it is set before the callback
    // runs; with no callback set, the ID is still written.
    m_ctx.login.MyUserID = id;
    if (m_openEditWindow)
        m_openEditWindow();
}

void TMemberForm::BtnDeleteClick()
{
    // The operator confirms before the current row is read, so on an empty list the question still
    // shows and then nothing happens.
    if (!m_ctx.messages.ask(QStringLiteral("真的要删除该用户吗？"), Messages::Preset::No,
                            QStringLiteral("信息")))
        return;
    const QString id = currentMemberId();
    if (id.isEmpty())
        return;
    // The button is an administrator's alone; the handler says so as well.
    if (m_ctx.login.MyAdminGroup.trimmed() != QLatin1String("99")) {
        m_ctx.messages.info(texts::NotAdministrator);
        return;
    }
    guarded(m_ctx.messages, [&] {
        const bool deleted =
                m_register.remove(id.toLongLong(), Cashier::signedIn(m_ctx.login, m_ctx.clock));
        loadList();
        for (int c = 0; c < int(std::size(kWidthsAfterDelete)); ++c)
            ui->DBGrid1->setColumnWidth(c, kWidthsAfterDelete[c]);
        // The list starts again from its first row.
        makeCurrent(0);
        // The outcome message comes after the reload, so the grid already shows the list without
        // the member when the operator reads it.
        m_ctx.messages.info(deleted ? QStringLiteral("删除成功！") : texts::MemberNotFound);
    });
}

void TMemberForm::BtnCloseClick()
{
    close();
}

void TMemberForm::BtnExportClick()
{
    // The file name is 会员_ followed by the clock's current date written as yyyyMMdd, eight digits.
    exportSheet(this, m_ctx, memberListSheet(*m_list),
                QStringLiteral("会员_%1.xlsx")
                        .arg(m_ctx.clock.now().date().toString(QStringLiteral("yyyyMMdd"))));
}

} // namespace vxr
