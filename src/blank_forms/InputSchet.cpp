/*
 * Builds the register of received blank forms as a BlankList over the data module's DSInput, whose
 * new entries go to Target::Input.
 */
#include "blank_forms/InputSchet.h"

#include "database/DMAuto.h"

using namespace Qt::StringLiterals;

namespace mv {

TFInputSchet::TFInputSchet(DialogService &dialogs, TDMA &dm, TFInsInputOs &entry, QWidget *parent)
    : BlankList(dialogs, dm.DSInput, entry, TFInsInputOs::Target::Input,
                {u"FInputSchet"_s, u"Получено справок-счетов"_s, u"Список полученных справок счетов"_s},
                parent) {}

} // namespace mv
