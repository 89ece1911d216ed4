/*
 * A Qt table model that edits one of seven small shop lists chosen by ShopList. A static layout
 * per list gives its table, its grid query and, for each column, width, kind of cell and character
 * limit. load() reads the whole list. Editing is one row at a time: setData() opens an edit on the
 * first changed cell, keeps the original row and records which columns were typed. post() writes
 * only those columns, through Operators for the operator list and through a generated INSERT or
 * UPDATE plus an audit record otherwise; cancel() restores or drops the row. Stored password
 * hashes never reach the model, only whether one exists.
 */
#include "ListTableModel.h"

#include "Operators.h"
#include "data/AuditTrail.h"
#include "data/DbError.h"
#include "data/InputChecks.h"
#include "data/Money.h"
#include "data/NumberText.h"
#include "data/Query.h"
#include "data/Transaction.h"

#include <QSqlField>
#include <QStringList>

namespace vxr {

// Shown in a password cell when a password is stored or one has just been typed.
const QString ListTableModel::PasswordMask = QStringLiteral("******");

namespace {

// The cell kind decides how storedValue checks and converts a typed value. Password and Group
// cells go through Operators instead, and Key cells are never written.
enum class Cell {
    Key, // assigned by the database
    Text, // stored as typed
    Password, // operators: replaced by what is typed, kept as a hash
    Group, // operators: 99 or 1
    Discount, // a factor from 0 to 1, stored as typed
    Name, // a text that may not stay empty
    Flag, // 1 or 0
    Whole, // a whole number, not negative
};

// A column's index in ListLayout::columns must equal its position in the grid query's select list,
// because load() reads the values by position.
struct ListColumn
{
    const char *column;
    const char16_t *title;
    int width;
    Cell cell;
    // Also served through MaxCharsRole; for a Whole cell it is the largest number of digits.
    int maxChars; // the column's width in characters; 0 for none
};

struct ListLayout
{
    const char *table;
    const char16_t *query; // the grid's query; its aliases are the titles
    QList<ListColumn> columns;
};

// The layouts are function-local statics built on first use, so the returned references stay valid
// for the program's lifetime.
const ListLayout &layoutOf(ShopList list)
{
    static const ListLayout operators {
        "Admin",
        u"Select Admin_ID as 序号,Admin_Name as 操作员, Admin_Pwd as 密码, Admin_Group as 权限 "
        u"from Admin Order by Admin_ID",
        { { "Admin_ID", u"序号", 100, Cell::Key, 0 },
          { "Admin_Name", u"操作员", 120, Cell::Text, 20 },
          { "Admin_Pwd", u"密码", 120, Cell::Password, 20 },
          { "Admin_Group", u"权限", 80, Cell::Group, 2 } }
    };
    static const ListLayout assistants {
        "SL_Daogou",
        u"Select DaogouID as 序号,DaogouName as 姓名 from SL_Daogou Order by DaogouID",
        { { "DaogouID", u"序号", 100, Cell::Key, 0 },
          { "DaogouName", u"姓名", 280, Cell::Text, 50 } }
    };
    static const ListLayout stores {
        "SL_Store",
        u"Select StoreID as 序号,StoreName as 店名 from SL_Store Order by StoreID",
        { { "StoreID", u"序号", 120, Cell::Key, 0 }, { "StoreName", u"店名", 280, Cell::Text, 50 } }
    };
    static const ListLayout brands {
        "SL_Brand",
        u"Select BrandID as 序号,BrandName as 品牌 from SL_Brand Order by BrandID",
        { { "BrandID", u"序号", 120, Cell::Key, 0 }, { "BrandName", u"品牌", 260, Cell::Text, 50 } }
    };
    static const ListLayout categories {
        "SL_ProSort",
        u"Select ProSortID as 序号,ProSortName as 分类 from SL_ProSort Order by ProSortID",
        { { "ProSortID", u"序号", 120, Cell::Key, 0 },
          { "ProSortName", u"分类", 280, Cell::Text, 50 } }
    };
    // Discounts of equal order keep the order they were added in.
    static const ListLayout discounts {
        "SL_Zhekou",
        u"Select ZhekouID as 序号,ZhekouValue as 折扣,zhekouSelected as 默认折扣 from SL_Zhekou "
        u"Order by zhekouOrder, ZhekouID",
        { { "ZhekouID", u"序号", 120, Cell::Key, 0 },
          { "ZhekouValue", u"折扣", 120, Cell::Discount, 10 },
          { "zhekouSelected", u"默认折扣", 120, Cell::Text, 1 } }
    };
    // The shop's other tenders; cash and the card are the program's own and not
    // listed here. A tender no longer taken is hidden, never deleted: its rows
    // of earlier payments keep their name.
    static const ListLayout tenders {
        "SL_PayType",
        u"Select PayTypeID as 序号,PayTypeName as 支付方式,PayTypeShow as 显示,PayTypeOrder as 顺序 "
        u"from SL_PayType where PayTypeKind = 3 Order by PayTypeOrder, PayTypeID",
        { { "PayTypeID", u"序号", 100, Cell::Key, 0 },
          { "PayTypeName", u"支付方式", 200, Cell::Name, 20 },
          { "PayTypeShow", u"显示", 100, Cell::Flag, 1 },
          { "PayTypeOrder", u"顺序", 100, Cell::Whole, 5 } }
    };
    switch (list) {
    case ShopList::Operators:
        return operators;
    case ShopList::Assistants:
        return assistants;
    case ShopList::Stores:
        return stores;
    case ShopList::Brands:
        return brands;
    case ShopList::Categories:
        return categories;
    case ShopList::Discounts:
        return discounts;
    case ShopList::Tenders:
        return tenders;
    }
    Q_UNREACHABLE();
}

// The title also names the column in refusal messages and audit records.
QString titleOf(const ListColumn &c)
{
    return QString::fromUtf16(c.title);
}

// A typed value as its column stores it; raises ListRefusal naming the column.
QVariant storedValue(const ListColumn &c, int column, const QString &typed)
{
    try {
        if (c.cell == Cell::Discount) {
            const std::optional<Money> factor = Money::parse(typed.trimmed());
            if (!factor || factor->isNegative() || *factor > Money::fromWhole(1))
                throw Refusal(QStringLiteral("折扣只能是0到1之间的数字！"));
        }
        if (c.cell == Cell::Flag) {
            const QString flag = typed.trimmed();
            if (flag != QLatin1String("0") && flag != QLatin1String("1"))
                throw Refusal(QStringLiteral("%1只能是1（显示）或0（不显示）！").arg(titleOf(c)));
            return flag.toInt();
        }
        if (c.cell == Cell::Whole) {
            const QString whole = typed.trimmed();
            if (whole.isEmpty() || !isDigitsText(whole) || whole.size() > c.maxChars)
                throw Refusal(QStringLiteral("%1只能是不超过%2位的整数！")
                                      .arg(titleOf(c))
                                      .arg(c.maxChars));
            return whole.toInt();
        }
        if (c.cell == Cell::Name && typed.trimmed().isEmpty())
            throw Refusal(QStringLiteral("%1不能为空！").arg(titleOf(c)));
        return storableText(typed, c.maxChars, titleOf(c));
    } catch (const Refusal &refusal) {
        throw ListRefusal(refusal.message(), { column });
    }
}

// Matches the columns of the operators layout; a field not listed falls back to the name column.
int columnOf(OperatorField field)
{
    switch (field) {
    case OperatorField::Name:
        return 1;
    case OperatorField::Password:
        return 2;
    case OperatorField::Group:
        return 3;
    }
    return 1;
}

} // namespace

// Holds no rows until load() is called.
ListTableModel::ListTableModel(const Database &db, ShopList list, QObject *parent)
    : QAbstractTableModel(parent), m_db(db), m_list(list)
{ }

QList<int> ListTableModel::columnWidths() const
{
    QList<int> widths;
    for (const ListColumn &c : layoutOf(m_list).columns)
        widths << c.width;
    return widths;
}

// Every row is read before the reset, so a query that throws leaves the rows in place. The reset
// also drops any edit in progress.
void ListTableModel::load()
{
    const ListLayout &layout = layoutOf(m_list);
    Query q(m_db, QString::fromUtf16(layout.query));
    q.exec();
    QList<Row> rows;
    while (q.next()) {
        Row row;
        for (int c = 0; c < layout.columns.size(); ++c) {
            QVariant value = q.value(c);
            // The stored hash never leaves here: only whether there is one.
            if (layout.columns[c].cell == Cell::Password)
                value = !value.toString().trimmed().isEmpty();
            row << value;
        }
        rows << row;
    }
    beginResetModel();
    m_rows = rows;
    m_edit = Edit();
    endResetModel();
}

// Returns -1 while another row is being edited. The new row holds only null values, and because
// the edit is marked new, cancel() removes it again.
int ListTableModel::appendRow()
{
    if (isEditing())
        return -1;
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows << Row(columnCount(), QVariant());
    endInsertRows();
    m_edit = Edit();
    m_edit.row = row;
    m_edit.isNew = true;
    m_edit.original = m_rows[row];
    return row;
}

// While an edit is open, succeeds only for that same row.
bool ListTableModel::edit(int row)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    if (isEditing())
        return m_edit.row == row;
    m_edit = Edit();
    m_edit.row = row;
    m_edit.original = m_rows[row];
    return true;
}

