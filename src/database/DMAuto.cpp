/*
 * Sets up and opens the program's shared data module. configureDataSets binds each table object to
 * its table and sort order, and gives the goods rows and sale lines their calculated and lookup
 * fields. DataModuleCreate finds the data folder and the database path, then calls OpenDataSets;
 * while no connection results, it asks the user to choose the database in the settings and tries
 * again. OpenDataSets starts from closeAll, takes a file lock for file databases, opens the
 * connection, refuses a database of an older version, opens every object in openOrder and starts
 * the change feed. closeAll clears the open flag, the pending upgrade and the outage state, then
 * releases the feed, the connection and the lock.
 */
#include "database/DMAuto.h"

#include "database/ContructDB.h"
#include "platform/data/DataChangeGuard.h"
#include "platform/storage/PostgresUri.h"
#include "platform/system/IniFile.h"
#include "schema/Schema.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// This file, when it lies directly in the data folder, wins over any path stored in Data.ini.
const QString DatabaseFileName = u"Morvalis.mde"_s;

// A value the calc handlers compute for each row, never stored, shown with two decimals.
FieldDef moneyCalc(const QString &name) {
    return FieldDef::calculated(name, FieldType::Money, u"0.00"_s);
}

// quantity × price as the grids show it: four decimals, halves to even.
Value product(const CalcRecord &record, const QString &quantity, const QString &price) {
    return Value(record.value(quantity).toMoney() * record.value(price).toMoney());
}

// A table object carries every column of its table; a database of an older
// version that lacks one cannot be opened until it is upgraded.
void requireSchemaColumns(Database &db, const DataSet &dataSet) {
    const TableDef *expected = schemaTable(dataSet.tableName());
    // A table the schema does not describe opens without a column check.
    if (expected == nullptr)
        return;
    const TableDef stored = db.tableDef(expected->name);
    // Only columns the schema expects are checked; extra stored columns are allowed, and the first
    // missing one throws, named by the object's name.
    for (const ColumnDef &column : expected->columns)
        if (stored.column(column.name) == nullptr)
            throw DatabaseError(DatabaseError::Kind::General,
                                u"%1: поле «%2» не найдено"_s.arg(dataSet.objectName(), column.name));
}

// Why a database of an older version is refused, with the upgrade item to
// run first.
QString olderVersionMessage(const UpgradeNeed &need) {
    // An empty column means the whole table is missing; otherwise `missing` tells an absent column
    // from one that is too short.
    const QString problem =
        need.column.isEmpty() ? u"нет таблицы «%1»"_s.arg(need.table)
        : need.missing ? u"в таблице «%1» поле «%2» не найдено"_s.arg(need.table, need.column)
                       : u"в таблице «%1» поле «%2» короче, чем нужно"_s.arg(need.table, need.column);
    // With four upgrade items and need.item 3, last is true and the message ends there; with item
    // 1 it adds the request to run the later items in order.
    const bool last = need.item + 1 == static_cast<int>(upgradeItems().size());
    return u"База данных более ранней версии: %1. Выполните пункт обновления «%2» "
           u"(Настройки программы, страница «База данных»)%3."_s.arg(
               problem, upgradeItems()[static_cast<size_t>(need.item)].caption,
               last ? QString() : u", затем следующие пункты по порядку"_s);
}

} // namespace

// Only the program folder is known here, so with an empty per-user folder chosenDataFolder always
// picks the "Data" subfolder.
TDMA::TDMA(QString programDir, Ui ui, std::function<QString()> password, QObject *parent)
    : TDMA(DataFolderPlaces{std::move(programDir), {}, {}}, std::move(ui), std::move(password), parent) {}

TDMA::TDMA(DataFolderPlaces places, Ui ui, std::function<QString()> password, QObject *parent)
    : QObject(parent), places_(std::move(places)), ui_(std::move(ui)), password_(std::move(password)) {
    // Table names, sorts and field definitions must be in place before any object opens.
    configureDataSets();
    connect(&DSBaza, &DataSource::dataChanged, this, [this] { DSBazaDataChange(); });
    connect(&DSMat, &DataSource::dataChanged, this, [this] { DSMatDataChange(); });
    // One attempt per timeout; a failed attempt arms the next pause through scheduleReconnect.
    reconnectTimer_ = new QTimer(this);
    reconnectTimer_->setSingleShot(true);
    connect(reconnectTimer_, &QTimer::timeout, this, [this] {
        if (!retryConnection())
            scheduleReconnect();
    });
}

