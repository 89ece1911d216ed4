#include "MemberListSheet.h"

#include "export/TableSource.h"

namespace vxr {

ExportSheet memberListSheet(const PagedQueryModel &list)
{
    // 序号 卡号 姓名 性别 积分 消费金额 储值金额 出生日期 职业 文化程度 爱好颜色 码号 腰围 电话
    // 手机 时间
    using K = ColumnKind;
    ExportSheet sheet;
    sheet.name = QStringLiteral("会员");
    sheet.rows = TableSource::ofGrid(list,
                                     { K::Whole, K::Text, K::Text, K::Text, K::Whole, K::Money,
                                       K::Money, K::Date, K::Text, K::Text, K::Text, K::Text,
                                       K::Text, K::Text, K::Text, K::DateTime });
    return sheet;
}

} // namespace vxr
