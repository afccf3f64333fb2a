/*
 * Creates the party card captioned Доверитель, with object name FDoverCard.
 */
#include "documents/DoverCard.h"

using namespace Qt::StringLiterals;

namespace mv {

TFDoverCard::TFDoverCard(QWidget *parent) : TFPartyCard(u"Доверитель"_s, parent) {
    setObjectName(u"FDoverCard"_s);
}

} // namespace mv
