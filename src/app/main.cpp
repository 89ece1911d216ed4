// vxr-member: the shop's member and till program.

#include "app/StartOptions.h"
#include "app/WindowRegistry.h"
#include "app/ui/TNewShopForm.h"
#include "data/AppContext.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/LoginContext.h"
#include "data/PrivateFiles.h"
#include "data/ShopSettings.h"
#include "data/Texts.h"
#include "widgets/BusyCursor.h"
#include "widgets/QtMessages.h"
#include "widgets/Translations.h"

#include <QApplication>
#include <QFont>
#include <QTextStream>

#include <cstdio>

using namespace vxr;

namespace {

void print(const QString &text, FILE *stream)
{
    QTextStream(stream) << text;
}

} // namespace

int main(int argc, char *argv[])
{
    // Members' personal data: whatever this process makes is its owner's alone.
    keepNewFilesPrivate();
    {
        // --version and --help answer on a terminal without a display, before
        // the windowing system is needed.
        QCoreApplication probe(argc, argv);
        const CommandLine asked = readCommandLine(QCoreApplication::arguments());
        if (asked.action == CommandLine::Action::ShowVersion
            || asked.action == CommandLine::Action::ShowHelp) {
            print(asked.text, stdout);
            return 0;
        }
    }

    QApplication app(argc, argv);
    // Read again now that Qt has taken its own options (-platform and the like).
    const CommandLine commandLine = readCommandLine(QCoreApplication::arguments());
    if (commandLine.action != CommandLine::Action::Start) {
        print(commandLine.text, stderr);
        return 2;
    }
    // The application title. Not the display name: Qt would append that to every
    // window caption, and the captions are the windows' own.
    QApplication::setApplicationName(texts::ApplicationTitle);
    // Lets the desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.vexaro.Member"));
    installChineseTranslations(app);
    // Receipts ask for the Kai face by its Chinese name, which fontconfig does not know.
    QFont::insertSubstitution(QStringLiteral("楷体"), QStringLiteral("AR PL UKai CN"));
    // Chinese window text in a plain sans face; left to itself fontconfig may pick
    // the Kai face for Han characters.
    QFont uiFont = QApplication::font();
    uiFont.setFamilies({ uiFont.family(), QStringLiteral("Noto Sans CJK SC") });
    QApplication::setFont(uiFont);

    QtMessages messages;
    const std::optional<ConnectionSettings> chosen =
            chooseDatabase(commandLine.dataFolder, EnvironmentSettings::read(),
                           [&messages](const QString &filePath) {
                               TNewShopForm form(messages, filePath);
                               return form.exec() == QDialog::Accepted;
                           });
    if (!chosen)
        return 0;

    Database db(*chosen);
    showBusyWhileWaiting(db);
    ShopSettings settings;
    LoginContext login;
    SystemClock clock;
    AppContext context { db, settings, login, messages, clock };

    WindowRegistry registry(context, [&db](int exitCode) {
        db.close();
        QCoreApplication::exit(exitCode);
    });
    registry.setDataFolder(dataFolderOf(commandLine.dataFolder));
    registry.start();
    return QApplication::exec();
}
