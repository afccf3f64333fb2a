#include "rules/DocumentValues.h"

#include "database/DMAuto.h"
#include "documents/InsertSchet.h"
#include "documents/PartyCard.h"
#include "platform/data/DataSet.h"
#include "platform/data/EditScope.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/LookupBox.h"
#include "platform/ui/MoneyBox.h"
#include "platform/ui/TextChoiceBox.h"
#include "rules/DocumentNumbers.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <climits>
#include <exception>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Party column suffixes in the order the row carries them.
QString suffixOf(Party party) {
    static const char16_t *const suffixes[] = {u"Prod", u"Dover", u"Pokup"}; // by Party
    return QString::fromUtf16(suffixes[static_cast<std::size_t>(party)]);
}

// Requisites: the document's column stem, the client directory's column and
// the card's box.
struct Requisite {
    const char16_t *stem;
    const char16_t *clientField;
    QLineEdit *TFPartyCard::*box;
};
const Requisite requisites[] = {
    {u"INN", u"INNKlient", &TFPartyCard::INN},
    {u"KPP", u"KPPKlient", &TFPartyCard::KPP},
    {u"Tel", u"TelKlient", &TFPartyCard::Tel},
    {u"RS", u"RSKlient", &TFPartyCard::RS},
    {u"KS", u"KSKlient", &TFPartyCard::KS},
    {u"Bank", u"BankKlient", &TFPartyCard::Bank},
    {u"Bik", u"BikKlient", &TFPartyCard::Bik},
    {u"RukDolg", u"RukDolgKlient", &TFPartyCard::RukDolg},
    {u"RukName", u"RukNameKlient", &TFPartyCard::RukFIO},
    {u"RukUstav", u"RukUstavKlient", &TFPartyCard::RukUstav},
};

QString str(const char16_t *text) {
    return QString::fromUtf16(text);
}

// The value of a client's field found by its identity, without moving the
// party table (null when the client is gone).
Value clientValue(const DataSet &clients, std::int64_t id, const QString &field) {
    if (!clients.isActive() || clients.fieldIndex(field) < 0)
        return {};
    return clients.lookup(u"IDKlient"_s, {Value(id)}, field);
}

// Unticks every option of an exclusive group.
void untick(std::initializer_list<QRadioButton *> options) {
    for (QRadioButton *option : options) {
        const bool exclusive = option->autoExclusive();
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(exclusive);
    }
}

} // namespace

void TFInsertSchet::ClearFormFInsertSchet() {
    EditorWidgets &w = *w_;
    for (QLineEdit *box : w.textBoxes)
        box->clear();
    for (TextChoiceBox *list : w.textLists)
        list->clearAll();
    for (DateBox *box : w.dateBoxes)
        box->clear();
    for (MoneyBox *box : w.moneyBoxes)
        box->clear();
    // A new document starts without any address parts: parts left from the
    // previous document would otherwise be stored beside a typed address.
    for (PartyWidgets *p : {&w.seller, &w.representative, &w.buyer})
        p->parts = {};
    // So do the clients picked for the previous document.
    picked_ = {};
    loadedId_.reset();

    untick({w.ptsSections1And5, w.ptsSections2And6, w.ptsSection3, w.ptsSection4});

    if (dma_.ADOTSprText.isActive())
        dma_.ADOTSprText.first();
    FillTextLists();

    DataSet &batches = dma_.ADOTInputSchet;
    if (batches.isActive() && !batches.isEmpty()) {
        batches.last();
        w.documentSeries->setText(batches.value(u"Ser"_s).toString());
    }

    w.pages->setCurrentIndex(0);
    w.documentNumber->setText(NextDocumentNumber(w.documentNumber->text()));
    // On a shared server the editor's last number may be another desk's
    // too: a new document follows the series' last number as stored.
    Database *db = dma_.ADOConnection();
    w.statusLine->clear();
    if (modeMarker_ == 0 && db && NumbersFromServer(*db)) {
        if (const std::optional<std::int64_t> last = LastStoredDocumentNumber(*db, w.documentSeries->text()))
            w.documentNumber->setText(NextDocumentNumber(QString::number(*last)));
        w.statusLine->setText(ServerNumberNote(w.documentSeries->text()));
    }

    w.FizFace->setChecked(true);
    w.FizFace->setFocus();
}

RowValues TFInsertSchet::collectRecord() const {
    RowValues row;
    const auto text = [&row](const QString &field, const QString &value) {
        row.emplace_back(field, Value(value));
    };

    // The shop code and the person type are not held in a box of their own.
    const DataSet &firm = dma_.ADOTFirm;
    text(u"KodShop"_s, ShopCodeText(firm.isActive() && !firm.isEmpty() ? firm.value(u"KodShop"_s) : Value()));
    row.emplace_back(u"FaceType"_s, Value(w_->UrFace->isChecked() ? 2 : 1));

    for (const DocumentField &f : fields_) {
        if (std::optional<Value> value = savedValue(f))
            row.emplace_back(f.column, std::move(*value));
    }

    // Requisites of the seller and the buyer: in new mode those of the
    // client picked for the party in this document (none picked: empty),
    // in change mode what the cards hold.
    for (const Party p : {Party::Seller, Party::Buyer}) {
        const PartyLinks c = party(p);
        const QString s = suffixOf(p);
        const std::optional<std::int64_t> id = picked_[static_cast<std::size_t>(p)];
        for (const Requisite &r : requisites) {
            QString value;
            if (modeMarker_ == 1)
                value = (c.card->*r.box)->text();
            else if (id)
                value = clientValue(*c.table, *id, str(r.clientField)).toString();
            text(str(r.stem) + s, value);
        }
    }
    return row;
}

