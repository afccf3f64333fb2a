/*
 * Configures the manufacturers directory and numbers its new rows. The Add button takes the next
 * code from the database, shows it read-only in the entry dialog and appends a row with that code.
 * A row started directly in the grid gets the next code on its first field change.
 */
#include "directories/SprCreator.h"

#include "database/DMAuto.h"
#include "directories/DirectoryCode.h"
#include "directories/InsertSpravWithKod.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/ModalDialog.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
DirectoryWindow::Design manufacturersDesign() {
    DirectoryWindow::Design d;
    d.objectName = u"FSprCreator"_s;
    d.caption = u"Справочник Производителей"_s;
    DataGridColumn code{u"KodCreator"_s, u"Код"_s, 60};
    code.alignment = Qt::AlignRight | Qt::AlignVCenter;
    code.color = DirectoryWindow::codeColour();
    DataGridColumn name{u"NameCreator"_s, u"Наименование производителя"_s, 320};
    d.columns = {code, name};
    d.addItem = true;
    d.frozenColumns = 1;
    d.searchAsYouType = true;
    return d;
}
} // namespace

TFSprCreator::TFSprCreator(DialogService &dialogs, TDMA &dm, TFInsertSpravWithKod &entry, QWidget *parent)
    : DirectoryWindow(dialogs, dm.DSSprCreator, manufacturersDesign(), parent), dm_(dm), entry_(entry) {
    // Every field change on the manufacturers source is checked; other kinds of change are
    // ignored.
    connect(&dm_.DSSprCreator, &DataSource::dataChanged, this,
            [this](DataChange change, const QString &field) {
                if (change == DataChange::FieldChanged)
                    numberNewRow(field);
            });
}

void TFSprCreator::numberNewRow(const QString &changedField) {
    DataSet &ds = table();
    // Only an inserting row whose code is still null is numbered. A change to KodCreator itself is
    // skipped, so setting the code here does not number the row again. For example, typing a name
    // into a new row sets its code once.
    if (ds.state() != DataSetState::Insert ||
        changedField.compare(u"KodCreator"_s, Qt::CaseInsensitive) == 0 ||
        !ds.value(u"KodCreator"_s).isNull())
        return;
    // A failure is shown; the row is still stored without a code if the user goes on.
    guarded(dialogs(), this, [this, &ds] {
        ds.setValue(u"KodCreator"_s,
                    Value(NextDirectoryCode(dm_.ADOConnection(), DirectoryMaxQuery::CreatorKod)));
    });
}

void TFSprCreator::AddClick() {
    // A failing maximum query or a lost connection: shown, nothing added.
    guarded(dialogs(), this, [this] {
        Database *db = dm_.ADOConnection();
        entry_.setWindowTitle(u"Введите производителя ТС"_s);
        // The code shown is the code stored.
        const std::int64_t kod = NextDirectoryCode(db, DirectoryMaxQuery::CreatorKod);
        entry_.setCode(kod);
        entry_.setCodeReadOnly(true);
        const int result = execAbove(entry_, this);
        // The code box is made editable again whether the dialog was accepted or cancelled.
        entry_.setCodeReadOnly(false);
        if (result != QDialog::Accepted || entry_.text().isEmpty())
            return;
        appendEntry({{u"KodCreator"_s, Value(kod)}, {u"NameCreator"_s, Value(entry_.text())}});
    });
}

} // namespace mv
