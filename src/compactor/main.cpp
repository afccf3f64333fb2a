#include "compactor/Compactor.h"
#include "password/DatabasePassword.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <csignal>
#include <cstdio>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Without a screen (a service, a test, a session without a display) the
// message goes to the error output only.
bool canShowWindows() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal")
        return false;
    return !platform.isEmpty() || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

void report(int argc, char **argv, const QString &message) {
    std::fputs(message.toUtf8().append('\n').constData(), stderr);
    if (!canShowWindows())
        return;
    QApplication app(argc, argv);
    QMessageBox box(QMessageBox::Critical, u"zimbrel"_s, message);
    box.addButton(u"ОК"_s, QMessageBox::AcceptRole);
    box.exec();
}

} // namespace

// zimbrel: compacts the database file named on its command line, relative to
// its working directory, and shows nothing unless that fails. It always
// ends with code 0: the program that starts it does not wait for it.
int main(int argc, char **argv) {
    // Over a file-size limit a write fails instead of killing the process,
    // so the copy is removed and the database stays as it was.
    std::signal(SIGXFSZ, SIG_IGN);
    // The path is the rest of the command line; its blanks are kept
    // ("morvalis.mde "), the lookup ignores the trailing ones.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    try {
        const QString path = mv::resolveDatabaseName(QDir::currentPath(), arguments.join(u' '));
        mv::compactDatabaseFile(path, mv::databasePassword());
    } catch (const std::exception &e) {
        report(argc, argv, mv::userMessageOf(e));
    }
    return 0;
}
