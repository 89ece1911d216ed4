/*
 * Searches goods for sales modes "1" and "2". Mode 1 reads the catalogue view, and mode 2 reads
 * the barcode table joined to its style, article, colour, size, brand and category. run builds the
 * search SQL from the trimmed filter fields and hands it, with named bindings, to a paged model.
 * tagProducts looks up price-tag data for a list of codes, and categories and brands fill the
 * filter lists. Any other mode has no search: run clears the model, codeColumn is empty and
 * tagProducts returns nothing.
 */
#include "GoodsSearch.h"

#include "data/Database.h"
#include "data/PagedQueryModel.h"
#include "data/Query.h"

namespace vxr {

namespace {

const QString kCatalogueMode = QStringLiteral("1");
const QString kStockMode = QStringLiteral("2");

const QString kCatalogueQuery = QStringLiteral(
        "select pro2id as 序号, Pro2Card as 编码, Pro2Name as 产品名, ProSortName as "
        "分类, BrandName as 品牌 from Pro2_View_All");
// Inner joins drop barcodes whose style or article row is missing. Left joins keep barcodes
// without a colour, size, brand or category, with those columns null.
const QString kStockQuery = QStringLiteral(
        "select PH.Pro_HuoCard as 货号, PH.Pro_HuoName as 货名, PK.Pro_KuanCard as 款号, "
        "PK.Pro_KuanXing as 款型, SP.ProSortName as 类名, SB.BrandName as 品牌, SC.ColorName as "
        "颜色, SS.SizeName as 尺码, PT.Pro_TiaoTiaoMa as 条码 from Pro_Tiao PT "
        "inner join Pro_Kuan PK on PT.Pro_KuanID = PK.Pro_KuanID "
        "inner join Pro_Huo PH on PH.Pro_HuoID = PK.Pro_HuoID "
        "left join SL_Color SC on PT.Pro_TiaoColorID = SC.ColorID "
        "left join SL_Size SS on SS.SizeID = PT.Pro_TiaoSizeID "
        "left join SL_Brand SB on PH.Pro_BrankID = SB.BrandID "
        "left join SL_ProSort SP on SP.ProSortID = PH.Pro_SordID");

} // namespace

bool GoodsSearch::hasSearch(const QString &salesMode)
{
    return salesMode == kCatalogueMode || salesMode == kStockMode;
}

QString GoodsSearch::codeColumn(const QString &salesMode)
{
    // Names the result column that holds each row's code: 编码 in catalogue mode and 条码 in stock
    // mode.
    if (salesMode == kCatalogueMode)
        return QStringLiteral("编码");
    if (salesMode == kStockMode)
        return QStringLiteral("条码");
    return {};
}

QStringList GoodsSearch::names(const QString &sql, const QString &column) const
{
    Query q(m_db, sql);
    q.exec();
    QStringList list;
    // Each row's value is read by column name; an empty table gives an empty list.
    while (q.next())
        list << q.text(column);
    return list;
}

QStringList GoodsSearch::categories() const
{
    // Categories and brands are listed in the order of their IDs.
    return names(QStringLiteral("select ProSortName from SL_ProSort order by ProSortID"),
                 QStringLiteral("ProSortName"));
}

QStringList GoodsSearch::brands() const
{
    return names(QStringLiteral("select BrandName from SL_Brand order by BrandID"),
                 QStringLiteral("BrandName"));
}

void GoodsSearch::run(PagedQueryModel &model, const QString &salesMode, const Filter &filter) const
{
    if (!hasSearch(salesMode)) {
        model.clear();
        return;
    }
    const bool catalogue = salesMode == kCatalogueMode;
    QStringList conditions;
    PagedQueryModel::Bindings bindings;
    const QString name = filter.name.trimmed();
    if (!name.isEmpty()) {
        // The typed name is a pattern: a "%" or "_" in it matches as a wildcard.
        const bool beginsWith = !catalogue && filter.match == NameMatch::BeginsWith;
        conditions << QString(
                (catalogue ? QStringLiteral("Pro2Name ") : QStringLiteral("PH.Pro_HuoName "))
                + m_db.dialect().containsOperator() + QStringLiteral(" :name"));
        // For example, the name 衬衫 gives %衬衫% for a contains match and 衬衫% for begins-with.
        const QString pattern =
                (beginsWith ? QString() : QStringLiteral("%")) + name + QStringLiteral("%");
        bindings.append({ QStringLiteral(":name"), pattern });
    }
    // Category and brand are exact matches on the trimmed text, and a blank one adds no condition.
    if (!filter.category.trimmed().isEmpty()) {
        conditions << (catalogue ? QStringLiteral("ProSortName = :sort")
                                 : QStringLiteral("SP.ProSortName = :sort"));
        bindings.append({ QStringLiteral(":sort"), QVariant(filter.category.trimmed()) });
    }
    if (!filter.brand.trimmed().isEmpty()) {
        conditions << (catalogue ? QStringLiteral("BrandName = :brand")
                                 : QStringLiteral("SB.BrandName = :brand"));
        bindings.append({ QStringLiteral(":brand"), QVariant(filter.brand.trimmed()) });
    }
    QString sql = catalogue ? kCatalogueQuery : kStockQuery;
    // Every condition must hold together: a name and a brand in catalogue mode give where
    // Pro2Name, the dialect's contains operator, :name, then and BrandName = :brand.
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    // Pages need a total order; the table's key keeps the order rows were entered.
    sql += catalogue ? QStringLiteral(" order by Pro2ID")
                     : QStringLiteral(" order by PT.Pro_TiaoID");
    model.setQuery(m_db, sql, bindings);
}

QList<TagProduct> GoodsSearch::tagProducts(const QString &salesMode, const QStringList &codes) const
{
    if (!hasSearch(salesMode))
        return {};
    const bool catalogue = salesMode == kCatalogueMode;
    // A barcode names its article's name and price and its own colour and size.
    Query q(m_db,
            catalogue ? QStringLiteral("select Pro2Card as Code, Pro2Name as Name, Pro2ShouJia as "
                                       "Price, BrandName, '' as SizeName, '' as ColorName from "
                                       "Pro2_View_All where Pro2Card = :code order by Pro2ID")
                      : QStringLiteral("select PT.Pro_TiaoTiaoMa as Code, PH.Pro_HuoName as Name, "
                                       "PH.Pro_ShouJia as Price, SB.BrandName, SS.SizeName, "
                                       "SC.ColorName from Pro_Tiao PT "
                                       "inner join Pro_Kuan PK on PT.Pro_KuanID = PK.Pro_KuanID "
                                       "inner join Pro_Huo PH on PH.Pro_HuoID = PK.Pro_HuoID "
                                       "left join SL_Color SC on PT.Pro_TiaoColorID = SC.ColorID "
                                       "left join SL_Size SS on SS.SizeID = PT.Pro_TiaoSizeID "
                                       "left join SL_Brand SB on PH.Pro_BrankID = SB.BrandID "
                                       "where PT.Pro_TiaoTiaoMa = :code order by PT.Pro_TiaoID"));
    QList<TagProduct> tags;
    for (const QString &code : codes) {
        // One statement is reused: it is bound again and run once for each code.
        q.bind(QStringLiteral(":code"), code).exec();
        // Only the first row is taken, which is the one with the lowest ID. A code with no row is
        // skipped, so the result can be shorter than codes, and a code listed twice gives two
        // tags.
        if (!q.next())
            continue;
        TagProduct tag;
        tag.code = q.text(QStringLiteral("Code")).trimmed();
        tag.name = q.text(QStringLiteral("Name")).trimmed();
        // Price is read as money, and the other columns as trimmed text; catalogue rows have an
        // empty size and colour.
        tag.price = q.money(QStringLiteral("Price"));
        tag.brand = q.text(QStringLiteral("BrandName")).trimmed();
        tag.size = q.text(QStringLiteral("SizeName")).trimmed();
        tag.colour = q.text(QStringLiteral("ColorName")).trimmed();
        tags.append(tag);
    }
    return tags;
}

} // namespace vxr
