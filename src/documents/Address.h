#pragma once

#include <QString>

class QWidget;

namespace mv {

class DataSet;
class TDMA;

// The hidden address-part list of a party (keys KodREG … Kv), all values text.
struct AddressParts {
    QString KodREG, NameREG, KodRaion, NameRaion, KodNasel, NameNasel, KodStreet, NameStreet, Home, Korpus,
        Kv;
    bool operator==(const AddressParts &) const = default;
};

// The one rule that joins address parts into an address line: the region,
// then ", р-н " district, ", " settlement, ", ул." street, ", д." house,
// ", кор." building and ", кв." flat, each only when not empty. Nothing is
// trimmed, so an empty region with a district starts the line with a comma.
QString ComposeAddress(const QString &region, const QString &district, const QString &settlement,
                       const QString &street, const QString &house, const QString &building,
                       const QString &flat);
QString ComposeAddress(const AddressParts &parts);

class TFSprAdress;

// The editor's "Адрес..." button for one party: prefills the dialog from `parts`, shows it modally and, when
// confirmed ("ОК"), writes the choice back into `parts` and `addressLine` (ComposeAddress). Returns whether
// it was confirmed. A code that is not a whole number throws (std::runtime_error-derived with a readable
// Russian message) before the dialog is shown. The dialog opens above `opener`'s window (the active window
// when null).
bool EditPartyAddress(TFSprAdress &dialog, AddressParts &parts, QString &addressLine,
                      QWidget *opener = nullptr);

// The client directory's "Адрес..." button over the current row of `clients` (one of the SprKlient table
// objects): posts a pending edit, prefills, shows, writes back, posts. An absent level is stored as code 0
// and an empty name. A post the database refuses throws and leaves the row in edit state.
bool EditClientAddress(TFSprAdress &dialog, TDMA &dm, DataSet &clients, QWidget *opener = nullptr);

} // namespace mv
