#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>

namespace mv {

class DateBox;
class DialogService;
class TDMA;

// The period deletion "Удаление товаров": two date boxes and no buttons.
// However it is closed it asks whether to delete the goods of the current
// department received in the period (both days included) and on Yes
// deletes them and re-reads the goods table. With a box left empty it
// closes without asking and deletes nothing.
class TFClearBaza : public QDialog {
    Q_OBJECT
public:
    TFClearBaza(TDMA &dm, DialogService &dialogs, std::function<std::int64_t()> department,
                QWidget *parent = nullptr);

    DateBox *periodStart = nullptr; // start
    DateBox *periodEnd = nullptr;   // end

    // Asks and deletes; true when goods were deleted.
    bool FormClose();

protected:
    void done(int result) override;

private:
    TDMA &dm_;
    DialogService &dialogs_;
    std::function<std::int64_t()> department_;
};

} // namespace mv
