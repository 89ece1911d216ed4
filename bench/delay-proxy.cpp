// vxr-delay-proxy: a slow link to the shop's server, for trying the program by hand.
//
//   vxr-delay-proxy TARGET_HOST:PORT [DELAY_MS]   prints the port to connect to

#include "DelayProxy.h"

#include <QCoreApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const qsizetype colon = args.isEmpty() ? -1 : args.first().lastIndexOf(QLatin1Char(':'));
    if (args.isEmpty() || args.size() > 2 || colon <= 0) {
        std::fprintf(stderr, "usage: vxr-delay-proxy TARGET_HOST:PORT [DELAY_MS]\n");
        return 2;
    }
    const int delay = args.size() > 1 ? args[1].toInt() : 20;
    DelayProxy proxy(args.first().left(colon), args.first().mid(colon + 1).toInt(), delay);
    if (proxy.port() == 0)
        return 1;
    std::printf("%d\n", proxy.port());
    std::fflush(stdout);
    // Until it is stopped (Ctrl+C, kill).
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    int received = 0;
    sigwait(&stop, &received);
    return 0;
}