bool TFInsertSchet::SaveSprSchet() {
    // Every conversion runs before the row is touched.
    const RowValues values = collectRecord();

    DataSet &baza = dma_.ADOTBaza;
    baza.checkBrowseMode();

    const QString series = w_->documentSeries->text();
    const QString number = w_->documentNumber->text();
    const std::optional<std::int64_t> own = modeMarker_ == 1 ? loadedId_ : std::nullopt;
    Database *db = dma_.ADOConnection();
    bool confirmed = false;
    for (;;) {
        // The check and the write are one step: a save of the same series
        // and number at another desk waits for this one to end and then
        // finds its row.
        std::optional<Transaction> step;
        if (db) {
            step.emplace(*db);
            LockDocumentNumber(*db, series, number);
            // A document without a number is not a blank of the series.
            if (!confirmed && !number.isEmpty()) {
                if (const auto existing = FindStoredDocumentNumber(*db, series, number, own)) {
                    step.reset(); // no lock is held while the user thinks
                    if (!dialogs_.confirm(DuplicateNumberQuestion(series, number, existing->date), this))
                        return false;
                    confirmed = true;
                    continue;
                }
            }
        }
        writeRecord(values);
        if (step) {
            try {
                step->commit();
            } catch (...) {
                // The row the table object took was never stored: read the
                // rows again when the database still answers.
                const std::exception_ptr failure = std::current_exception();
                try {
                    baza.refresh();
                } catch (...) { // the commit's failure is the one to report
                }
                std::rethrow_exception(failure);
            }
        }
        return true;
    }
}

void TFInsertSchet::writeRecord(const RowValues &values) {
    DataSet &baza = dma_.ADOTBaza;
    // Controls and the register's data-change guard hear of the row only
    // once it is written: the guard would take a row inserted at the end
    // for an empty one and cancel it.
    struct QuietControls {
        DataSet &dataSet;
        explicit QuietControls(DataSet &d) : dataSet(d) { dataSet.disableControls(); }
        ~QuietControls() { dataSet.enableControls(); }
        QuietControls(const QuietControls &) = delete;
        QuietControls &operator=(const QuietControls &) = delete;
    } quiet(baza);
    if (modeMarker_ == 1) {
        // The row loaded for change, wherever the register's cursor went
        // meanwhile.
        if (!loadedId_ || !baza.isActive() || !baza.locate(u"IDBaza"_s, {Value(*loadedId_)}))
            throw DocumentValueError(u"Изменяемый документ не найден в журнале (возможно, он удалён). "
                                     u"Данные не записаны."_s);
        // Against the version loaded: the register may hold a newer one that
        // another desk wrote while the editor was open.
        baza.editLoaded(loadedVersion_);
    } else {
        baza.insert();
    }
    EditScope row(baza);
    for (const auto &[field, value] : values)
        baza.setValue(field, value);
    row.post();
}

void TFInsertSchet::OpenSprSchet() {
    const DataSet &b = dma_.ADOTBaza;
    loadedId_.reset();
    loadedVersion_ = Value();
    if (b.isActive() && !b.isEmpty()) {
        loadedId_ = b.value(u"IDBaza"_s).toInt();
        loadedVersion_ = b.locator();
    }

    // A person type other than 1 or 2 leaves the option as it is.
    const Value faceType = b.value(u"FaceType"_s);
    if (!faceType.isNull() && faceType.toInt() == 1)
        w_->FizFace->setChecked(true);
    else if (!faceType.isNull() && faceType.toInt() == 2)
        w_->UrFace->setChecked(true);

    for (const DocumentField &f : fields_)
        loadValue(f, b.value(f.column));

    // Long texts show from their beginning.
    for (const DocumentField &f : fields_) {
        if (auto *const *box = std::get_if<QLineEdit *>(&f.control))
            (*box)->setCursorPosition(0);
        else if (auto *const *list = std::get_if<TextChoiceBox *>(&f.control))
            (*list)->lineEdit()->setCursorPosition(0);
        else if (auto *const *lookup = std::get_if<LookupBox *>(&f.control))
            (*lookup)->lineEdit()->setCursorPosition(0);
    }
}

void TFInsertSchet::loadCard(TFPartyCard &card, const QString &s) {
    const DataSet &b = dma_.ADOTBaza;
    const auto text = [&b](const QString &field) {
        return b.value(field).toString();
    };
    card.Name->setText(text(u"FIO"_s + s));
    card.Adress->setText(text(u"Adress"_s + s));
    card.PassportSer->setText(text(u"PassportSer"_s + s));
    card.PassportNo->setText(text(u"PassportNom"_s + s));
    card.PassportVidan->setText(text(u"PassportVidan"_s + s));
    for (const Requisite &r : requisites)
        (card.*r.box)->setText(text(str(r.stem) + s));
}

void TFInsertSchet::OpenProdCard() {
    loadCard(*party(Party::Seller).card, suffixOf(Party::Seller));
}

void TFInsertSchet::OpenPokupCard() {
    loadCard(*party(Party::Buyer).card, suffixOf(Party::Buyer));
}

const TFPartyCard &TFInsertSchet::partyCard(Party p) const {
    return *party(p).card;
}

std::optional<std::int64_t> TFInsertSchet::pickedClientId(Party p) const {
    return picked_[static_cast<std::size_t>(p)];
}

std::optional<RowValues> TFInsertSchet::pickedClient(Party p) const {
    const std::optional<std::int64_t> id = pickedClientId(p);
    const DataSet &clients = *party(p).table;
    if (!id || !clients.isActive() || clients.lookup(u"IDKlient"_s, {Value(*id)}, u"IDKlient"_s).isNull())
        return std::nullopt;
    RowValues row;
    for (const FieldDef &f : clients.fields())
        row.emplace_back(f.name, clientValue(clients, *id, f.name));
    return row;
}

} // namespace mv
