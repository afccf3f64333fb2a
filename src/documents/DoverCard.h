#pragma once

#include "documents/PartyCard.h"

namespace mv {

// The representative's card; its clearing operation keeps the seller card's name.
class TFDoverCard : public TFPartyCard {
    Q_OBJECT
public:
    explicit TFDoverCard(QWidget *parent = nullptr);

    // Empties every text box of the card.
    void ClearFormFProdCard() { clearAll(); }
};

} // namespace mv
