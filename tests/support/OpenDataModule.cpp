/*
 * Opens a data module on a fresh database. For PostgreSQL it first makes a scratch schema with the
 * current schema, then writes the server URI into an empty program folder's Data.ini. Otherwise it
 * uses a program folder that already holds a fresh encrypted file. TDMA is then created over that
 * folder with silent UI callbacks and the test password, and the constructor throws unless
 * DataModuleCreate leaves it connected.
 */
#include "support/OpenDataModule.h"

#include "database/NewDatabase.h"
#include "platform/system/IniFile.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace mv::test {

namespace {

QString password() {
    return QString::fromUtf16(TestPassword);
}

} // namespace

OpenDataModule::OpenDataModule(Engine engine) {
    if (engine == Engine::PostgreSQL) {
        server_ = std::make_unique<ScratchDatabase>(Engine::PostgreSQL);
        createCurrentSchema(*server_->open());
        folder_ = std::make_unique<ProgramFolder>(ProgramFolder::Content::Empty);
        // The Data.ini entry makes the data module open the server schema rather than a file in
        // the Data folder.
        IniFile(folder_->dataIni()).writeString(u"path"_s, u"baza"_s, server_->target());
    } else {
        folder_ = std::make_unique<ProgramFolder>();
    }
    // The UI callbacks do nothing, and the one that returns a bool always answers false.
    TDMA::Ui ui{[](const QString &) {}, [](const QString &) { return false; },
                [] {
                }};
    dm_ = std::make_unique<TDMA>(folder_->path(), ui, &password);
    dm_->DataModuleCreate();
    if (!dm_->isConnected())
        throw std::runtime_error("the data module did not open its database");
}

OpenDataModule::~OpenDataModule() = default;

} // namespace mv::test
