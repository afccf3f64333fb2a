/*
 * Dialog that deletes the current department's goods received within a chosen period. However the
 * dialog is closed, done() first runs FormClose. FormClose asks for confirmation, deletes the
 * goods inside the period and re-reads the goods table when that table is open.
 */
#include "goods/ClearBaza.h"

#include "database/DMAuto.h"
#include "goods/MatRules.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace mv {

TFClearBaza::TFClearBaza(TDMA &dm, DialogService &dialogs, std::function<std::int64_t()> department,
                         QWidget *parent)
    : QDialog(parent), dm_(dm), dialogs_(dialogs), department_(std::move(department)) {
    setObjectName(u"FClearBaza"_s);
    setWindowTitle(u"Удаление товаров"_s);
    periodStart = new DateBox(this);
    periodStart->setObjectName(u"DateEdit1"_s);
    periodEnd = new DateBox(this);
    periodEnd->setObjectName(u"DateEdit2"_s);
    periodStart->setDate(QDate::currentDate());
    periodEnd->setDate(QDate::currentDate());
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(u"Удалить товары, поступившие"_s, this), 0, 0, 1, 2);
    layout->addWidget(new QLabel(u"с"_s, this), 1, 0);
    layout->addWidget(periodStart, 1, 1);
    layout->addWidget(new QLabel(u"по"_s, this), 2, 0);
    layout->addWidget(periodEnd, 2, 1);
    setFixedSize(sizeHint().expandedTo(QSize(260, 110)));
}

// Returns false without asking when either box is empty, and false when the user declines. The
// boxes' text goes into the question and their dates into the deletion.
bool TFClearBaza::FormClose() {
    if (periodStart->isEmpty() || periodEnd->isEmpty())
        return false;
    if (!dialogs_.confirm(periodDeletionQuestion(periodStart->text(), periodEnd->text()), this))
        return false;
    bool deleted = false;
    guarded(dialogs_, this, [&] {
        Database *db = dm_.ADOConnection();
        if (!db)
            throw DatabaseError(DatabaseError::Kind::General, u"Нет соединения с базой данных"_s);
        deleteGoodsOfPeriod(*db, department_(), periodStart->date(), periodEnd->date());
        // Set only after deleteGoodsOfPeriod returns, so a throw from it or from the connection
        // check leaves the result false; the refresh that follows does not change the result.
        deleted = true;
        if (dm_.ADOTMat.isActive())
            dm_.ADOTMat.refresh();
    });
    return deleted;
}

// Runs the question on every close, whatever result was requested. It closes regardless of
// FormClose's answer, so declining or leaving a box empty still closes the dialog.
void TFClearBaza::done(int result) {
    FormClose();
    QDialog::done(result);
}

} // namespace mv
