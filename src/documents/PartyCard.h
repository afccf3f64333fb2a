#pragma once

#include <QDialog>

class QLineEdit;

namespace mv {

// The card of one party of a document in change mode: name, requisites,
// address and identity document as plain text boxes. It stays on top and
// any way of closing it, the close box included, ends with
// QDialog::Accepted, so the editor always copies the boxes back.
class TFPartyCard : public QDialog {
    Q_OBJECT
public:
    explicit TFPartyCard(const QString &caption, QWidget *parent = nullptr);

    QLineEdit *Name = nullptr, *NName = nullptr, *OName = nullptr, *INN = nullptr, *KPP = nullptr,
              *Adress = nullptr, *Tel = nullptr, *PassportSer = nullptr, *PassportNo = nullptr,
              *PassportVidan = nullptr, *RS = nullptr, *KS = nullptr, *Bank = nullptr, *Bik = nullptr,
              *RukDolg = nullptr, *RukFIO = nullptr, *RukUstav = nullptr;

    // Empties every text box of the card.
    void clearAll();

    void done(int result) override;
};

} // namespace mv
