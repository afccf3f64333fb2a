#include "directories/SprMat.h"

#include "database/DMAuto.h"
#include "directories/DirectoryCode.h"
#include "directories/InsertSpravWithKod.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/ModalDialog.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
DirectoryWindow::Design makesDesign() {
    DirectoryWindow::Design d;
    d.objectName = u"FSprMat"_s;
    d.caption = u"Справочник МАРОК"_s;
    DataGridColumn code{u"KodModel"_s, u"Код А/М"_s, 70};
    code.alignment = Qt::AlignRight | Qt::AlignVCenter;
    code.color = DirectoryWindow::codeColour();
    DataGridColumn name{u"NameModel"_s, u"Марки"_s, 300};
    d.columns = {code, name};
    d.addItem = true;
    d.searchAsYouType = true;
    return d;
}
} // namespace

TFSprMat::TFSprMat(DialogService &dialogs, TDMA &dm, TFInsertSpravWithKod &entry, QWidget *parent)
    : DirectoryWindow(dialogs, dm.DSSprModel, makesDesign(), parent), dm_(dm), entry_(entry) {
    // A double-click chooses the make instead of opening a cell editor;
    // typing, F2 and Enter still edit.
    grid()->setMouseOpensEditor(false);
    connect(grid(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            accept();
    });
}

void TFSprMat::AddClick() {
    // A failing maximum query or a lost connection: shown, nothing added.
    guarded(dialogs(), this, [this] {
        const std::int64_t proposed = NextDirectoryCode(dm_.ADOConnection(), DirectoryMaxQuery::Model);
        entry_.setWindowTitle(u"Введите марку"_s);
        entry_.setCodeReadOnly(false);
        entry_.setCode(proposed);
        if (execAbove(entry_, this) != QDialog::Accepted || entry_.text().isEmpty())
            return;
        // An emptied code box keeps the proposed code: a make without a code
        // could not be referred to.
        const std::int64_t code = entry_.code().value_or(proposed);
        appendEntry({{u"KodModel"_s, Value(code)}, {u"NameModel"_s, Value(entry_.text())}});
    });
}

} // namespace mv
