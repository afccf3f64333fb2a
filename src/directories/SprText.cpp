/*
 * Builds the substitution-text directory as a DirectoryWindow over the data module's DSSprText
 * source, with one wide column.
 */
#include "directories/SprText.h"

#include "database/DMAuto.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {
DirectoryWindow::Design textsDesign() {
    DirectoryWindow::Design d;
    d.objectName = u"FSprText"_s;
    // The caption is set to an empty string, so the window shows no title text.
    d.caption = QString();
    d.columns = {{u"Name"_s, u"Строки подстановки"_s, 360}};
    d.deleteQuestion = u"Удалить"_s;
    // Escape closes this window, unlike the departments directory.
    d.escapeCloses = true;
    return d;
}
} // namespace

TFSprText::TFSprText(DialogService &dialogs, TDMA &dm, QWidget *parent)
    : DirectoryWindow(dialogs, dm.DSSprText, textsDesign(), parent) {}

} // namespace mv
