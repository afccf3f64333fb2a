/*
 * Builds the remaining-forms register as a BlankList over DSOst, with entries aimed at
 * Target::Ost.
 */
#include "blank_forms/Ost.h"

#include "database/DMAuto.h"

using namespace Qt::StringLiterals;

namespace mv {

TFOst::TFOst(DialogService &dialogs, TDMA &dm, TFInsInputOs &entry, QWidget *parent)
    : BlankList(dialogs, dm.DSOst, entry, TFInsInputOs::Target::Ost,
                {u"FOst"_s, u"Остатки"_s, u"Список оставшихся справок счетов"_s}, parent) {}

void TFOst::openFromMain() {
    show();
    // raise and activateWindow bring an already open window forward and give it focus.
    raise();
    activateWindow();
}

} // namespace mv
