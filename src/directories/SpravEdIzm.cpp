/*
 * Builds the units-of-measure directory as a DirectoryWindow over the data module's DSSprEdIzm
 * source, with a one-column design whose header repeats the caption.
 */
#include "directories/SpravEdIzm.h"

#include "database/DMAuto.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
DirectoryWindow::Design unitsDesign() {
    DirectoryWindow::Design d;
    d.objectName = u"FSpravEdIzm"_s;
    d.caption = u"Единицы измерения"_s;
    d.columns = {{u"NameEdIzm"_s, u"Единицы измерения"_s, 200}};
    d.deleteQuestion = u"Удалить"_s;
    // Escape closes this window; rows are added and edited in the grid.
    d.escapeCloses = true;
    return d;
}
} // namespace

TFSpravEdIzm::TFSpravEdIzm(DialogService &dialogs, TDMA &dm, QWidget *parent)
    : DirectoryWindow(dialogs, dm.DSSprEdIzm, unitsDesign(), parent) {}

} // namespace mv
