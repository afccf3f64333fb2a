/*
 * Offers the warehouse's output documents. Two radio buttons sit in a button group whose ids equal
 * the Item values, so itemIndex is the group's checked id, or −1 before any choice. Picking an
 * item, by click or by setItemIndex, enables the date range only for sales. "Документ" dispatches
 * on the choice: sales print with both dates, and the stock list prints the current row of the
 * shared department table.
 */
#include "goods/SPOSklad.h"

#include "database/DMAuto.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/ModalDialog.h"
#include "printing/Reports.h"

#include <QButtonGroup>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

TFSPOSklad::TFSPOSklad(DialogService &dialogs, TDMA &dma, TFReports &reports, QWidget *parent)
    : QDialog(parent), dialogs_(dialogs), dma_(dma), reports_(reports) {
    setObjectName(u"FSPOSklad"_s);
    setWindowTitle(u"Выходные документы"_s);

    itemGroup = new QGroupBox(this);
    RadioReal = new QRadioButton(u"Реализация"_s, itemGroup);
    RadioVedMat = new QRadioButton(u"Ведомость наличия товаров на складе"_s, itemGroup);
    // The group's ids are the Item values, and the group keeps the two buttons mutually exclusive.
    items_ = new QButtonGroup(this);
    items_->addButton(RadioReal, Real);
    items_->addButton(RadioVedMat, VedMat);
    auto *radios = new QVBoxLayout(itemGroup);
    radios->addWidget(RadioReal);
    radios->addWidget(RadioVedMat);

    // Both ends start at today and stay disabled until the sales item is chosen.
    const QDate today = QDate::currentDate();
    periodStart = new DateBox(this);
    periodEnd = new DateBox(this);
    periodStart->setDate(today);
    periodEnd->setDate(today);
    periodStart->setEnabled(false);
    periodEnd->setEnabled(false);
    auto *period = new QHBoxLayout;
    period->addWidget(new QLabel(u"с"_s, this));
    period->addWidget(periodStart, 1);
    period->addWidget(new QLabel(u"по"_s, this));
    period->addWidget(periodEnd, 1);

    documentButton = new QPushButton(u"Документ"_s, this);
    // Not an auto default, so Enter in a date box does not print.
    documentButton->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(documentButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(itemGroup);
    layout->addLayout(period);
    layout->addLayout(buttons);

    // idClicked fires only on user clicks; setItemIndex calls onItemChosen itself.
    connect(items_, &QButtonGroup::idClicked, this, [this] { onItemChosen(); });
    connect(documentButton, &QPushButton::clicked, this, [this] { showDocument(); });
}

int TFSPOSklad::itemIndex() const {
    return items_->checkedId();
}

void TFSPOSklad::setItemIndex(int index) {
    // An id with no button leaves the check unchanged, but the dates are still re-enabled or
    // disabled to match the choice.
    if (QAbstractButton *button = items_->button(index))
        button->setChecked(true);
    onItemChosen();
}

void TFSPOSklad::open() {
    execAbove(*this, nullptr);
}

void TFSPOSklad::onItemChosen() {
    // Both −1 and VedMat disable the dates.
    const bool period = itemIndex() == Real;
    periodStart->setEnabled(period);
    periodEnd->setEnabled(period);
}

void TFSPOSklad::showDocument() {
    switch (itemIndex()) {
    case Real:
        // Each date is passed both as a value and as the text shown in its box.
        reports_.PrintReal(periodStart->date(), periodEnd->date(), periodStart->text(), periodEnd->text());
        break;
    case VedMat:
        guarded(dialogs_, this, [this] {
            // The register lists the current row of the shared department table.
            const DataSet &departments = dma_.ADOTSprPodrazd;
            // A null department id counts the same as no row at all.
            if (!departments.isActive() || departments.isEmpty() ||
                departments.value(u"IDPodrazd"_s).isNull())
                throw Error(u"Подразделение не выбрано"_s, u"no current department"_s);
            reports_.PrintVedMat(static_cast<int>(departments.value(u"IDPodrazd"_s).toInt()),
                                 departments.value(u"NamePodrazd"_s).toString(),
                                 departments.value(u"OtvFace"_s).toString());
        });
        break;
    // With nothing chosen the button does nothing.
    default:
        break;
    }
}

} // namespace mv
