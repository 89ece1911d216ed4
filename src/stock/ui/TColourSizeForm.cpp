/*
 * Runs the dialog for one colour or size list, chosen by the kind passed in: a table of name,
 * order and shown flag, with fields to add, change or delete the selected entry. The table rows
 * index m_entries, which RefreshList reloads after every write. Pointers from chosen are therefore
 * valid only until the next refresh.
 */
#include "TColourSizeForm.h"

#include "data/AppContext.h"
#include "data/Messages.h"
#include "ui_TColourSizeForm.h"
#include "widgets/HandlerGuard.h"

#include <QHeaderView>

namespace vxr {

TColourSizeForm::TColourSizeForm(AppContext &context, ColourSizeList::Kind kind, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TColourSizeForm>()),
      m_context(context),
      m_list(context.db, kind)
{
    ui->setupUi(this);
    // The list's own name titles the window and fills the prompts, so one dialog serves both
    // kinds.
    setWindowTitle(m_list.what() + QStringLiteral("资料"));
    ui->grd_List->horizontalHeader()->setStretchLastSection(true);
    ui->grd_List->verticalHeader()->hide();
    connect(ui->grd_List, &QTableWidget::itemSelectionChanged, this,
            &TColourSizeForm::grd_ListRowChanged);
    connect(ui->BtnAdd, &QPushButton::clicked, this, &TColourSizeForm::BtnAddClick);
    connect(ui->BtnModify, &QPushButton::clicked, this, &TColourSizeForm::BtnModifyClick);
    connect(ui->BtnDelete, &QPushButton::clicked, this, &TColourSizeForm::BtnDeleteClick);
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TColourSizeForm::~TColourSizeForm() = default;

void TColourSizeForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TColourSizeForm::FormShow()
{
    guarded(m_context.messages, [&] { RefreshList(0); });
    ui->edt_Name->setFocus();
}

void TColourSizeForm::RefreshList(qint64 selectId)
{
    m_entries = m_list.entries();
    // Blocked so selecting the saved row does not fire grd_ListRowChanged and overwrite the edit
    // fields.
    QSignalBlocker quiet(ui->grd_List);
    ui->grd_List->clearSelection();
    ui->grd_List->setRowCount(int(m_entries.size()));
    for (int row = 0; row < m_entries.size(); ++row) {
        const ListEntry &e = m_entries[row];
        ui->grd_List->setItem(row, 0, new QTableWidgetItem(e.name));
        ui->grd_List->setItem(row, 1, new QTableWidgetItem(QString::number(e.order)));
        ui->grd_List->setItem(
                row, 2,
                new QTableWidgetItem(e.shown ? QStringLiteral("是") : QStringLiteral("否")));
        if (e.id == selectId)
            ui->grd_List->selectRow(row);
    }
}

const ListEntry *TColourSizeForm::chosen() const
{
    const QList<QTableWidgetItem *> selected = ui->grd_List->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    const int row = selected.first()->row();
    return row < m_entries.size() ? &m_entries[row] : nullptr;
}

void TColourSizeForm::grd_ListRowChanged()
{
    if (const ListEntry *e = chosen()) {
        ui->edt_Name->setText(e->name);
        ui->spn_Order->setValue(e->order);
        ui->chk_Show->setChecked(e->shown);
    }
}

void TColourSizeForm::BtnAddClick()
{
    guarded(m_context.messages, [&] {
        // The name is cleared only when the add succeeds, since a refusal skips the rest of the
        // guarded block and leaves the typed name for correction.
        const qint64 id = m_list.add(ui->edt_Name->text(), ui->spn_Order->value());
        RefreshList(id);
        ui->edt_Name->clear();
    });
    ui->edt_Name->setFocus();
}

void TColourSizeForm::BtnModifyClick()
{
    const ListEntry *e = chosen();
    if (!e) {
        m_context.messages.info(QStringLiteral("请先在列表中选择要修改的%1。").arg(m_list.what()));
        return;
    }
    // The id is copied because RefreshList replaces m_entries and would leave e dangling.
    const qint64 id = e->id;
    guarded(m_context.messages, [&] {
        m_list.change(id, ui->edt_Name->text(), ui->spn_Order->value(), ui->chk_Show->isChecked());
        RefreshList(id);
    });
}

void TColourSizeForm::BtnDeleteClick()
{
    const ListEntry *e = chosen();
    if (!e) {
        m_context.messages.info(QStringLiteral("请先在列表中选择要删除的%1。").arg(m_list.what()));
        return;
    }
    // Copied before asking and deleting, since RefreshList replaces the list the pointer points
    // into.
    const ListEntry entry = *e;
    if (!m_context.messages.ask(
                QStringLiteral("确定删除%1“%2”吗？").arg(m_list.what(), entry.name)))
        return;
    guarded(m_context.messages, [&] {
        const bool deleted = m_list.remove(entry.id);
        RefreshList(0);
        // When remove returns false the entry is kept but hidden rather than deleted, and the user
        // is told why.
        if (!deleted)
            m_context.messages.info(QStringLiteral("%1“%2”已有条码使用，不能删除，已改为不显示。")
                                            .arg(m_list.what(), entry.name));
    });
}

} // namespace vxr
