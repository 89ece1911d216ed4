#pragma once

#include "data/FieldRefusal.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

namespace vxr {

class Database;

// The six lists the settings window keeps.
enum class ShopList { Operators, Assistants, Stores, Brands, Categories, Discounts };

// The column of a row that the operator corrects when the list would not write it.
struct GridColumn
{
    int index = 0;
};
using ListRefusal = FieldRefusal<GridColumn>;

// One of the shop's lists as an editable grid. The 序号 column shows the key the
// database assigns and cannot be changed; the other cells are typed in place.
// One row at a time is in edit: what is typed stays on that row until it is
// posted (written, only the typed cells) or cancelled. Rows are never deleted.
//
// In the operators list the password column never shows what is stored: a row
// shows a fixed mask, and a password typed into the cell replaces the stored one
// (kept as a hash).
class ListTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    // What the grid's cell editor needs to know of a column.
    enum Role {
        SecretRole = Qt::UserRole + 1, // true: typed like a password
        MaxCharsRole, // the typing limit of the cell, 0 for none
    };
    static const QString PasswordMask;

    ListTableModel(const Database &db, ShopList list, QObject *parent = nullptr);

    ShopList list() const { return m_list; }
    // The grid's column widths, in pixels.
    QList<int> columnWidths() const;

    // Reads the list afresh; a row in edit is dropped. Throws DbError and then
    // keeps what it showed.
    void load();

    bool isEditing() const { return m_edit.row >= 0; }
    int editingRow() const { return m_edit.row; }
    bool isNewRow(int row) const { return isEditing() && m_edit.row == row && m_edit.isNew; }
    // Adds an empty row at the end, in edit; -1 while another row is in edit.
    int appendRow();
    // Puts the row in edit; false while another row is.
    bool edit(int row);
    // Writes the row in edit. A new row nothing was typed into is dropped. Raises
    // ListRefusal or DbError; the row then stays in edit with what was typed.
    void post();
    // Drops what was typed into the row in edit (a new row goes away).
    void cancel();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Keeps the typed value on the row (putting it in edit). False for the key
    // column and for a row other than the one in edit.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    using Row = QList<QVariant>; // one value per column; column 0 is the key
    struct Edit
    {
        int row = -1;
        bool isNew = false;
        Row original;
        QSet<int> typed;
        QString password;
    };

    void postOperator(Row &row);
    void postListRow(Row &row);

    const Database &m_db;
    ShopList m_list;
    QList<Row> m_rows;
    Edit m_edit;
};

} // namespace vxr
