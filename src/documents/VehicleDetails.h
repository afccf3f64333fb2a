#pragma once

#include "platform/values/Money.h"

#include <QDate>
#include <QString>

namespace mv {

// What a new certificate-invoice can be started with from outside the
// document editor: the document date and the vehicle's data.
struct VehicleDetails {
    QDate date;
    QString make; // the make and model box's text
    QString engineNo, chassisNo, bodyNo, frameNo;
    QString year, vin;
    Money price;
    QString maker; // the manufacturer's name
};

} // namespace mv
