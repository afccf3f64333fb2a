/*
 * Configures the vehicle categories directory for DirectoryWindow. It has a frozen, right-aligned,
 * 60-wide code column in the code colour and a 320-wide name column, with adding and
 * search-as-you-type on, over the category data source.
 */
#include "directories/SprKateg.h"

#include "database/DMAuto.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
DirectoryWindow::Design categoriesDesign() {
    DirectoryWindow::Design d;
    d.objectName = u"FSprKateg"_s;
    d.caption = u"Справочник категорий ТС"_s;
    DataGridColumn code{u"KodKateg"_s, u"Код"_s, 60};
    code.alignment = Qt::AlignRight | Qt::AlignVCenter;
    code.color = DirectoryWindow::codeColour();
    d.columns = {code, {u"NameKateg"_s, u"Наименование"_s, 320}};
    d.addItem = true;
    d.frozenColumns = 1;
    d.searchAsYouType = true;
    return d;
}
} // namespace

TFSprKateg::TFSprKateg(DialogService &dialogs, TDMA &dm, QWidget *parent)
    : DirectoryWindow(dialogs, dm.DSSprKateg, categoriesDesign(), parent) {}

} // namespace mv
