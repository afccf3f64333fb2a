#pragma once

#include "database/DataFolder.h"
#include "platform/data/ChangeFeed.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/storage/Database.h"
#include "platform/storage/DatabaseLock.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace mv {

// The system's input/output error: a folder the program needs cannot be
// entered.
class InOutError : public Error {
public:
    explicit InOutError(const QString &message) : Error(message) {}
};

// The data module: owns the one database connection of the program and
// every table object, query and data source that more than one window uses.
//
// It is created once at start-up. DataModuleCreate() finds the database
// (asking the user through `Ui` when it is missing), opens it and every
// table object in a fixed order, and writes the outcome into the main
// window's status text. Errors (missing data folder, a file that cannot be
// opened, a table object that cannot be opened) are raised to the caller,
// which shows them with the standard error message; a connection opened
// before a failing table object stays open.
class TDMA : public QObject {
    Q_OBJECT
public:
    // What the data module needs of the windows around it.
    struct Ui {
        std::function<void(const QString &)> setStatusText; // main window's status bar
        std::function<bool(const QString &)> askYesNo;      // confirmation, true on Yes
        // The settings dialog, shown modal on its database page only.
        std::function<void()> showDatabaseSettings;
    };

    // `programDir` is the folder that holds the program; its subfolder
    // "Data" is the data folder. `password` gives the database password.
    TDMA(QString programDir, Ui ui, std::function<QString()> password, QObject *parent = nullptr);
    // The data folder by the full rule: "Data" beside the program when it is
    // there, else the per-user folder, made ready on the way.
    TDMA(DataFolderPlaces places, Ui ui, std::function<QString()> password, QObject *parent = nullptr);
    ~TDMA() override;

    void DataModuleCreate();
    // Reads Data.ini, section "path", key "baza" (empty by default) into
    // DbPath; a relative path is taken from the data folder.
    void ReadIniFile_Conf();
    // Opens the connection and then every table object, in the fixed order.
    void OpenDataSets();
    // Closes every table object and the connection and lets go of the
    // database lock (a restore replaces the file afterwards).
    void closeConnection() { closeAll(); }

    // The data folder, found by DataModuleCreate() (empty before, or when it
    // is missing). Files named without a folder (report templates, layouts)
    // are taken from here; the process's working directory is never changed.
    const QString &DataDir() const { return dataDir_; }
    const QString &DbPath() const { return dbPath_; }
    // The open connection, or nullptr when no database is open.
    Database *ADOConnection() const { return connection_.get(); }
    bool isConnected() const { return connection_ != nullptr; }
    // The database password the module opens its file with.
    QString databasePassword() const { return password_(); }

    // The statement object on the connection.
    std::int64_t ADOCommand(const QString &jetSql, const Params &params = {});

    // Full path of Data.ini in the data folder.
    QString dataIniPath() const;

    // Table objects and their data sources, in the order they are opened.
    DataSet ADOTBaza{QStringLiteral("ADOTBaza")};
    DataSet ADOTSprGroup{QStringLiteral("ADOTSprGroup")};
    DataSet ADOTSprKlient{QStringLiteral("ADOTSprKlient")};
    DataSet ADOTSprKlientProd{QStringLiteral("ADOTSprKlientProd")};
    DataSet ADOTSprKlientPokup{QStringLiteral("ADOTSprKlientPokup")};
    DataSet ADOTSprKlientDover{QStringLiteral("ADOTSprKlientDover")};
    DataSet ADOTFirm{QStringLiteral("ADOTFirm")};
    DataSet ADOTInputSchet{QStringLiteral("ADOTInputSchet")};
    DataSet ADOTOst{QStringLiteral("ADOTOst")};
    DataSet ADOTConfig{QStringLiteral("ADOTConfig")};
    DataSet ADOTMat{QStringLiteral("ADOTMat")};
    DataSet ADOTSprPodrazd{QStringLiteral("ADOTSprPodrazd")};
    DataSet ADOTSprPodrazd2{QStringLiteral("ADOTSprPodrazd2")};
    DataSet MemRealDoc{QStringLiteral("MemRealDoc")};
    DataSet ADOTSprEdIzm{QStringLiteral("ADOTSprEdIzm")};
    DataSet ADOTSprText{QStringLiteral("ADOTSprText")};
    DataSet ADOTSprUE{QStringLiteral("ADOTSprUE")};
    DataSet ADOQTecUE{QStringLiteral("ADOQTecUE")};
    DataSet ADOQListTable{QStringLiteral("ADOQListTable")};
    DataSet ADOTSprDocUL{QStringLiteral("ADOTSprDocUL")};
    DataSet ADOTSprREG{QStringLiteral("ADOTSprREG")};
    DataSet ADOTSprRaion{QStringLiteral("ADOTSprRaion")};
    DataSet ADOTSprNasel{QStringLiteral("ADOTSprNasel")};
    DataSet ADOTSprStreet{QStringLiteral("ADOTSprStreet")};
    DataSet ADOTSprModel{QStringLiteral("ADOTSprModel")};
    DataSet ADOTSprCreator{QStringLiteral("ADOTSprCreator")};
    DataSet ADOTSprKateg{QStringLiteral("ADOTSprKateg")};
    DataSet ADOTSprColor{QStringLiteral("ADOTSprColor")};