TDMA::~TDMA() {
    // Releases the connection and the lock before the table objects are destroyed.
    closeAll();
}

void TDMA::configureDataSets() {
    struct TableObject {
        DataSet &dataSet;
        QString table;
        QString sort;
    };
    // Several objects share one table (SprKlient four times, SprPodrazd twice), each with its own
    // cursor; an empty sort keeps the table's own order.
    const TableObject tables[] = {
        {ADOTBaza, u"Baza"_s, u"DateDoc; SerSprav; NoSprav"_s},
        {ADOTSprGroup, u"SprGroup"_s, {}},
        {ADOTSprKlient, u"SprKlient"_s, u"NameKlient"_s},
        {ADOTSprKlientProd, u"SprKlient"_s, u"NameKlient"_s},
        {ADOTSprKlientPokup, u"SprKlient"_s, u"NameKlient"_s},
        {ADOTSprKlientDover, u"SprKlient"_s, u"NameKlient"_s},
        {ADOTFirm, u"Firm"_s, {}},
        {ADOTInputSchet, u"InputSchet"_s, {}},
        {ADOTOst, u"Ost"_s, {}},
        {ADOTConfig, u"Config"_s, {}},
        {ADOTMat, u"Mat"_s, u"Name"_s},
        {ADOTSprPodrazd, u"SprPodrazd"_s, {}},
        {ADOTSprPodrazd2, u"SprPodrazd"_s, {}},
        {ADOTSprEdIzm, u"SprEdIzm"_s, {}},
        {ADOTSprText, u"SprText"_s, u"Name"_s},
        {ADOTSprUE, u"SprUE"_s, u"UEDate"_s},
        {ADOTSprDocUL, u"SprDocUL"_s, {}},
        {ADOTSprREG, u"SprREG"_s, {}},
        {ADOTSprRaion, u"SprRaion"_s, {}},
        {ADOTSprNasel, u"SprNasel"_s, {}},
        {ADOTSprStreet, u"SprStreet"_s, {}},
        {ADOTSprModel, u"SprModel"_s, {}},
        {ADOTSprCreator, u"SprCreator"_s, {}},
        {ADOTSprKateg, u"SprKateg"_s, {}},
        {ADOTSprColor, u"SprColor"_s, {}},
    };
    for (const TableObject &t : tables) {
        t.dataSet.setTableName(t.table);
        t.dataSet.setSort(t.sort);
    }
    // These two are queries and get no table name here, so OpenDataSets runs no column check on
    // them.
    ADOQTecUE.setSql(u"SELECT *\nFROM SprUE\nWHERE Tec=True"_s);
    ADOQListTable.setSql(u"SELECT *\nFROM MSYSObjects\nWHERE Type=1"_s);

    // Goods rows: the sums in each currency and the group name.
    ADOTMat.setFieldDefs({
        moneyCalc(u"Summa"_s),
        moneyCalc(u"SummaDol"_s),
        moneyCalc(u"SummaEURO"_s),
        moneyCalc(u"SummaYena"_s),
        FieldDef::lookupField(u"NewGroup"_s, FieldType::Text, 50,
                              {u"IDGroup"_s, &ADOTSprGroup, u"IDGroup"_s, u"NameGroup"_s}),
    });
    ADOTMat.setCalcFieldsHandler(&TDMA::ADOTMatCalcFields);

    // Lines of the sale or transfer being prepared; everything but the
    // line's own values follows the goods row through its ID.
    const auto fromGoods = [this](const QString &name, FieldType type, int size, const QString &column,
                                  const QString &format = {}) {
        // The line's ID is matched against ADOTMat's ID, and `column` of that goods row is shown.
        return FieldDef::lookupField(name, type, size, {u"ID"_s, &ADOTMat, u"ID"_s, column}, format);
    };
    MemRealDoc.setFieldDefs({
        FieldDef::data(u"Name"_s, FieldType::Text, 150),
        FieldDef::data(u"EdIzm"_s, FieldType::Text, 10),
        // Whole quantities show without decimals; a fraction typed into a
        // line stays visible, since it is posted as typed.
        FieldDef::data(u"KolVo"_s, FieldType::Money, 0, u"0.####"_s),
        FieldDef::data(u"Price"_s, FieldType::Money, 0, u"0.00"_s),
        FieldDef::data(u"ID"_s, FieldType::Long),
        FieldDef::data(u"IDGroup"_s, FieldType::Long),
        FieldDef::data(u"Proizved"_s, FieldType::Text, 50),
        FieldDef::lookupField(u"NewGroup"_s, FieldType::Text, 50,
                              {u"IDGroup"_s, &ADOTSprGroup, u"IDGroup"_s, u"NameGroup"_s}),
        fromGoods(u"NewMarka"_s, FieldType::Text, 50, u"MarkaAuto"_s),
        fromGoods(u"NewDvig"_s, FieldType::Text, 50, u"NoDvig"_s),
        fromGoods(u"NewNoSaccy"_s, FieldType::Text, 50, u"NoShaccy"_s),
        fromGoods(u"NewRama"_s, FieldType::Text, 50, u"Rama"_s),
        fromGoods(u"NewColorA"_s, FieldType::Text, 50, u"Color"_s),
        fromGoods(u"NewVIN"_s, FieldType::Text, 50, u"VIN"_s),
        fromGoods(u"NewKuzovNo"_s, FieldType::Text, 50, u"NoKuzov"_s),
        fromGoods(u"NewYearCreate"_s, FieldType::Text, 10, u"YearCreate"_s),
        fromGoods(u"NewPosition"_s, FieldType::Text, 10, u"Position"_s),
        fromGoods(u"NewPriceDol"_s, FieldType::Money, 0, u"PriceDol"_s, u"0.00"_s),
        fromGoods(u"NewPriceEURO"_s, FieldType::Money, 0, u"PriceEURO"_s, u"0.00"_s),
        fromGoods(u"NewPriceYena"_s, FieldType::Money, 0, u"PriceYena"_s, u"0.00"_s),
        moneyCalc(u"Summa"_s),
    });
    MemRealDoc.setCalcFieldsHandler(&TDMA::MemRealDocCalcFields);
}

