#pragma once

#include "InputChecks.h"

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
// What was typed is repeated with its control characters made visible, and no
// more of it than a message can hold (a paste may bring thousands of characters).
inline QString conversionError(const QString &text)
{
    return QStringLiteral("“%1”不是有效的数值。").arg(quotedTyped(text));
}
inline QString tooManyDecimals(const QString &text)
{
    return QStringLiteral("“%1”的小数位数太多，金额最多保留四位小数。").arg(quotedTyped(text));
}
// An amount a person typed with a third decimal: money is typed to the cent.
inline QString beyondCents(const QString &text)
{
    return QStringLiteral("“%1”的小数位数太多，输入的金额最多两位小数（到分）。")
            .arg(quotedTyped(text));
}

// Printing.
inline const QString PrintError = QStringLiteral("打印小票错误，请查看小票打印机设置！");

// The database was busy (another till or program writing) for longer than the
// program waits; nothing was written.
inline const QString DatabaseBusy =
        QStringLiteral("数据库正忙（另一台收银机或程序正在写入），本次操作没有保存，请稍后再试。");

// Database failures, in the program's words; the database's own text goes with
// them as their detail.
inline const QString DatabaseFailed =
        QStringLiteral("数据库出错，本次操作没有完成，也没有保存任何改动。");
inline const QString DatabaseDamaged = QStringLiteral(
        "数据库文件已损坏，无法继续读写。请管理员用【工具】菜单中的【恢复】，以最近的备份恢复数据库。");
inline QString damagedFile(const QString &file)
{
    return QStringLiteral("数据库文件 %1 已损坏，或者不是店里的数据库。请用最近的备份恢复："
                          "【工具】菜单中的【恢复】，或者 vxr-backup --restore。")
            .arg(file);
}
inline const QString ServerUnreachable =
        QStringLiteral("无法连接到店里的服务器，请检查网络或服务器，然后再试。");
inline QString fileUnreachable(const QString &file)
{
    return QStringLiteral(
                   "无法读写店里的数据库文件 %1，请检查它所在的文件夹（或网络共享）是否可用，"
                   "然后再试。")
            .arg(file);
}
inline const QString CommitUnknown = QStringLiteral(
        "保存时与数据库的连接中断了，暂时无法确定本次操作是否已经保存。请检查网络或服务器，然后再试一次。");
// After the answer to a commit was lost and the database then said the work
// is not in it.
inline const QString NotSavedConnectionLost =
        QStringLiteral("与数据库的连接中断了，本次操作没有保存，可以重试。");
inline const QString DiskFull =
        QStringLiteral("磁盘已满，本次操作没有保存。请腾出磁盘空间后再试。");
inline const QString DatabaseReadOnly =
        QStringLiteral("数据库文件只能读取、不能写入（请检查文件的权限），本次操作没有保存。");

} // namespace vxr::texts
