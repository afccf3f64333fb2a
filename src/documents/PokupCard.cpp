/*
 * Gives the party card the buyer's caption and object name.
 */
#include "documents/PokupCard.h"

using namespace Qt::StringLiterals;

namespace mv {

TFPokupCard::TFPokupCard(QWidget *parent) : TFPartyCard(u"Покупатель"_s, parent) {
    setObjectName(u"FPokupCard"_s);
}

} // namespace mv
