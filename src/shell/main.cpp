#include "database/DMAuto.h"
#include "database/DatabasePassword.h"

#include <QApplication>
#include <QTextStream>

#include <exception>

// Start-up of Morvalis. Until the main window exists the program opens its
// data folder and database, reports the outcome and ends.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QTextStream out(stdout);
    mv::TDMA::Ui ui;
    ui.setStatusText = [&out](const QString &text) {
        out << text << Qt::endl;
    };
    ui.askYesNo = [&out](const QString &question) {
        out << question << Qt::endl;
        return false;
    };
    ui.showDatabaseSettings = [] {
    };
    mv::TDMA dataModule(QCoreApplication::applicationDirPath(), ui, &mv::databasePassword);
    try {
        dataModule.DataModuleCreate();
    } catch (const mv::DatabaseError &e) {
        QTextStream(stderr) << e.message() << Qt::endl;
    } catch (const std::exception &e) {
        QTextStream(stderr) << QString::fromUtf8(e.what()) << Qt::endl;
    }
    return 0;
}
