/*
 * Builds the entry dialog's button row. The stretch pushes both buttons to the right, and only
 * Cancel is connected, to reject; the caller connects Enter.
 */
#include "platform/ui/EntryButtons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace mv {

EntryButtons addEntryButtons(QDialog &dialog, QBoxLayout &layout) {
    auto *row = new QHBoxLayout;
    EntryButtons buttons;
    buttons.enter = new QPushButton(u"Ввести"_s, &dialog);
    buttons.enter->setObjectName(u"BitBtn1"_s);
    // The default button is pressed by Enter in the dialog.
    buttons.enter->setDefault(true);
    buttons.cancel = new QPushButton(u"Отменить"_s, &dialog);
    buttons.cancel->setObjectName(u"BitBtn2"_s);
    row->addStretch();
    row->addWidget(buttons.enter);
    row->addWidget(buttons.cancel);
    layout.addLayout(row);
    QObject::connect(buttons.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return buttons;
}

} // namespace mv
