#pragma once

#include <QWidget>

#include <array>

class QTableView;
class QToolButton;

namespace vxr {

class ListTableModel;
class Messages;

// The record navigator under a list grid of the settings: first, prior, next,
// last, insert, edit, post, cancel and refresh. It has no delete button; the
// lists keep their rows. Moving to another row posts the row in edit, as the
// post button does; a row the database refuses stays in edit.
class ListNavigator final : public QWidget
{
    Q_OBJECT
public:
    explicit ListNavigator(QWidget *parent = nullptr);

    // Shows the list in the grid and works on both from now on.
    void attach(QTableView *grid, ListTableModel *list, Messages &messages);
    // Writes what the open cell editor holds and the row in edit. On refusal the
    // message is shown and the row stays in edit; returns false.
    bool postRow();

private:
    void nbFirstClick();
    void nbPriorClick();
    void nbNextClick();
    void nbLastClick();
    void nbInsertClick();
    void nbEditClick();
    void nbPostClick();
    void nbCancelClick();
    void nbRefreshClick();

    void moveTo(int row);
    void commitOpenEditor();
    void dropOpenEditor();
    void currentRowChanged(int current, int previous);

    enum Button { First, Prior, Next, Last, Insert, Edit, Post, Cancel, Refresh, ButtonCount };
    std::array<QToolButton *, ButtonCount> m_buttons {};
    QTableView *m_grid = nullptr;
    ListTableModel *m_list = nullptr;
    Messages *m_messages = nullptr;
};

} // namespace vxr
