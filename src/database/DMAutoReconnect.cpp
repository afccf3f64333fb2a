// The data module after the server went away: told once, connected again
// with pauses growing to a limit for as long as it takes (or at once by
// hand), the table objects re-read in place.
#include "database/DMAuto.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The first counter field of a table object: what finds its row again when
// another workstation changed the row while the connection was down.
int keyField(const DataSet &dataSet) {
    for (int f = 0; f < dataSet.fieldCount(); ++f) {
        const FieldDef &field = dataSet.field(f);
        if (field.type == FieldType::AutoNumber && field.kind == FieldKind::Data)
            return f;
    }
    return -1;
}

} // namespace

void TDMA::onConnectionLost() {
    if (outage_)
        return;
    outage_ = true;
    nextReconnectPause_ = 0;
    Q_EMIT connectionLost();
    scheduleReconnect();
}

// A server restarted or rebooted comes back after seconds or minutes: the
// attempts never stop, only their pace slows to one every longest pause.
void TDMA::scheduleReconnect() {
    if (!outage_)
        return;
    if (firstReconnectPause_ <= 0) {
        ui_.setStatusText(
            u"НЕТ СВЯЗИ С СЕРВЕРОМ БАЗЫ ДАННЫХ. Нажмите «Повторить», когда сервер станет доступен"_s);
        return;
    }
    const int pause =
        nextReconnectPause_ <= 0
            ? firstReconnectPause_
            : std::min(nextReconnectPause_ * 2, std::max(longestReconnectPause_, firstReconnectPause_));
    nextReconnectPause_ = pause;
    const int seconds = std::max(1, (pause + 999) / 1000);
    ui_.setStatusText(u"НЕТ СВЯЗИ С СЕРВЕРОМ БАЗЫ ДАННЫХ. Повторное подключение через %1 с "
                      u"(«Повторить» — подключиться сейчас)"_s.arg(seconds));
    reconnectTimer_->start(pause);
    Q_EMIT reconnectScheduled(pause);
}

bool TDMA::retryConnection() {
    if (!connection_)
        return false;
    if (!outage_ && !connection_->isConnectionLost())
        return true;
    try {
        connection_->reconnect();
        reopenAfterReconnect();
        if (changeFeed_)
            changeFeed_->resume();
    } catch (const std::exception &) {
        // Still no server, or lost again while re-reading: the outage goes on.
        return false;
    }
    reconnectTimer_->stop();
    outage_ = false;
    nextReconnectPause_ = 0;
    ui_.setStatusText(u"Связь с сервером восстановлена. Путь к базе данных: "_s + connection_->target());
    Q_EMIT connectionRestored();
    return true;
}

// Every table object reads its rows again on the new connection, its cursor
// on the row it was on where that row still exists. One that is being
// edited keeps its typed values and is left as it is: its post then goes to
// the new connection (and meets the conflict check if the row changed).
void TDMA::reopenAfterReconnect() {
    for (DataSet *dataSet : openOrder()) {
        if (!dataSet->isActive() || dataSet->isInMemory())
            continue;
        if (dataSet->isEditing())
            continue;
        const int key = keyField(*dataSet);
        const Value before = key >= 0 && !dataSet->isEmpty() ? dataSet->value(key) : Value();
        dataSet->refresh();
        if (!before.isNull() && dataSet->value(key) != before)
            dataSet->locate(dataSet->field(key).name, {before});
    }
}

} // namespace mv
