#include "documents/Address.h"

#include "database/DMAuto.h"
#include "directories/SprAdress.h"
#include "platform/data/DataSet.h"
#include "platform/data/FieldDef.h"
#include "platform/ui/IntegerBox.h"
#include "platform/ui/ModalDialog.h"

#include <QLineEdit>

#include <array>

using namespace Qt::StringLiterals;

namespace mv {

QString ComposeAddress(const QString &region, const QString &district, const QString &settlement,
                       const QString &street, const QString &house, const QString &building,
                       const QString &flat) {
    QString line = region;
    const auto add = [&line](const QString &separator, const QString &part) {
        if (!part.isEmpty())
            line += separator + part;
    };
    add(u", р-н "_s, district);
    add(u", "_s, settlement);
    add(u", ул."_s, street);
    add(u", д."_s, house);
    add(u", кор."_s, building);
    add(u", кв."_s, flat);
    return line;
}

QString ComposeAddress(const AddressParts &parts) {
    return ComposeAddress(parts.NameREG, parts.NameRaion, parts.NameNasel, parts.NameStreet, parts.Home,
                          parts.Korpus, parts.Kv);
}

namespace {

using Level = TFSprAdress::Level;
constexpr std::array<Level, TFSprAdress::LevelCount> Levels{Level::Region, Level::District, Level::Settlement,
                                                            Level::Street};

// The code and name of one level in a party's list.
std::pair<QString *, QString *> partsOf(AddressParts &parts, Level level) {
    switch (level) {
    case Level::Region:
        return {&parts.KodREG, &parts.NameREG};
    case Level::District:
        return {&parts.KodRaion, &parts.NameRaion};
    case Level::Settlement:
        return {&parts.KodNasel, &parts.NameNasel};
    case Level::Street:
        break;
    }
    return {&parts.KodStreet, &parts.NameStreet};
}

// A code of the list as the code box takes it: empty is 0, anything else
// must be a whole number.
qint64 codeFromText(const QString &text) {
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qint64 code = text.toLongLong(&ok);
    if (!ok)
        throw DataSetError(u"«%1» не является целым числом"_s.arg(text));
    return code;
}

// House, building and flat replace the dialog's boxes only when there is
// something to put there; the boxes otherwise keep their last texts.
void prefillNumbers(TFSprAdress &dialog, const QString &house, const QString &building, const QString &flat) {
    if (!house.isEmpty())
        dialog.Home->setText(house);
    if (!building.isEmpty())
        dialog.Korpus->setText(building);
    if (!flat.isEmpty())
        dialog.Kv->setText(flat);
}

struct ClientLevelFields {
    const char16_t *code;
    const char16_t *name;
    DataSet TDMA::*directory; // null for the region, which is not positioned
    const char16_t *directoryCode;
};

constexpr std::array<ClientLevelFields, TFSprAdress::LevelCount> ClientFields{{
    {u"KodReg", u"NameREG", nullptr, u"KodREG"},
    {u"KodRaion", u"NameRaion", &TDMA::ADOTSprRaion, u"KodRaion"},
    {u"KodNasel", u"NameNasel", &TDMA::ADOTSprNasel, u"KodNasel"},
    {u"KodStreet", u"NameStreet", &TDMA::ADOTSprStreet, u"KodStreet"},
}};

} // namespace

bool EditPartyAddress(TFSprAdress &dialog, AddressParts &parts, QString &addressLine, QWidget *opener) {
    // Every code is checked before any box changes, so a bad list leaves the
    // dialog as it was.
    std::array<qint64, TFSprAdress::LevelCount> codes{};
    for (Level level : Levels)
        codes[level] = codeFromText(*partsOf(parts, level).first);
    for (Level level : Levels) {
        dialog.codeBox(level)->setValue(codes[level]);
        dialog.nameBox(level)->setText(*partsOf(parts, level).second);
    }
    prefillNumbers(dialog, parts.Home, parts.Korpus, parts.Kv);

    if (execAbove(dialog, opener) != QDialog::Accepted)
        return false;

    for (Level level : Levels) {
        auto [code, name] = partsOf(parts, level);
        const QString chosen = dialog.nameBox(level)->text();
        const std::optional<qint64> box = dialog.codeBox(level)->value();
        *code = chosen.isEmpty() || !box ? QString() : QString::number(*box);
        *name = chosen;
    }
    parts.Home = dialog.Home->text();
    parts.Korpus = dialog.Korpus->text();
    parts.Kv = dialog.Kv->text();
    addressLine = ComposeAddress(parts);
    return true;
}

bool EditClientAddress(TFSprAdress &dialog, TDMA &dm, DataSet &clients, QWidget *opener) {
    if (clients.isEditing())
        clients.post(); // a refusal propagates with the row still in edit
    // Without a client row there is nothing to address (an edit there would
    // start a new client).
    if (!clients.isActive() || clients.isEmpty())
        return false;

    for (Level level : Levels) {
        const ClientLevelFields &f = ClientFields[level];
        const Value code = clients.value(QString::fromUtf16(f.code));
        if (f.directory && !code.isNull()) {
            // Shows the stored entry as current in the level's list; a code
            // no longer there leaves the list where it was.
            DataSet &directory = dm.*(f.directory);
            if (directory.isActive())
                directory.locate(QString::fromUtf16(f.directoryCode), {code});
        }
        dialog.codeBox(level)->setValue(code.toInt());
        dialog.nameBox(level)->setText(clients.value(QString::fromUtf16(f.name)).toString());
    }
    prefillNumbers(dialog, clients.value(u"Home"_s).toString(), clients.value(u"Korpus"_s).toString(),
                   clients.value(u"KV"_s).toString());

    if (execAbove(dialog, opener) != QDialog::Accepted)
        return false;

    clients.edit();
    AddressParts chosen;
    for (Level level : Levels) {
        const ClientLevelFields &f = ClientFields[level];
        const QString name = dialog.nameBox(level)->text();
        // An absent level is stored as code 0, not as no value; an emptied
        // code box stores none.
        const std::optional<qint64> box = dialog.codeBox(level)->value();
        const Value code = name.isEmpty() ? Value(0) : box ? Value(std::int64_t{*box}) : Value();
        clients.setValue(QString::fromUtf16(f.code), code);
        clients.setValue(QString::fromUtf16(f.name), Value(name));
        *partsOf(chosen, level).second = name;
    }
    chosen.Home = dialog.Home->text();
    chosen.Korpus = dialog.Korpus->text();
    chosen.Kv = dialog.Kv->text();
    clients.setValue(u"Home"_s, Value(chosen.Home));
    clients.setValue(u"Korpus"_s, Value(chosen.Korpus));
    clients.setValue(u"KV"_s, Value(chosen.Kv));
    clients.setValue(u"AdressKlient"_s, Value(ComposeAddress(chosen)));
    clients.post();
    return true;
}

} // namespace mv
