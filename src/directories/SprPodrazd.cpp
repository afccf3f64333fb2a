/*
 * Builds the departments directory as a DirectoryWindow over the data module's DSPodrazd source,
 * with a two-column design, no menu and Escape left open.
 */
#include "directories/SprPodrazd.h"

#include "database/DMAuto.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
DirectoryWindow::Design departmentsDesign() {
    DirectoryWindow::Design d;
    d.objectName = u"FSprPodrazd"_s;
    d.caption = u"Подразделения (отделы)"_s;
    d.columns = {{u"NamePodrazd"_s, u"Наименование подразделения"_s, 260},
                 {u"OtvFace"_s, u"Ответственное лицо"_s, 180}};
    d.menu = false;
    d.deleteQuestion = u"Удалить?"_s;
    // Unlike the texts and units directories, Escape does not close this window.
    d.escapeCloses = false;
    return d;
}
} // namespace

TFSprPodrazd::TFSprPodrazd(DialogService &dialogs, TDMA &dm, QWidget *parent)
    : DirectoryWindow(dialogs, dm.DSPodrazd, departmentsDesign(), parent) {}

} // namespace mv