// An existing row gets back its snapshot, which undoes the texts setData() wrote into m_rows.
void ListTableModel::cancel()
{
    if (!isEditing())
        return;
    const int row = m_edit.row;
    if (m_edit.isNew) {
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    } else {
        m_rows[row] = m_edit.original;
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    m_edit = Edit();
}

void ListTableModel::post()
{
    if (!isEditing())
        return;
    if (m_edit.typed.isEmpty()) {
        // Nothing typed: a new row is dropped, an existing one left as it was.
        if (m_edit.isNew)
            cancel();
        else
            m_edit = Edit();
        return;
    }
    // The write works on a copy, and m_edit is reset only after it succeeds. If the write throws,
    // the typed values stay in the grid and the edit remains open to correct or cancel.
    Row row = m_rows[m_edit.row];
    if (m_list == ShopList::Operators)
        postOperator(row);
    else
        postListRow(row);
    m_rows[m_edit.row] = row;
    const int changed = m_edit.row;
    m_edit = Edit();
    Q_EMIT dataChanged(index(changed, 0), index(changed, columnCount() - 1));
}

// Only typed columns are set in the OperatorEdit; what Operators does with unset ones is up to it.
// Refusals are mapped back to the grid column of the field.
void ListTableModel::postOperator(Row &row)
{
    OperatorEdit edit;
    if (m_edit.typed.contains(1))
        edit.name = row[1].toString();
    if (m_edit.typed.contains(2))
        edit.password = m_edit.password;
    if (m_edit.typed.contains(3))
        edit.group = row[3].toString();
    const Operators operators(m_db);
    try {
        if (m_edit.isNew)
            row[0] = operators.add(edit);
        else
            operators.change(row[0].toLongLong(), edit);
    } catch (const OperatorRefusal &refusal) {
        throw ListRefusal(refusal.message(), { columnOf(refusal.field()) });
    }
    // After a successful write the grid shows the mask, and a new operator with no group typed is
    // shown with group 1.
    row[2] = true;
    if (edit.group)
        row[3] = edit.group->trimmed().toInt();
    else if (m_edit.isNew)
        row[3] = 1;
}

// Every typed column is validated before the transaction opens, so a refusal writes nothing.
// Column names come from the fixed layout and values are bound as :v0, :v1 and so on. Example: a
// new tender with a name and an order typed runs INSERT INTO SL_PayType (PayTypeName,
// PayTypeOrder) VALUES (:v0, :v1) RETURNING PayTypeID.
void ListTableModel::postListRow(Row &row)
{
    const ListLayout &layout = layoutOf(m_list);
    QStringList columns;
    QList<QVariant> values;
    AuditChanges changes;
    for (int c = 1; c < layout.columns.size(); ++c) {
        // A new row is not written without its name.
        if (m_edit.isNew && layout.columns[c].cell == Cell::Name && !m_edit.typed.contains(c))
            throw ListRefusal(QStringLiteral("%1不能为空！").arg(titleOf(layout.columns[c])),
                              { c });
        if (!m_edit.typed.contains(c))
            continue;
        columns << QLatin1String(layout.columns[c].column);
        values << storedValue(layout.columns[c], c, row[c].toString());
        // The audit compares the row as it was when editing began with the value actually stored.
        changes.compare(titleOf(layout.columns[c]), m_edit.original.value(c), values.last());
    }
    Transaction tx(m_db);
    const QString table = QLatin1String(layout.table);
    const QString key = QLatin1String(layout.columns[0].column);
    if (m_edit.isNew) {
        QStringList placeholders;
        for (int i = 0; i < columns.size(); ++i)
            placeholders << QStringLiteral(":v%1").arg(i);
        Query q(m_db,
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                        .arg(table, columns.join(QStringLiteral(", ")),
                             placeholders.join(QStringLiteral(", ")), key));
        for (int i = 0; i < values.size(); ++i)
            q.bind(placeholders[i], values[i]);
        q.exec();
        if (!q.next())
            throw DbError(QStringLiteral("没有得到新行的编号。"));
        row[0] = q.integer(key);
    } else {
        QStringList assignments;
        for (int i = 0; i < columns.size(); ++i)
            assignments << QStringLiteral("%1 = :v%2").arg(columns[i]).arg(i);
        Query q(m_db,
                QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :id")
                        .arg(table, assignments.join(QStringLiteral(", ")), key));
        for (int i = 0; i < values.size(); ++i)
            q.bind(QStringLiteral(":v%1").arg(i), values[i]);
        q.bind(QStringLiteral(":id"), row[0]).exec();
        // The row was deleted elsewhere; throwing before commit leaves nothing written, and the
        // refusal points at column 1.
        if (q.rowsAffected() == 0)
            throw ListRefusal(QStringLiteral("这一行已经被删除，修改没有保存。"), { 1 });
    }
    // The subject is the first data column's title plus the row's key, such as "品牌 12".
    AuditTrail(m_db).record(
            audit::ListChanged,
            QStringLiteral("%1 %2").arg(titleOf(layout.columns[1]), row[0].toString()), changes);
    tx.commit();
}

// A flat table: a valid parent has no children.
int ListTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ListTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(layoutOf(m_list).columns.size());
}

