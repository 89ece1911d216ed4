/*
 * Builds the bar of nine tool buttons under a settings list grid and turns their clicks into moves
 * and edits on the attached ListTableModel. attach must run before any button is used, because
 * every handler works on the grid, the list and the messages it stores. attach also installs the
 * cell delegate and the column widths, and connects the grid and the list. Each way of leaving a
 * row in edit (moving to another row, insert, refresh, post) goes through postRow. postRow first
 * commits any open cell editor, then asks the list to post. On refusal the list shows the message
 * and the cursor goes back to the refused cell.
 */
#include "ListNavigator.h"

#include "admin/ListTableModel.h"
#include "data/Messages.h"
#include "widgets/FieldFocus.h"
#include "widgets/HandlerGuard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace vxr {

namespace {

// Cell editors of the lists: as wide as the column holds, passwords unseen.
class ListCellDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Takes the default editor and, only when it is a line edit, caps its length by MaxCharsRole
    // and masks it when SecretRole is true; a cap of 0 or less leaves the length open, and other
    // editor kinds pass unchanged.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            const int maxChars = index.data(ListTableModel::MaxCharsRole).toInt();
            if (maxChars > 0)
                line->setMaxLength(maxChars);
            if (index.data(ListTableModel::SecretRole).toBool())
                line->setEchoMode(QLineEdit::Password);
        }
        return editor;
    }
};

// The object name, face text and tooltip of one button.
struct ButtonFace
{
    const char *name;
    const char16_t *glyph;
    const char16_t *hint;
};

// Kept in the order of the Button enum, because the constructor reads it by that index; a new
// button needs its entry at the same place.
const ButtonFace kFaces[] = {
    { "nbFirst", u"|◀", u"第一条" }, { "nbPrior", u"◀", u"上一条" },
    { "nbNext", u"▶", u"下一条" },   { "nbLast", u"▶|", u"最后一条" },
    { "nbInsert", u"+", u"插入" },   { "nbEdit", u"▲", u"编辑" },
    { "nbPost", u"✓", u"保存" },     { "nbCancel", u"✗", u"取消" },
    { "nbRefresh", u"↻", u"刷新" },
};

} // namespace

ListNavigator::ListNavigator(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(kFaces[i].name));
        button->setText(QString::fromUtf16(kFaces[i].glyph));
        button->setToolTip(QString::fromUtf16(kFaces[i].hint));
        button->setAccessibleName(QString::fromUtf16(kFaces[i].hint));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
        m_buttons[size_t(i)] = button;
    }
    // Pairs each button with its handler by enum value, so each connection follows the Button
    // index and not the position in this table.
    const std::pair<Button, void (ListNavigator::*)()> handlers[] = {
        { First, &ListNavigator::nbFirstClick },     { Prior, &ListNavigator::nbPriorClick },
        { Next, &ListNavigator::nbNextClick },       { Last, &ListNavigator::nbLastClick },
        { Insert, &ListNavigator::nbInsertClick },   { Edit, &ListNavigator::nbEditClick },
        { Post, &ListNavigator::nbPostClick },       { Cancel, &ListNavigator::nbCancelClick },
        { Refresh, &ListNavigator::nbRefreshClick },
    };
    for (const auto &[button, handler] : handlers)
        connect(m_buttons[size_t(button)], &QToolButton::clicked, this, handler);
}

// The delegate is parented to the grid and lives as long as the grid does.
void ListNavigator::attach(QTableView *grid, ListTableModel *list, Messages &messages)
{
    m_grid = grid;
    m_list = list;
    m_messages = &messages;
    grid->setModel(list);
    grid->setItemDelegate(new ListCellDelegate(grid));
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    const QList<int> widths = list->columnWidths();
    for (int c = 0; c < widths.size(); ++c)
        grid->setColumnWidth(c, widths[c]);
    // Watching the current row is what posts a row left by mouse or keyboard, not only by the
    // buttons.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                currentRowChanged(current.row(), previous.row());
            });
    // After each reset of the list the cursor goes to row 0, column 1; an empty list gets no
    // current cell here.
    connect(list, &QAbstractItemModel::modelReset, this, [this] {
        if (m_list->rowCount() > 0)
            m_grid->setCurrentIndex(m_list->index(0, 1));
    });
}

