/*
 * Configures the goods groups directory with a frozen code column and a name column. Groups are
 * added by asking only for the name and giving the group the next code from the database.
 */
#include "directories/SprGrMat.h"

#include "database/DMAuto.h"
#include "directories/DirectoryCode.h"
#include "directories/InsertSprav.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/ModalDialog.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
DirectoryWindow::Design goodsGroupsDesign() {
    DirectoryWindow::Design d;
    d.objectName = u"FSprGrMat"_s;
    d.caption = u"Справочник ГРУПП товаров"_s;
    DataGridColumn code{u"IDGroup"_s, u"Код"_s, 60};
    code.alignment = Qt::AlignRight | Qt::AlignVCenter;
    code.color = DirectoryWindow::codeColour();
    DataGridColumn name{u"NameGroup"_s, u"Группы"_s, 300};
    d.columns = {code, name};
    d.addItem = true;
    d.frozenColumns = 1;
    d.searchAsYouType = true;
    return d;
}
} // namespace

TFSprGrMat::TFSprGrMat(DialogService &dialogs, TDMA &dm, TFInsertSprav &entry, QWidget *parent)
    : DirectoryWindow(dialogs, dm.DSSprGroup, goodsGroupsDesign(), parent), dm_(dm), entry_(entry) {}

void TFSprGrMat::AddClick() {
    // A failing maximum query or a lost connection: shown, nothing added.
    guarded(dialogs(), this, [this] {
        // The code is taken before the dialog opens, so a failing query stops before any name is
        // asked. The entry dialog is never given the code.
        const std::int64_t code = NextDirectoryCode(dm_.ADOConnection(), DirectoryMaxQuery::Group);
        entry_.setWindowTitle(u"Введите наименование группы товара"_s);
        if (execAbove(entry_, this) != QDialog::Accepted || entry_.text().isEmpty())
            return;
        appendEntry({{u"IDGroup"_s, Value(code)}, {u"NameGroup"_s, Value(entry_.text())}});
    });
}

} // namespace mv
