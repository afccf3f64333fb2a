#pragma once

#include "directories/DirectoryWindow.h"
#include "printing/InsInputOs.h"

class QLabel;

namespace mv {

// What the registers of blank forms received and remaining share: a
// heading over the grid of ranges ("Дата", then "Серия", "№ с", "№ по" and
// "Кол-во" under "Справки"), edited in place, above the other windows, with
// the menu "Добавить" (the entry dialog for this register), "Удалить" and
// "Закрыть".
class BlankList : public DirectoryWindow {
    Q_OBJECT
public:
    struct Texts {
        QString objectName;
        QString caption;
        QString heading;
    };

    BlankList(DialogService &dialogs, DataSource &source, TFInsInputOs &entry, TFInsInputOs::Target target,
              const Texts &texts, QWidget *parent = nullptr);

    QLabel *heading() const { return heading_; }

    // "Добавить": the entry dialog, aimed at this register.
    void AddClick() override;

private:
    TFInsInputOs &entry_;
    TFInsInputOs::Target target_;
    QLabel *heading_;
};

} // namespace mv