// Emitting commitData and then closeEditor on the grid's delegate makes the view write the
// editor's text into the model and close it, as leaving the cell would; without this a value still
// being typed would be left out of the post.
void ListNavigator::commitOpenEditor()
{
    const QModelIndex current = m_grid->currentIndex();
    QWidget *editor = current.isValid() ? m_grid->indexWidget(current) : nullptr;
    if (!editor)
        return;
    QAbstractItemDelegate *delegate = m_grid->itemDelegateForIndex(current);
    Q_EMIT delegate->commitData(editor);
    Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// RevertModelCache closes the editor without writing what was typed into the model.
void ListNavigator::dropOpenEditor()
{
    const QModelIndex current = m_grid->currentIndex();
    QWidget *editor = current.isValid() ? m_grid->indexWidget(current) : nullptr;
    if (editor)
        Q_EMIT m_grid->itemDelegateForIndex(current)->closeEditor(
                editor, QAbstractItemDelegate::RevertModelCache);
}

bool ListNavigator::postRow()
{
    commitOpenEditor();
    // Nothing in edit counts as posted, so the callers go on with their move.
    if (!m_list->isEditing())
        return true;
    const int row = m_list->editingRow();
    // Back to the column refused, or to the row's first typed column.
    int column = 1;
    // guardedAt shows a refusal through the messages, hands the refused column to the second
    // lambda and returns whether post went through.
    const bool posted = guardedAt<GridColumn>(
            *m_messages, [this] { m_list->post(); },
            [&column](GridColumn refused) { column = refused.index; });
    if (!posted) {
        const QModelIndex back = m_list->index(row, column);
        // The cursor is set back on a later pass of the event loop, since this can run inside
        // currentRowChanged while the view is still settling on the row the operator moved to.
        QTimer::singleShot(0, m_grid, [grid = m_grid, back] { grid->setCurrentIndex(back); });
    }
    return posted;
}

// Only leaving the row in edit posts; moving among other rows posts nothing.
void ListNavigator::currentRowChanged(int current, int previous)
{
    // Leaving the row in edit posts it; a refused row takes the operator back.
    if (m_list->isEditing() && m_list->editingRow() == previous && current != previous)
        postRow();
}

// Clamps the target into the list, so Prior on the first row and Next on the last stay put: with 5
// rows, Next on row 4 asks for 5 and lands on 4. A row of -1 (no current cell) lands on 0.
void ListNavigator::moveTo(int row)
{
    if (m_list->rowCount() == 0)
        return;
    row = qBound(0, row, m_list->rowCount() - 1);
    // Keeps the current column, but never column 0.
    const int column = qMax(1, m_grid->currentIndex().column());
    m_grid->setCurrentIndex(m_list->index(row, column));
    // Focus goes back to the grid so the keyboard works there after a button click.
    m_grid->setFocus();
}

void ListNavigator::nbFirstClick()
{
    moveTo(0);
}

void ListNavigator::nbPriorClick()
{
    moveTo(m_grid->currentIndex().row() - 1);
}

void ListNavigator::nbNextClick()
{
    moveTo(m_grid->currentIndex().row() + 1);
}

void ListNavigator::nbLastClick()
{
    moveTo(m_list->rowCount() - 1);
}

void ListNavigator::nbInsertClick()
{
    // A row still in edit must post first; a refused post leaves it in edit and appends nothing.
    if (!postRow())
        return;
    const int row = m_list->appendRow();
    // A negative row means the list added none.
    if (row < 0)
        return;
    const QModelIndex first = m_list->index(row, 1);
    m_grid->setCurrentIndex(first);
    m_grid->setFocus();
    m_grid->edit(first);
}

void ListNavigator::nbEditClick()
{
    const QModelIndex current = m_grid->currentIndex();
    // The list decides whether the row may go into edit; a false return leaves the grid as it is.
    if (!current.isValid() || !m_list->edit(current.row()))
        return;
    const QModelIndex cell = m_list->index(current.row(), qMax(1, current.column()));
    m_grid->setCurrentIndex(cell);
    m_grid->setFocus();
    m_grid->edit(cell);
}

void ListNavigator::nbPostClick()
{
    postRow();
}

void ListNavigator::nbCancelClick()
{
    // The open editor is dropped first so its typed text is not written into the row, then the
    // list cancels the row in edit.
    dropOpenEditor();
    m_list->cancel();
}

void ListNavigator::nbRefreshClick()
{
    // Posting first keeps a reload from dropping edits; after a load that works, the cursor
    // returns to the same row number, clamped to the new length.
    if (!postRow())
        return;
    const int row = m_grid->currentIndex().row();
    if (guarded(*m_messages, [this] { m_list->load(); }))
        moveTo(row);
}

} // namespace vxr