// Each sum is quantity times the price in that currency: KolVo 2 and PriceDol 10.50 give SummaDol
// 21.00.
void TDMA::ADOTMatCalcFields(CalcRecord &record) {
    record.setValue(u"Summa"_s, product(record, u"KolVo"_s, u"Price"_s));
    record.setValue(u"SummaDol"_s, product(record, u"KolVo"_s, u"PriceDol"_s));
    record.setValue(u"SummaEURO"_s, product(record, u"KolVo"_s, u"PriceEURO"_s));
    record.setValue(u"SummaYena"_s, product(record, u"KolVo"_s, u"PriceYena"_s));
}

void TDMA::MemRealDocCalcFields(CalcRecord &record) {
    record.setValue(u"Summa"_s, product(record, u"KolVo"_s, u"Price"_s));
}

void TDMA::DSBazaDataChange() {
    // Runs on every data change of DSBaza, connected in the constructor.
    cancelBlankRowAtEnd(ADOTBaza);
}

void TDMA::DSMatDataChange() {
    // While ownGoodsRows_ is nonzero, the goods grid's changes are not checked.
    if (ownGoodsRows_ == 0)
        cancelBlankRowAtEnd(ADOTMat);
}

QString TDMA::dataIniPath() const {
    // Before locateDataFolder has run, dataDir_ is empty and the folder the rules would choose is
    // used without preparing it.
    return QDir(dataDir_.isEmpty() ? chosenDataFolder(places_) : dataDir_).filePath(u"Data.ini"_s);
}

void TDMA::locateDataFolder() {
    // May create the per-user folder and a first database; throws InOutError when the program or
    // data folder is missing.
    dataDir_ = prepareDataFolder(places_, password_);
}

void TDMA::ReadIniFile_Conf() {
    const QString stored =
        IniFile(QDir(dataDir_).filePath(u"Data.ini"_s)).readString(u"path"_s, u"baza"_s, QString());
    // A file named without a folder, or relative to one, lies in the data folder.
    dbPath_ = stored.isEmpty() || isServerTarget(stored) ? stored : QDir(dataDir_).absoluteFilePath(stored);
}

