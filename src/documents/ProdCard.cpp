/*
 * Gives the party card the seller's caption and object name.
 */
#include "documents/ProdCard.h"

using namespace Qt::StringLiterals;

namespace mv {

TFProdCard::TFProdCard(QWidget *parent) : TFPartyCard(u"Продавец"_s, parent) {
    setObjectName(u"FProdCard"_s);
}

} // namespace mv
