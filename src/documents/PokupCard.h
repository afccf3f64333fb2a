#pragma once

#include "documents/PartyCard.h"

namespace mv {

// The buyer's (new owner's) card.
class TFPokupCard : public TFPartyCard {
    Q_OBJECT
public:
    explicit TFPokupCard(QWidget *parent = nullptr);

    // Empties every text box of the card.
    void ClearFormFPokupCard() { clearAll(); }
};

} // namespace mv