void TDMA::DataModuleCreate() {
    // Each pass re-reads the folder and Data.ini, so a path chosen in the settings dialog is
    // picked up on the next pass.
    for (;;) {
        locateDataFolder();
        const QString local = QDir(dataDir_).filePath(DatabaseFileName);
        if (QFileInfo(local).isFile())
            dbPath_ = local;
        else
            ReadIniFile_Conf();

        // A server target is not checked on disk; a file path must name an existing file. An
        // exception from OpenDataSets leaves this method uncaught.
        const bool present = !dbPath_.isEmpty() && (isServerTarget(dbPath_) || QFileInfo(dbPath_).isFile());
        if (present)
            OpenDataSets();
        if (isConnected())
            break;

        ui_.setStatusText(u"БАЗА ДАННЫХ НЕ НАЙДЕНА !"_s);
        // Declining leaves the module without a connection and the status text unchanged.
        if (!ui_.askYesNo(u"База данных не найдена.\n\r\n\rХотите найти ее самостоятельно?"_s))
            return;
        ui_.showDatabaseSettings();
    }
    ui_.setStatusText(u"Путь к базе данных: "_s + shownTarget(dbPath_));
}

// A lock whose holder cannot be checked from here is removed only when the
// user confirms that no other program uses the database.
void TDMA::takeDatabaseLock(DatabaseLock &lock) {
    const QString shown = QDir::toNativeSeparators(dbPath_);
    DatabaseLock::State state = lock.acquire();
    // The lock's holder cannot be checked from here, so the user decides whether it is stale.
    if (state == DatabaseLock::State::Unverifiable) {
        const DatabaseLock::Holder holder = lock.holder();
        const QString origin =
            holder.readable
                ? u"программой на другом компьютере (%1, процесс %2)"_s.arg(
                      holder.host.isEmpty() ? u"имя неизвестно"_s : holder.host, QString::number(holder.pid))
                : u"неизвестной программой"_s;
        const QString question =
            u"База данных «%1» отмечена как открытая %2.\n\n"
            u"Так бывает, если папку с данными восстановили из копии или перенесли с другого "
            u"компьютера. Убедитесь, что база данных не открыта ни на одном компьютере.\n\n"
            u"Если никакая другая программа с ней не работает, снять отметку и открыть базу данных?"_s.arg(
                shown, origin);
        // When the user declines or removal fails, state stays Unverifiable and ends in the Locked
        // error below.
        if (ui_.askYesNo(question) && lock.removeUnverifiableLock())
            state = lock.acquire();
    }
    if (state == DatabaseLock::State::Acquired)
        return;
    if (state == DatabaseLock::State::InUse)
        throw DatabaseError(DatabaseError::Kind::Locked,
                            u"База данных «%1» занята другой программой (процесс %2)"_s.arg(
                                shown, QString::number(lock.holderPid())));
    // A lock file that does not tell, or one that cannot be written (a full
    // disk, a read-only folder): the message names it and the cause.
    DatabaseError::Kind kind = DatabaseError::Kind::Locked;
    // Only a lock that cannot be written picks a kind by its cause; every other failing state is
    // reported as Locked.
    if (state == DatabaseLock::State::NotWritable)
        kind = lock.obstacle() == DatabaseLock::Obstacle::DiskFull   ? DatabaseError::Kind::DiskFull
               : lock.obstacle() == DatabaseLock::Obstacle::ReadOnly ? DatabaseError::Kind::ReadOnly
                                                                     : DatabaseError::Kind::Unavailable;
    throw DatabaseError(kind, lock.refusal(state));
}

// Lookup sources come before the objects that read them: ADOTSprGroup before ADOTMat, and ADOTMat
// before MemRealDoc; closeAll uses the reverse of this list.
std::vector<DataSet *> TDMA::openOrder() {
    return {
        &ADOTBaza,
        &ADOTSprGroup,
        &ADOTSprKlient,
        &ADOTSprKlientProd,
        &ADOTSprKlientPokup,
        &ADOTSprKlientDover,
        &ADOTFirm,
        &ADOTInputSchet,
        &ADOTOst,
        &ADOTConfig,
        &ADOTMat,
        &ADOTSprPodrazd,
        &ADOTSprPodrazd2,
        &MemRealDoc,
        &ADOTSprEdIzm,
        &ADOTSprText,
        &ADOTSprUE,
        &ADOQTecUE,
        &ADOQListTable,
        &ADOTSprDocUL,
        &ADOTSprREG,
        &ADOTSprRaion,
        &ADOTSprNasel,
        &ADOTSprStreet,
        &ADOTSprModel,
        &ADOTSprCreator,
        &ADOTSprKateg,
        &ADOTSprColor,
    };
}