// SecretRole and MaxCharsRole answer for any column. A password's edit text is always empty, so
// its editor opens blank and an untouched cell keeps the stored password.
QVariant ListTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= columnCount())
        return {};
    const ListColumn &c = layoutOf(m_list).columns[index.column()];
    switch (role) {
    case SecretRole:
        return c.cell == Cell::Password;
    case MaxCharsRole:
        return c.maxChars;
    case Qt::DisplayRole:
    case Qt::EditRole:
        break;
    default:
        return {};
    }
    const QVariant &value = m_rows[index.row()][index.column()];
    if (c.cell == Cell::Password) {
        if (role == Qt::EditRole)
            return QString();
        const bool typedHere =
                isEditing() && m_edit.row == index.row() && m_edit.typed.contains(index.column());
        return typedHere || value.toBool() ? PasswordMask : QString();
    }
    return fieldText(value);
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0
        || section >= columnCount())
        return {};
    return titleOf(layoutOf(m_list).columns[section]);
}

// Only the key column is read-only; the database assigns it.
Qt::ItemFlags ListTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return index.column() == 0 ? base : base | Qt::ItemIsEditable;
}

// Opens an edit on the first change and refuses changes to any other row while it lasts. Ordinary
// text goes straight into m_rows, with the original kept in m_edit. A typed password is held only
// in m_edit, while the cell keeps its bool.
bool ListTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() == 0
        || index.row() >= m_rows.size())
        return false;
    if (isEditing() && m_edit.row != index.row())
        return false;
    if (!isEditing()) {
        m_edit = Edit();
        m_edit.row = index.row();
        m_edit.original = m_rows[index.row()];
    }
    const QString text = value.toString();
    if (layoutOf(m_list).columns[index.column()].cell == Cell::Password) {
        // An empty cell keeps the password as it is.
        if (!text.isEmpty()) {
            m_edit.password = text;
            m_edit.typed.insert(index.column());
        }
    } else {
        m_rows[index.row()][index.column()] = text;
        m_edit.typed.insert(index.column());
    }
    Q_EMIT dataChanged(index, index);
    return true;
}

} // namespace vxr
