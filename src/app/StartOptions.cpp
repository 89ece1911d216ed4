#include "StartOptions.h"

#include "VxrVersion.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace vxr {

namespace {

// "~" and "~/…" as a shell would read them; "~user" is left as it is.
QString expandHome(const QString &path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace

QString versionText()
{
    return QStringLiteral("vxr-member ") + ProgramVersion;
}

CommandLine readCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("Vexaro服装会员管理系统：会员、消费与收银。\n"
                           "不带参数时使用当前文件夹中的数据库 VXR_Member.vxr。"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption data(
            QStringLiteral("data"),
            QStringLiteral("使用文件夹 DIR 中的数据库 VXR_Member.vxr；文件夹中还没有数据库时，"
                           "程序提供创建新店铺。"),
            QStringLiteral("DIR"));
    parser.addOption(data);

    CommandLine result;
    const bool parsed = parser.parse(arguments);
    // Asked for help or the version: that is the answer, whatever else was typed.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.action = CommandLine::Action::ShowHelp;
        result.text = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::ShowVersion;
        result.text = versionText() + QLatin1Char('\n');
        return result;
    }
    QString problem;
    if (!parsed)
        problem = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        problem = QStringLiteral("多余的参数：%1")
                          .arg(parser.positionalArguments().join(QLatin1Char(' ')));
    else if (parser.isSet(data) && parser.value(data).trimmed().isEmpty())
        problem = QStringLiteral("--data 需要一个文件夹。");
    if (!problem.isEmpty()) {
        result.action = CommandLine::Action::Refuse;
        result.text = QStringLiteral("参数不正确：%1\n\n").arg(problem) + parser.helpText();
        return result;
    }
    if (parser.isSet(data))
        result.dataFolder =
                QDir::cleanPath(QFileInfo(expandHome(parser.value(data))).absoluteFilePath());
    return result;
}

QString dataFolderOf(const QString &dataFolder)
{
    return dataFolder.isEmpty() ? QDir::currentPath() : dataFolder;
}

std::optional<ConnectionSettings> chooseDatabase(const QString &dataFolder,
                                                 const EnvironmentSettings &environment,
                                                 const NewShopOffer &offerNewShop)
{
    const QString folder = dataFolderOf(dataFolder);
    const auto saved = [&folder, &environment] {
        return environment.over(connectionfile::load(folder).value_or(ConnectionSettings()));
    };
    ConnectionSettings settings = saved();
    if (dataFolder.isEmpty() || settings.kind != DatabaseKind::File)
        return settings;
    settings.filePath = QDir(dataFolder).filePath(ConnectionSettings().filePath);
    // Anything of that name counts as the database, even a folder: what cannot
    // be opened is reported as before, never replaced by a new shop.
    if (QFileInfo::exists(settings.filePath))
        return settings;
    if (!offerNewShop(settings.filePath))
        return std::nullopt;
    // The offer may have chosen the shop's server instead of a new file.
    const ConnectionSettings chosen = saved();
    return chosen.kind == DatabaseKind::Server ? chosen : settings;
}

} // namespace vxr
