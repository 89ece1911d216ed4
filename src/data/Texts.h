#pragma once

#include <QString>

// Texts that several windows show. A text that one service raises lives with
// that service; a text of one window lives in that window.
namespace vxr::texts {

inline const QString ProductTitle = QStringLiteral("Vexaro服装会员管理系统");
inline const QString ApplicationTitle = QStringLiteral("Vexaro会员管理系统");

// The captions of the free member columns User_LikeColor, User_Size, User_Yaowei.
inline const QString LikeColorCaption = QStringLiteral("爱好颜色");
inline const QString SizeCaption = QStringLiteral("码号");
inline const QString YaoweiCaption = QStringLiteral("腰围");

inline const QString MakerContact =
        QStringLiteral("  客服电话：400-800-1234  网址：www.vexaro.example");
inline const QString Greeting = QStringLiteral("欢迎使用Vexaro系列软件") + MakerContact;
inline const QString ConnectionError =
        QStringLiteral("程序出现错误，错误号0503，请与Vexaro软件联系。") + MakerContact;

inline const QString NotAdministrator = QStringLiteral("你不是管理员，无此权限！");

// Loading a member by card.
inline const QString CardEmpty = QStringLiteral("卡号不能为空！");
inline const QString MemberNotFound = QStringLiteral("没有找到该用户");

// A posted sale looked up by its number (reprints, returns).
inline const QString SaleNotFound = QStringLiteral("没有找到这笔销售，请核对流水号！");

// Amounts.
inline const QString MoneyOutOfRange = QStringLiteral("金额超出范围，请检查数量和价格。");
// A text that passed the numeric check but is no number (a lone point, two points).
inline QString conversionError(const QString &text)
{
    return QStringLiteral("“%1”不是有效的数值。").arg(text);
}
inline QString tooManyDecimals(const QString &text)
{
    return QStringLiteral("“%1”的小数位数太多，金额最多保留四位小数。").arg(text);
}

// Printing.
inline const QString PrintError = QStringLiteral("打印小票错误，请查看小票打印机设置！");

// The database was busy (another till or program writing) for longer than the
// program waits; nothing was written.
inline const QString DatabaseBusy =
        QStringLiteral("数据库正忙（另一台收银机或程序正在写入），本次操作没有保存，请稍后再试。");

} // namespace vxr::texts
