// vxr-member: the shop's member and till program.

#include "app/WindowRegistry.h"
#include "data/AppContext.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/LoginContext.h"
#include "data/ShopSettings.h"
#include "data/Texts.h"
#include "widgets/BusyCursor.h"
#include "widgets/QtMessages.h"
#include "widgets/Translations.h"

#include <QApplication>
#include <QFont>

using namespace vxr;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The application title. Not the display name: Qt would append that to every
    // window caption, and the captions are the windows' own.
    QApplication::setApplicationName(texts::ApplicationTitle);
    installChineseTranslations(app);
    // Receipts ask for the Kai face by its Chinese name, which fontconfig does not know.
    QFont::insertSubstitution(QStringLiteral("楷体"), QStringLiteral("AR PL UKai CN"));
    // Chinese window text in a plain sans face; left to itself fontconfig may pick
    // the Kai face for Han characters.
    QFont uiFont = QApplication::font();
    uiFont.setFamilies({ uiFont.family(), QStringLiteral("Noto Sans CJK SC") });
    QApplication::setFont(uiFont);

    Database db(ConnectionSettings::fromEnvironment());
    showBusyWhileWaiting(db);
    ShopSettings settings;
    LoginContext login;
    QtMessages messages;
    SystemClock clock;
    AppContext context { db, settings, login, messages, clock };

    WindowRegistry registry(context, [&db](int exitCode) {
        db.close();
        QCoreApplication::exit(exitCode);
    });
    registry.start();
    return app.exec();
}
