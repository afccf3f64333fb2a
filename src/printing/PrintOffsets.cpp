/*
 * Keeps the five printer calibration offsets in the current row of a settings data set and gives a
 * dialog for editing them. Reading yields zeros when there is no active row or a field is null.
 * Writing appends a row when the set is empty, otherwise edits the current one, then posts. The
 * dialog reloads from the data set each time it is shown, and "ОК" closes it only after the write
 * succeeds.
 */
#include "printing/PrintOffsets.h"

#include "platform/data/DataSet.h"
#include "platform/data/EditScope.h"
#include "platform/storage/Database.h"
#include "platform/ui/DecimalBox.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// A null field reads as 0.0; a stored value is read through its money form, which matches what
// writePrintOffsets stores.
double millimetres(const DataSet &config, const QString &field) {
    const Value v = config.value(field);
    return v.isNull() ? 0.0 : v.toMoney().toDouble();
}

// The box limits offsets to −50…50 mm in 0.5 mm steps, shown to one decimal. A stored value
// outside that range, say 60, is clamped to 50 by setValue on load and would be written back as 50
// on the next store.
QDoubleSpinBox *offsetBox(QWidget *parent) {
    auto *box = new DecimalBox(parent);
    box->setRange(-50.0, 50.0);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(u" мм"_s);
    box->setAlignment(Qt::AlignRight);
    return box;
}

} // namespace

PrintOffsets readPrintOffsets(const DataSet &config) {
    PrintOffsets o;
    // With no active row, or an empty set, every field keeps its default of zero.
    if (!config.isActive() || config.isEmpty())
        return o;
    o.topSchetPage1 = millimetres(config, u"TopSchetPage1"_s);
    o.topSchetPage2 = millimetres(config, u"TopSchetPage2"_s);
    o.leftTranzit = millimetres(config, u"LeftTranzit"_s);
    o.topPTSPage1 = millimetres(config, u"TopPTSPage1"_s);
    o.leftPTSPage1 = millimetres(config, u"LeftPTSPage1"_s);
    return o;
}

void writePrintOffsets(DataSet &config, const PrintOffsets &o) {
    // An empty set has no current row to edit, so one is appended; otherwise the existing row is
    // overwritten, keeping a single settings row.
    if (config.isEmpty())
        config.append();
    else
        config.edit();
    EditScope row(config);
    config.setValue(u"TopSchetPage1"_s, Value(Money::fromDouble(o.topSchetPage1)));
    config.setValue(u"TopSchetPage2"_s, Value(Money::fromDouble(o.topSchetPage2)));
    config.setValue(u"LeftTranzit"_s, Value(Money::fromDouble(o.leftTranzit)));
    config.setValue(u"TopPTSPage1"_s, Value(Money::fromDouble(o.topPTSPage1)));
    config.setValue(u"LeftPTSPage1"_s, Value(Money::fromDouble(o.leftPTSPage1)));
    row.post();
}

TFPrintOffsets::TFPrintOffsets(DialogService &dialogs, DataSet &config, QWidget *parent)
    : QDialog(parent), dialogs_(dialogs), config_(config) {
    setObjectName(u"TFPrintOffsets"_s);
    setWindowTitle(u"Смещение печати"_s);
    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(u"Сдвиг печати на бланках, мм (положительный — вниз или вправо)"_s, this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto *form = new QFormLayout;
    TopSchetPage1 = offsetBox(this);
    TopSchetPage2 = offsetBox(this);
    LeftTranzit = offsetBox(this);
    TopPTSPage1 = offsetBox(this);
    LeftPTSPage1 = offsetBox(this);
    form->addRow(u"Справка-счет, лицевая сторона, вниз"_s, TopSchetPage1);
    form->addRow(u"Справка-счет, оборотная сторона, вниз"_s, TopSchetPage2);
    form->addRow(u"Транзит, вправо"_s, LeftTranzit);
    form->addRow(u"ПТС, вниз"_s, TopPTSPage1);
    form->addRow(u"ПТС, вправо"_s, LeftPTSPage1);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(u"ОК"_s, QDialogButtonBox::AcceptRole);
    buttons->addButton(u"Отмена"_s, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // Accept only closes the dialog when store() reports success; on failure the dialog stays open
    // with the user's values intact.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (store())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Loading on every show makes a reopened dialog show the stored values, not edits left from a
// cancelled visit.
void TFPrintOffsets::showEvent(QShowEvent *event) {
    load();
    QDialog::showEvent(event);
}

void TFPrintOffsets::load() {
    const PrintOffsets o = readPrintOffsets(config_);
    TopSchetPage1->setValue(o.topSchetPage1);
    TopSchetPage2->setValue(o.topSchetPage2);
    LeftTranzit->setValue(o.leftTranzit);
    TopPTSPage1->setValue(o.topPTSPage1);
    LeftPTSPage1->setValue(o.leftPTSPage1);
}

PrintOffsets TFPrintOffsets::shown() const {
    // The brace order must follow the struct's field order: topSchetPage1, topSchetPage2,
    // leftTranzit, topPTSPage1, leftPTSPage1.
    return {TopSchetPage1->value(), TopSchetPage2->value(), LeftTranzit->value(), TopPTSPage1->value(),
            LeftPTSPage1->value()};
}

bool TFPrintOffsets::store() {
    // The write runs inside guarded, whose result decides whether the dialog closes.
    return guarded(dialogs_, this, [this] { writePrintOffsets(config_, shown()); });
}

} // namespace mv
