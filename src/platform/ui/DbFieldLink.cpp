/*
 * Connects a control to one field of a DataSource. bind() rewires the source's dataChanged and
 * stateChanged signals to the control's refresh callback. The read accessors all resolve the field
 * index afresh on each call. write() puts the record into edit and sets the value inside
 * guarded(), so a refusal reaches the dialog service instead of the caller.
 */
#include "platform/ui/DbFieldLink.h"

#include "platform/data/DataSet.h"
#include "platform/storage/Database.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"

#include <QWidget>

namespace mv {

DbFieldLink::DbFieldLink(DialogService &dialogs, std::function<void()> refresh, QObject *parent)
    : QObject(parent), dialogs_(dialogs), refresh_(std::move(refresh)) {}

void DbFieldLink::bind(DataSource *source, const QString &fieldName) {
    // Dropping the old connections keeps a previous source from refreshing the control. A null
    // source leaves the link unbound, and the refresh then shows an empty field.
    disconnect(connection_);
    disconnect(stateConnection_);
    source_ = source;
    field_ = fieldName;
    if (source_) {
        connection_ = connect(source_, &DataSource::dataChanged, this, &DbFieldLink::onDataChanged);
        stateConnection_ = connect(source_, &DataSource::stateChanged, this, [this] { refresh_(); });
    }
    refresh_();
}

DataSet *DbFieldLink::dataSet() const {
    return source_ ? source_->dataSet() : nullptr;
}

int DbFieldLink::fieldIndex() const {
    const DataSet *ds = dataSet();
    // A closed data set gives −1 even when it has the field.
    return ds && ds->isActive() ? ds->fieldIndex(field_) : -1;
}

bool DbFieldLink::canModify() const {
    const int f = fieldIndex();
    if (f < 0)
        return false;
    const FieldDef &def = dataSet()->field(f);
    // Only plain data fields can be set; AutoNumber is excluded as well.
    return def.kind == FieldKind::Data && def.type != FieldType::AutoNumber;
}

Value DbFieldLink::value() const {
    const int f = fieldIndex();
    return f < 0 ? Value() : dataSet()->value(f);
}

QString DbFieldLink::displayText() const {
    const int f = fieldIndex();
    return f < 0 ? QString() : dataSet()->displayText(f);
}

bool DbFieldLink::write(const Value &value) {
    const int f = fieldIndex();
    if (f < 0)
        return false;
    DataSet *ds = dataSet();
    // guarded() decides the result. When it fails, the control is asked to show the record's value
    // again; a control writing at that moment may skip the request.
    if (guarded(dialogs_, qobject_cast<QWidget *>(parent()), [&] {
            ds->edit();
            ds->setValue(f, value);
        }))
        return true;
    refresh_();
    return false;
}

void DbFieldLink::onDataChanged(DataChange change, const QString &fieldName) {
    // Calculated and lookup fields follow every change of the record.
    if (change == DataChange::FieldChanged && fieldName.compare(field_, Qt::CaseInsensitive) != 0) {
        const int f = fieldIndex();
        if (f < 0 || dataSet()->field(f).kind == FieldKind::Data)
            return;
    }
    refresh_();
}

} // namespace mv
