#pragma once

#include "documents/PartyCard.h"

namespace mv {

// The seller's card.
class TFProdCard : public TFPartyCard {
    Q_OBJECT
public:
    explicit TFProdCard(QWidget *parent = nullptr);

    // Empties every text box of the card.
    void ClearFormFProdCard() { clearAll(); }
};

} // namespace mv
