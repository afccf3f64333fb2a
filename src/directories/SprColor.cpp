/*
 * Configures the colours directory for DirectoryWindow. It has a frozen, right-aligned, 60-wide
 * code column in the code colour and a 320-wide name column, with adding and search-as-you-type
 * on, over the colour data source.
 */
#include "directories/SprColor.h"

#include "database/DMAuto.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
DirectoryWindow::Design coloursDesign() {
    DirectoryWindow::Design d;
    d.objectName = u"FSprColor"_s;
    d.caption = u"Справочник цветов"_s;
    DataGridColumn code{u"KodColor"_s, u"Код"_s, 60};
    code.alignment = Qt::AlignRight | Qt::AlignVCenter;
    code.color = DirectoryWindow::codeColour();
    d.columns = {code, {u"NameColor"_s, u"Наименование"_s, 320}};
    d.addItem = true;
    d.frozenColumns = 1;
    d.searchAsYouType = true;
    return d;
}
} // namespace

TFSprColor::TFSprColor(DialogService &dialogs, TDMA &dm, QWidget *parent)
    : DirectoryWindow(dialogs, dm.DSSprColor, coloursDesign(), parent) {}

} // namespace mv
