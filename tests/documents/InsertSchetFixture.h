#pragma once

#include "database/DMAuto.h"
#include "directories/InsertSpravWithKod.h"
#include "directories/SprAdress.h"
#include "directories/SprMat.h"
#include "documents/DoverCard.h"
#include "documents/InsertSchet.h"
#include "documents/PokupCard.h"
#include "documents/ProdCard.h"
#include "documents/SprKlient.h"
#include "platform/data/DataSet.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/KeyboardLayoutService.h"
#include "platform/ui/LookupBox.h"
#include "platform/ui/MoneyBox.h"
#include "platform/ui/TextChoiceBox.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogService.h"
#include "support/TestDatabases.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace mv::test {

// A fresh program folder with its data module, the directories a document
// is filled from, and the editor with the windows it calls.
class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TFInsertSchet &editor() { return *editor_; }
    DataSet &baza() { return dma_->ADOTBaza; }
    Database &db() { return *dma_->ADOConnection(); }
    void exec(const QString &jetSql, const Params &params = {}) { dma_->ADOCommand(jetSql, params); }
    int storedCount();
    // One column of the only (or the given) stored document.
    Value stored(const QString &field, std::int64_t id = -1);
    std::int64_t lastId();

    void setShopCode(const QString &code);
    std::int64_t addClient(const QString &surname, const QString &name, const QString &inn,
                           const QString &region = {}, int regionCode = 0);

    // Runs `action` on the next modal dialog as soon as it is shown.
    static void onNextModal(std::function<void(QDialog &)> action);

    test::ProgramFolder folder_;
    ScriptedDialogService dialogs_;
    std::unique_ptr<TDMA> dma_;
    std::unique_ptr<KeyboardLayoutService> keyboard_;
    std::unique_ptr<TFInsertSpravWithKod> entry_;
    std::unique_ptr<TFSprMat> models_;
    std::unique_ptr<TFSprAdress> addresses_;
    std::unique_ptr<TFSprKlient> clients_;
    std::unique_ptr<TFProdCard> sellerCard_;
    std::unique_ptr<TFDoverCard> representativeCard_;
    std::unique_ptr<TFPokupCard> buyerCard_;
    std::unique_ptr<TFInsertSchet> editor_;
};

// Every control the document stores, by name, as comparable text.
QMap<QString, QString> documentSnapshot(const TFInsertSchet &editor);
// Fills every stored control with realistic values; `variant` 0 and 1 give
// two documents that differ in every control.
void fillDocument(TFInsertSchet &editor, int variant);

} // namespace mv::test
