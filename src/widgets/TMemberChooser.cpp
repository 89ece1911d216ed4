/*
 * Lists the members that share a mobile number in a grid and lets the operator accept one row;
 * BtnOkClick accepts only while a row is current, and chosen reads the current row back only when
 * the dialog was accepted.
 */
#include "TMemberChooser.h"

#include "DialogKeys.h"
#include "WindowFrames.h"
#include "ui_TMemberChooser.h"

#include <QHeaderView>
#include <QTableWidgetItem>

namespace vxr {

namespace {

// Widths of the four columns in grid order; together 440 pixels inside the 480-pixel window.
const int kColumnWidths[] = { 120, 110, 110, 100 };

} // namespace

TMemberChooser::TMemberChooser(const QList<MemberCard> &members, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TMemberChooser>()), m_members(members)
{
    ui->setupUi(this);
    // The object name is set in code, so a form saved under another name still reports this one.
    setObjectName(QStringLiteral("TMemberChooser"));
    fixWindowSize(this, QSize(480, 280));
    // Nothing is typed here: Esc chooses nobody, as 取消 does.
    applyKeyboardRules(this, true);

    QTableWidget *grid = ui->DBGrid1;
    grid->setColumnCount(4);
    grid->setHorizontalHeaderLabels({ QStringLiteral("卡号"), QStringLiteral("姓名"),
                                      QStringLiteral("手机"), QStringLiteral("储值金额") });
    grid->verticalHeader()->hide();
    // One row per member in list order, so a grid row number is also an index into the member
    // list.
    grid->setRowCount(int(m_members.size()));
    for (int row = 0; row < m_members.size(); ++row) {
        const MemberCard &m = m_members[row];
        // The stored value is shown as toFixed2 formats it.
        const QString cells[] = { m.card, m.name, m.mobile, m.storedValue.toFixed2() };
        for (int c = 0; c < 4; ++c)
            grid->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    for (int c = 0; c < 4; ++c)
        grid->setColumnWidth(c, kColumnWidths[c]);
    // The first row starts current, so Enter straight away picks the first member; with no rows
    // nothing is current and OK does nothing.
    if (!m_members.isEmpty())
        grid->setCurrentCell(0, 0);
    grid->setFocus();

    // Enter in the grid reaches the default button 确定.
    connect(ui->BtnOk, &QPushButton::clicked, this, &TMemberChooser::BtnOkClick);
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click goes through the same check as the OK button.
    connect(grid, &QTableWidget::doubleClicked, this, &TMemberChooser::BtnOkClick);
}

TMemberChooser::~TMemberChooser() = default;

void TMemberChooser::BtnOkClick()
{
    // No current row, as with an empty list, leaves the dialog open.
    if (ui->DBGrid1->currentRow() >= 0)
        accept();
}

std::optional<MemberCard> TMemberChooser::chosen() const
{
    const int row = ui->DBGrid1->currentRow();
    // Rejecting (Esc or Cancel) or a row outside the list gives no member.
    if (result() != Accepted || row < 0 || row >= m_members.size())
        return std::nullopt;
    return m_members[row];
}

} // namespace vxr
