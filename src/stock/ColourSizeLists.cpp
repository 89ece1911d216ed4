/*
 * Keeps the colour list and the size list through one code path: namesOf picks the table and
 * column names by kind, and sql fills them into statement templates, so each statement is written
 * once. A list row lives in the shared table, while its order and shown flag live in a separate
 * own table that may have no row for it. In that case the order falls back to the key and the row
 * counts as shown. Every write runs in one Transaction committed as its last step, and the name
 * check runs inside it before any row is written.
 */
#include "ColourSizeLists.h"

#include "data/Database.h"
#include "data/InputChecks.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/Transaction.h"

namespace vxr {

namespace {

// The names of one list's tables and columns; they come only from here.
struct Names
{
    QString table, key, name, own, order, shown, usedBy;
};

Names namesOf(ColourSizeList::Kind kind)
{
    if (kind == ColourSizeList::Kind::Colour)
        return { QStringLiteral("SL_Color"),       QStringLiteral("ColorID"),
                 QStringLiteral("ColorName"),      QStringLiteral("VxrColor"),
                 QStringLiteral("ColorOrder"),     QStringLiteral("ColorShow"),
                 QStringLiteral("Pro_TiaoColorID") };
    return { QStringLiteral("SL_Size"),       QStringLiteral("SizeID"),
             QStringLiteral("SizeName"),      QStringLiteral("VxrSize"),
             QStringLiteral("SizeOrder"),     QStringLiteral("SizeShow"),
             QStringLiteral("Pro_TiaoSizeID") };
}

// Fills in the placeholders {T} {K} {N} {O} {OR} {S} {U} of a statement.
QString sql(ColourSizeList::Kind kind, QString text)
{
    // Placeholders are swapped only for names from namesOf, so statements differ only by kind, and
    // values always go through bind.
    const Names n = namesOf(kind);
    text.replace(QLatin1String("{OR}"), n.order);
    text.replace(QLatin1String("{T}"), n.table);
    text.replace(QLatin1String("{K}"), n.key);
    text.replace(QLatin1String("{N}"), n.name);
    text.replace(QLatin1String("{O}"), n.own);
    text.replace(QLatin1String("{S}"), n.shown);
    text.replace(QLatin1String("{U}"), n.usedBy);
    return text;
}

} // namespace

QString ColourSizeList::what() const
{
    return m_kind == Kind::Colour ? QStringLiteral("颜色") : QStringLiteral("尺码");
}

QString ColourSizeList::emptyMessage() const
{
    return QStringLiteral("请输入%1名称。").arg(what());
}

QString ColourSizeList::tooLongMessage() const
{
    return QStringLiteral("%1名称最多%2个字。").arg(what()).arg(MaxName);
}

QString ColourSizeList::takenMessage(const QString &name) const
{
    return QStringLiteral("%1“%2”已经有了，不能重复。").arg(what(), name);
}

QString ColourSizeList::notFoundMessage() const
{
    return QStringLiteral("没有找到这个%1，可能已被删除。").arg(what());
}

QList<ListEntry> ColourSizeList::entries(bool withHidden) const
{
    // The hidden filter treats a missing own row as shown, as the shown column does. For example,
    // a colour with key 7 and no VxrColor row lists with order 7 and shown true.
    const QString hidden =
            withHidden ? QString() : QStringLiteral(" WHERE COALESCE(o.{S}, 1) <> 0");
    Query q(m_db,
            sql(m_kind,
                QStringLiteral("SELECT l.{K} AS id, l.{N} AS name, COALESCE(o.{OR}, l.{K}) AS "
                               "ord, COALESCE(o.{S}, 1) AS shown, (SELECT COUNT(*) FROM Pro_Tiao "
                               "t WHERE t.{U} = l.{K}) AS used FROM {T} l LEFT JOIN {O} o ON "
                               "o.{K} = l.{K}%1 ORDER BY ord, id")
                        .arg(hidden)));
    q.exec();
    QList<ListEntry> list;
    // used is true as soon as one Pro_Tiao row carries the key, the same count remove relies on.
    while (q.next())
        list.append({ q.integer(QStringLiteral("id")), q.text(QStringLiteral("name")),
                      int(q.integer(QStringLiteral("ord"))),
                      q.integer(QStringLiteral("shown")) != 0,
                      q.integer(QStringLiteral("used")) > 0 });
    return list;
}

QString ColourSizeList::checkedName(const QString &typed, qint64 id) const
{
    // The name is cleaned first, so the empty and length checks apply to what would be stored.
    const QString name = cleanTyped(typed);
    if (name.isEmpty())
        throw Refusal(emptyMessage());
    if (characterCount(name) > MaxName)
        throw Refusal(tooLongMessage());
    const QString stored = storableText(name, MaxName, what() + QStringLiteral("名称"));
    // When the dialect gives a lock statement, it runs on the kind's word plus the name, so a
    // colour and a size of the same name lock different values. The duplicate query then runs
    // after it in the same transaction.
    const QString lock = m_db.dialect().lockValue(ValueLock::StockName);
    if (!lock.isEmpty())
        Query(m_db, lock).bind(QStringLiteral(":value"), QString(what() + stored)).exec();
    // The comparison ignores case and stored rows' outer spaces, and includes hidden rows. The row
    // being changed is excluded by its key; add passes 0. For example, a stored "Red " refuses a
    // typed "red".
    Query same(m_db,
               sql(m_kind,
                   QStringLiteral("SELECT {K} FROM {T} WHERE lower(trim({N})) = lower(:name) AND "
                                  "{K} <> :id")));
    same.bind(QStringLiteral(":name"), stored).bind(QStringLiteral(":id"), id).exec();
    if (same.next())
        throw Refusal(takenMessage(stored));
    return stored;
}

qint64 ColourSizeList::add(const QString &typed, int order) const
{
    Transaction tx(m_db);
    const QString name = checkedName(typed, 0);
    Query insert(m_db,
                 sql(m_kind, QStringLiteral("INSERT INTO {T} ({N}) VALUES (:name) RETURNING {K}")));
    insert.bind(QStringLiteral(":name"), name).exec();
    // The new key comes from RETURNING, so the own row is written with it in the same transaction,
    // always starting shown.
    insert.next();
    const qint64 id = insert.integer(namesOf(m_kind).key);
    Query own(
            m_db,
            sql(m_kind, QStringLiteral("INSERT INTO {O} ({K}, {OR}, {S}) VALUES (:id, :ord, 1)")));
    own.bind(QStringLiteral(":id"), id).bind(QStringLiteral(":ord"), order).exec();
    tx.commit();
    return id;
}

void ColourSizeList::change(qint64 id, const QString &typed, int order, bool shown) const
{
    Transaction tx(m_db);
    const QString name = checkedName(typed, id);
    Query update(m_db, sql(m_kind, QStringLiteral("UPDATE {T} SET {N} = :name WHERE {K} = :id")));
    update.bind(QStringLiteral(":name"), name).bind(QStringLiteral(":id"), id).exec();
    // No row updated means the key is gone; the refusal comes before the own row is touched and
    // before commit.
    if (update.rowsAffected() == 0)
        throw Refusal(notFoundMessage());
    // The own row may not exist yet, so it is inserted or, on a key clash, overwritten with the
    // new order and shown flag.
    Query own(m_db,
              sql(m_kind,
                  QStringLiteral("INSERT INTO {O} ({K}, {OR}, {S}) VALUES (:id, :ord, :shown) ON "
                                 "CONFLICT ({K}) DO UPDATE SET {OR} = excluded.{OR}, {S} = "
                                 "excluded.{S}")));
    own.bind(QStringLiteral(":id"), id)
            .bind(QStringLiteral(":ord"), order)
            .bind(QStringLiteral(":shown"), shown ? 1 : 0)
            .exec();
    tx.commit();
}

bool ColourSizeList::remove(qint64 id) const
{
    Transaction tx(m_db);
    Query used(m_db,
               sql(m_kind, QStringLiteral("SELECT COUNT(*) AS n FROM Pro_Tiao WHERE {U} = :id")));
    used.bind(QStringLiteral(":id"), id).exec();
    const bool inUse = used.next() && used.integer(QStringLiteral("n")) > 0;
    if (inUse) {
        // A used row is hidden, never deleted. Without an own row it gets one with its key as
        // order; an existing one keeps its order and only loses shown.
        Query hide(m_db,
                   sql(m_kind,
                       QStringLiteral("INSERT INTO {O} ({K}, {OR}, {S}) SELECT {K}, {K}, 0 FROM "
                                      "{T} WHERE {K} = :id ON CONFLICT ({K}) DO UPDATE SET {S} = "
                                      "0")));
        hide.bind(QStringLiteral(":id"), id).exec();
    } else {
        // Both the own row and the list row are deleted, so no own row is left pointing at a
        // missing key.
        Query own(m_db, sql(m_kind, QStringLiteral("DELETE FROM {O} WHERE {K} = :id")));
        own.bind(QStringLiteral(":id"), id).exec();
        Query row(m_db, sql(m_kind, QStringLiteral("DELETE FROM {T} WHERE {K} = :id")));
        row.bind(QStringLiteral(":id"), id).exec();
    }
    tx.commit();
    return !inUse;
}

} // namespace vxr
