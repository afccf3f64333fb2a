#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace mv {

// The row of an entry dialog: "Ввести" (the default button) and "Отменить"
// at the right. Cancel rejects the dialog; what "Ввести" does is the
// dialog's to connect. The Qt object names are those the tests and stored
// layouts look the buttons up by.
struct EntryButtons {
    QPushButton *enter = nullptr;
    QPushButton *cancel = nullptr;
};
EntryButtons addEntryButtons(QDialog &dialog, QBoxLayout &layout);

} // namespace mv
