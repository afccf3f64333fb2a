// One workstation with the document editor: a program folder whose Data.ini
// names the database, its data module and the editor with the windows it
// calls, its messages scripted.
#pragma once

#include "database/DMAuto.h"
#include "directories/InsertSpravWithKod.h"
#include "directories/SprAdress.h"
#include "directories/SprMat.h"
#include "documents/DoverCard.h"
#include "documents/InsertSchet.h"
#include "documents/InsertSchetWidgets.h"
#include "documents/PokupCard.h"
#include "documents/ProdCard.h"
#include "documents/SprKlient.h"
#include "platform/system/IniFile.h"
#include "platform/ui/KeyboardLayoutService.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogService.h"
#include "support/TestDatabases.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace mv::test {

// The question the editor asks when it is closed with changes.
inline QString saveQuestion() {
    return QStringLiteral("Записать данные в журнал?");
}

struct SaveDesk {
    explicit SaveDesk(const QString &target) : folder(ProgramFolder::Content::Empty) {
        IniFile(folder.dataIni()).writeString(QStringLiteral("path"), QStringLiteral("baza"), target);
        TDMA::Ui ui{[](const QString &) {}, [](const QString &) { return false; },
                    [] {
                    }};
        dm = std::make_unique<TDMA>(folder.path(), ui, &testPassword);
        dm->DataModuleCreate();
        dialogs.setAcknowledgeSingleButtonBoxes(true);
        models = std::make_unique<TFSprMat>(dialogs, *dm, entry);
        addresses = std::make_unique<TFSprAdress>(dialogs, *dm, entry);
        clients = std::make_unique<TFSprKlient>(dialogs, *dm, *addresses);
        TFInsertSchet::Windows windows{*models,   *clients,   sellerCard, representativeCard,
                                       buyerCard, *addresses, keyboard};
        editor = std::make_unique<TFInsertSchet>(dialogs, *dm, windows);
    }
    ~SaveDesk() { editor->hide(); }
    EditorWidgets &ui() { return editor->widgets(); }
    // Closes the editor with its button, answering the question with Yes.
    void closeSaving() {
        dialogs.queueAnswer(DialogService::Answer::Yes, saveQuestion());
        QTest::mouseClick(ui().closeButton, Qt::LeftButton);
    }
    // The document register on the document, and the editor opened on it
    // as the register's double-click opens it.
    void openDocument(std::int64_t id) {
        ASSERT_TRUE(dm->ADOTBaza.locate(QStringLiteral("IDBaza"), {Value(id)}));
        editor->openForChange();
        QApplication::setActiveWindow(editor.get());
    }

    ProgramFolder folder;
    ScriptedDialogService dialogs;
    std::unique_ptr<TDMA> dm;
    KeyboardLayoutService keyboard;
    TFInsertSpravWithKod entry;
    std::unique_ptr<TFSprMat> models;
    std::unique_ptr<TFSprAdress> addresses;
    std::unique_ptr<TFSprKlient> clients;
    TFProdCard sellerCard;
    TFDoverCard representativeCard;
    TFPokupCard buyerCard;
    std::unique_ptr<TFInsertSchet> editor;
};

} // namespace mv::test
