/*
 * Configures the identity-document kinds directory for DirectoryWindow. It has a frozen,
 * right-aligned, 60-wide code column in the code colour and a 320-wide name column, with adding
 * and search-as-you-type on, over the document-kind data source.
 */
#include "directories/SprDocUL.h"

#include "database/DMAuto.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
DirectoryWindow::Design documentKindsDesign() {
    DirectoryWindow::Design d;
    d.objectName = u"FSprDocUL"_s;
    d.caption = u"Справочник видов документов, удостоверяющих личность"_s;
    DataGridColumn code{u"KodDocUL"_s, u"Код"_s, 60};
    code.alignment = Qt::AlignRight | Qt::AlignVCenter;
    code.color = DirectoryWindow::codeColour();
    d.columns = {code, {u"NameDocUL"_s, u"Наименование"_s, 320}};
    d.addItem = true;
    d.frozenColumns = 1;
    d.searchAsYouType = true;
    return d;
}
} // namespace

TFSprDocUL::TFSprDocUL(DialogService &dialogs, TDMA &dm, QWidget *parent)
    : DirectoryWindow(dialogs, dm.DSSprDocUL, documentKindsDesign(), parent) {}

} // namespace mv
