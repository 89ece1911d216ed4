#pragma once

#include "data/ConnectionFile.h"
#include "data/Database.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vxr {

// What the command line asks of vxr-member.
struct CommandLine
{
    enum class Action {
        Start, // start the program
        ShowVersion, // print text and end
        ShowHelp, // print text and end
        Refuse, // print text on the error stream and end
    };
    Action action = Action::Start;
    // The folder of --data, absolute, with a leading "~" read as the home folder
    // (a desktop entry passes it unexpanded). Empty: the working folder, as ever.
    QString dataFolder;
    QString text;
};

// Reads the arguments as QCoreApplication::arguments() gives them, the
// program's own path first.
CommandLine readCommandLine(const QStringList &arguments);

// The version line of --version.
QString versionText();

// Asked when the data folder holds no shop database and its settings file names
// no server: lets the operator create a shop file at filePath, or connect to the
// shop's server (the choice is then kept in the settings file). True when either
// was done, false when the operator declined.
using NewShopOffer = std::function<bool(const QString &filePath)>;

// The database to start with. The data folder is --data, or the working folder
// without it; its settings file (VXR_Member.ini) may name the shop's server, and
// what the environment sets wins over it (VXR_DB_KIND, VXR_DB_FILE, libpq's PG…
// variables). Without --data and without a settings file it is the one the
// environment names (VXR_Member.vxr in the working folder unless VXR_DB_KIND or
// VXR_DB_FILE say otherwise), exactly as the program has always run: a missing
// file is for the login window to report. With --data, VXR_Member.vxr in that
// folder; when nothing is there the offer is made, and nothing is returned when it
// is declined, so the program ends. A server database is used as it is, folder or
// not. Creates nothing itself.
std::optional<ConnectionSettings> chooseDatabase(const QString &dataFolder,
                                                 const EnvironmentSettings &environment,
                                                 const NewShopOffer &offerNewShop);

// The folder whose settings file the program reads: --data, or the working folder.
QString dataFolderOf(const QString &dataFolder);

} // namespace vxr
