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

    RadioGroup1 = new QGroupBox(this);
    RadioReal = new QRadioButton(u"Реализация"_s, RadioGroup1);
    RadioVedMat = new QRadioButton(u"Ведомость наличия товаров на складе"_s, RadioGroup1);
    items_ = new QButtonGroup(this);
    items_->addButton(RadioReal, Real);
    items_->addButton(RadioVedMat, VedMat);
    auto *radios = new QVBoxLayout(RadioGroup1);
    radios->addWidget(RadioReal);
    radios->addWidget(RadioVedMat);

    const QDate today = QDate::currentDate();
    DateTimePicker1 = new DateBox(this);
    DateTimePicker2 = new DateBox(this);
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today);
    DateTimePicker1->setEnabled(false);
    DateTimePicker2->setEnabled(false);
    auto *period = new QHBoxLayout;
    period->addWidget(new QLabel(u"с"_s, this));
    period->addWidget(DateTimePicker1, 1);
    period->addWidget(new QLabel(u"по"_s, this));
    period->addWidget(DateTimePicker2, 1);

    BitBtn1 = new QPushButton(u"Документ"_s, this);
    BitBtn1->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup1);
    layout->addLayout(period);
    layout->addLayout(buttons);

    connect(items_, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

int TFSPOSklad::itemIndex() const {
    return items_->checkedId();
}

void TFSPOSklad::setItemIndex(int index) {
    if (QAbstractButton *button = items_->button(index))
        button->setChecked(true);
    RadioGroup1Click();
}

void TFSPOSklad::open() {
    execAbove(*this, nullptr);
}

void TFSPOSklad::RadioGroup1Click() {
    const bool period = itemIndex() == Real;
    DateTimePicker1->setEnabled(period);
    DateTimePicker2->setEnabled(period);
}

void TFSPOSklad::BitBtn1Click() {
    switch (itemIndex()) {
    case Real:
        reports_.PrintReal(DateTimePicker1->date(), DateTimePicker2->date(), DateTimePicker1->text(),
                           DateTimePicker2->text());
        break;
    case VedMat:
        guarded(dialogs_, this, [this] {
            // The register lists the current row of the shared department table.
            const DataSet &departments = dma_.ADOTSprPodrazd;
            if (!departments.isActive() || departments.isEmpty() ||
                departments.value(u"IDPodrazd"_s).isNull())
                throw Error(u"Подразделение не выбрано"_s, u"no current department"_s);
            reports_.PrintVedMat(static_cast<int>(departments.value(u"IDPodrazd"_s).toInt()),
                                 departments.value(u"NamePodrazd"_s).toString(),
                                 departments.value(u"OtvFace"_s).toString());
        });
        break;
    default:
        break;
    }
}

} // namespace mv
