#pragma once

#include "database/DMAuto.h"
#include "support/ProgramFolder.h"
#include "support/TestDatabases.h"

#include <QString>

#include <memory>

namespace mv::test {

// A data module opened as at start-up on a fresh current-version database
// of one engine, in a temporary program folder; no questions are asked.
class OpenDataModule {
public:
    explicit OpenDataModule(Engine engine);
    ~OpenDataModule();
    OpenDataModule(const OpenDataModule &) = delete;
    OpenDataModule &operator=(const OpenDataModule &) = delete;

    TDMA &dm() { return *dm_; }
    Database &db() { return *dm_->ADOConnection(); }
    ProgramFolder &folder() { return *folder_; }

private:
    std::unique_ptr<ScratchDatabase> server_;
    std::unique_ptr<ProgramFolder> folder_;
    std::unique_ptr<TDMA> dm_;
};

} // namespace mv::test