    DataSource DSBaza{&ADOTBaza};
    DataSource DSSprGroup{&ADOTSprGroup};
    DataSource DSSprKlient{&ADOTSprKlient};
    DataSource DSSprKlientProd{&ADOTSprKlientProd};
    DataSource DSSprKlientPokup{&ADOTSprKlientPokup};
    DataSource DSSprKlientDover{&ADOTSprKlientDover};
    DataSource DSFirm{&ADOTFirm};
    DataSource DSInput{&ADOTInputSchet};
    DataSource DSOst{&ADOTOst};
    DataSource DSConfig{&ADOTConfig};
    DataSource DSMat{&ADOTMat};
    DataSource DSPodrazd{&ADOTSprPodrazd};
    DataSource DSPodrazd2{&ADOTSprPodrazd2};
    DataSource DSMemRealDoc{&MemRealDoc};
    DataSource DSSprEdIzm{&ADOTSprEdIzm};
    DataSource DSSprText{&ADOTSprText};
    DataSource DSSprUE{&ADOTSprUE};
    DataSource DSTecUE{&ADOQTecUE};
    DataSource DSListTable{&ADOQListTable};
    DataSource DSSprDocUL{&ADOTSprDocUL};
    DataSource DSSprREG{&ADOTSprREG};
    DataSource DSSprRaion{&ADOTSprRaion};
    DataSource DSSprNasel{&ADOTSprNasel};
    DataSource DSSprStreet{&ADOTSprStreet};
    DataSource DSSprModel{&ADOTSprModel};
    DataSource DSSprCreator{&ADOTSprCreator};
    DataSource DSSprKateg{&ADOTSprKateg};
    DataSource DSSprColor{&ADOTSprColor};

    // --- A lost server connection ---
    // True from the moment a statement finds the server gone until the
    // connection is restored.
    bool isConnectionLost() const { return outage_; }
    // Tries to connect again at once (the "Повторить" action, and each
    // automatic attempt); true when the connection is back, the session
    // restored and the table objects re-read.
    bool retryConnection();
    // The pauses before the automatic attempts, in milliseconds, growing;
    // after the last one the user retries by hand.
    void setReconnectPauses(std::vector<int> pauses) { reconnectPauses_ = std::move(pauses); }
    // On a server database: follows the writes of other workstations into
    // the document and goods registers (null on the embedded engine, and
    // before the connection opens).
    ChangeFeed *changeFeed() const { return changeFeed_.get(); }

    // The data-change guard of the document register and the goods grid.
    void DSBazaDataChange();
    void DSMatDataChange();
    // The calculated sums of a goods row and of a sale line.
    static void ADOTMatCalcFields(CalcRecord &record);
    static void MemRealDocCalcFields(CalcRecord &record);

Q_SIGNALS:
    // Once per outage, when a statement first finds the server gone.
    void connectionLost();
    // When the connection is back and the table objects are re-read.
    void connectionRestored();

private:
    // Every table object, query and in-memory table, in the order they open.
    std::vector<DataSet *> openOrder();
    void onConnectionLost();
    void scheduleReconnect();
    void reopenAfterReconnect();
    void configureDataSets();
    void locateDataFolder();
    void takeDatabaseLock(DatabaseLock &lock);
    void closeAll();
    void startChangeFeed();

    DataFolderPlaces places_;
    Ui ui_;
    std::function<QString()> password_;
    QString dataDir_;
    QString dbPath_;
    std::unique_ptr<DatabaseLock> lock_;
    std::unique_ptr<Database> connection_;
    bool outage_ = false;
    std::size_t reconnectAttempt_ = 0;
    std::vector<int> reconnectPauses_{500, 1000, 2000, 4000, 8000};
    QTimer *reconnectTimer_ = nullptr;
    std::unique_ptr<ChangeFeed> changeFeed_;
};

} // namespace mv
