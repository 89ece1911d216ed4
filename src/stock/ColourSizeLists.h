#pragma once

#include <QList>
#include <QString>

namespace vxr {

class Database;

// One colour or size as its list shows it.
struct ListEntry
{
    qint64 id = 0;
    QString name;
    int order = 0;
    bool shown = true;
    bool used = false; // some barcode has it
};

// The colours (SL_Color) and sizes (SL_Size) of the stock, with their order and
// whether they are offered (VxrColor, VxrSize). Names are unique in their list,
// hidden rows included. A row some barcode uses is never deleted: removing it
// hides it, so the barcodes keep their colour and size.
class ColourSizeList
{
public:
    enum class Kind { Colour, Size };
    static constexpr int MaxName = 20;

    ColourSizeList(const Database &db, Kind kind) : m_db(db), m_kind(kind) { }

    // In their order (then by key); the hidden ones only when asked.
    QList<ListEntry> entries(bool withHidden = true) const;
    // Raises Refusal (an empty name, one too long, one already in the list).
    qint64 add(const QString &typed, int order) const;
    void change(qint64 id, const QString &typed, int order, bool shown) const;
    // Deletes an unused row; hides a used one. Returns true when it was deleted.
    bool remove(qint64 id) const;

    QString what() const; // "颜色" or "尺码"
    QString emptyMessage() const;
    QString tooLongMessage() const;
    QString takenMessage(const QString &name) const;
    QString notFoundMessage() const;

private:
    QString checkedName(const QString &typed, qint64 id) const;

    const Database &m_db;
    Kind m_kind;
};

} // namespace vxr