void TDMA::OpenDataSets() {
    // A reopen first drops the previous objects, feed, connection and lock.
    closeAll();

    std::unique_ptr<DatabaseLock> lock;
    // A server target has no local file to lock.
    if (!isServerTarget(dbPath_)) {
        lock = std::make_unique<DatabaseLock>(dbPath_);
        takeDatabaseLock(*lock);
    }
    // If this throws, the lock is destroyed with its local pointer and lock_ keeps nothing.
    connection_ = openDatabase(dbPath_, password_(), OpenMode::OpenExisting);
    connection_->setNames(schemaNames());
    // lock_ is set only once the connection is open.
    lock_ = std::move(lock);

    Database *db = connection_.get();
    db->setConnectionLostHandler([this] { onConnectionLost(); });
    // A database of an older version is refused before any table object
    // opens; the connection stays for the upgrade.
    if (const std::optional<UpgradeNeed> need = firstUpgradeNeeded(*db)) {
        // The item index stays for the upgrade page until closeAll resets it to -1.
        neededUpgrade_ = need->item;
        throw DatabaseError(DatabaseError::Kind::General, olderVersionMessage(*need));
    }
    for (DataSet *dataSet : openOrder()) {
        // MemRealDoc is an in-memory table and gets no database.
        if (dataSet != &MemRealDoc)
            dataSet->setDatabase(db);
        if (!dataSet->tableName().isEmpty())
            requireSchemaColumns(*db, *dataSet);
        // A failure here leaves the connection and the objects opened so far open, with
        // dataSetsOpen_ still false.
        dataSet->open();
    }
    dataSetsOpen_ = true;
    startChangeFeed();
}

// Registers that follow the other workstations: the server announces every
// write to the documents and the goods, whichever desk made it.
void TDMA::startChangeFeed() {
    // The feed is kept only when start() succeeds; otherwise changeFeed_ stays null.
    changeFeed_.reset();
    if (!connection_)
        return;
    auto feed = std::make_unique<ChangeFeed>(*connection_);
    feed->follow(ADOTBaza, u"IDBaza"_s);
    feed->follow(ADOTMat, u"ID"_s);
    if (feed->start())
        changeFeed_ = std::move(feed);
}

std::int64_t TDMA::ADOCommand(const QString &jetSql, const Params &params) {
    if (!connection_)
        throw DatabaseError(DatabaseError::Kind::General, u"Нет соединения с базой данных"_s);
    return connection_->execute(jetSql, params);
}

void TDMA::closeAll() {
    // The reverse of openOrder, so objects close after those that look up in them.
    const std::vector<DataSet *> all = {
        &ADOTSprColor,      &ADOTSprKateg,  &ADOTSprCreator,     &ADOTSprModel,
        &ADOTSprStreet,     &ADOTSprNasel,  &ADOTSprRaion,       &ADOTSprREG,
        &ADOTSprDocUL,      &ADOQListTable, &ADOQTecUE,          &ADOTSprUE,
        &ADOTSprText,       &ADOTSprEdIzm,  &MemRealDoc,         &ADOTSprPodrazd2,
        &ADOTSprPodrazd,    &ADOTMat,       &ADOTConfig,         &ADOTOst,
        &ADOTInputSchet,    &ADOTFirm,      &ADOTSprKlientDover, &ADOTSprKlientPokup,
        &ADOTSprKlientProd, &ADOTSprKlient, &ADOTSprGroup,       &ADOTBaza,
    };
    dataSetsOpen_ = false;
    neededUpgrade_ = -1;
    for (DataSet *dataSet : all)
        dataSet->close();
    // Cancels any pending automatic reconnect and ends the outage state.
    reconnectTimer_->stop();
    outage_ = false;
    // The feed was built on *connection_, so it goes before the connection.
    changeFeed_.reset();
    connection_.reset();
    lock_.reset();
}

} // namespace mv
