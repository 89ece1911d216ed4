#pragma once

#include "data/Money.h"

#include <QList>
#include <QString>

#include <optional>

namespace vxr {

class Database;
class Query;

// An article as an administrator types it; the four stock counters are never
// typed, only postings move them.
struct ArticleInput
{
    QString number; // 货号
    QString name; // 货名
    QString price; // 零售价, as typed
    qint64 categoryId = 0;
    qint64 brandId = 0;
    QString memo;
};

struct Article
{
    qint64 id = 0;
    QString number, name, memo;
    Money price;
    qint64 categoryId = 0, brandId = 0;
    Money sold, inStock, amountSold, stockValue; // the counters, as the postings left them
};

struct Style
{
    qint64 id = 0;
    qint64 articleId = 0;
    QString number; // 款号
    QString style; // 款型
};

// A ticked cell of a style's colour × size grid: the barcode typed or scanned
// for it, or empty for one the program makes.
struct GridCell
{
    qint64 colourId = 0;
    qint64 sizeId = 0;
    QString barcode;
};

struct BarcodeRow
{
    qint64 id = 0;
    QString barcode;
    qint64 colourId = 0, sizeId = 0;
};

// A barcode with what it stands for, as the goods-in lines show it.
struct BarcodeInfo
{
    qint64 id = 0;
    QString barcode, articleNumber, articleName, styleNumber, colour, size;
    qint64 colourId = 0, sizeId = 0;
};

// 货品资料: articles (Pro_Huo), their styles (Pro_Kuan) and the barcodes of a
// style per colour and size (Pro_Tiao). Article and style numbers are unique,
// and so are barcodes, which the refusals name the holder of. Each write is one
// transaction; a refusal leaves nothing written.
class Articles
{
public:
    static constexpr int MaxBarcode = 30;

    explicit Articles(const Database &db) : m_db(db) { }

    qint64 add(const ArticleInput &input) const;
    void change(qint64 articleId, const ArticleInput &input) const;
    std::optional<Article> article(qint64 articleId) const;
    // Articles whose 货号, 货名, 款号 or barcode holds the text, by 货号; at most limit.
    QList<Article> search(const QString &text, int limit = 200) const;

    qint64 addStyle(qint64 articleId, const QString &number, const QString &style) const;
    QList<Style> styles(qint64 articleId) const;

    // One barcode per cell, all or none. Returns their keys, in the cells' order.
    QList<qint64> createBarcodes(qint64 styleId, const QList<GridCell> &cells) const;
    QList<BarcodeRow> barcodes(qint64 styleId) const;
    // The barcode scanned (the first row that has it); nothing when none has.
    std::optional<BarcodeInfo> byBarcode(const QString &code) const;
    // Every barcode of the style with that 款号.
    QList<BarcodeInfo> ofStyle(const QString &styleNumber) const;

    // A typed barcode as it is stored, or Refusal: too long, or a blank or any
    // character but digits, letters and - . _ / +.
    static QString checkedBarcode(const QString &typed);
    // The EAN-13 of twelve digits: them and their check digit.
    static QString ean13(const QString &twelveDigits);

    static QString priceMessage();
    static QString barcodeTakenMessage(const QString &barcode, const QString &article,
                                       const QString &style, const QString &colour,
                                       const QString &size);

private:
    QString checkedNumber(const QString &typed, qint64 articleId) const;
    void bindChecked(Query &q, const ArticleInput &input, qint64 articleId) const;
    QString nextGenerated() const;

    const Database &m_db;
};

} // namespace vxr
