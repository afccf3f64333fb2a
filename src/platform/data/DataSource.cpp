/*
 * Passes a data set's change notifications on to listeners. setDataSet keeps the data set's list
 * of attached sources in step, and notify emits the signal for the change's kind and then
 * dataChanged, unless the source is disabled.
 */
#include "platform/data/DataSource.h"

#include "platform/data/DataSet.h"

namespace mv {

DataSource::DataSource(DataSet *dataSet, QObject *parent) : QObject(parent) {
    setDataSet(dataSet);
}

DataSource::~DataSource() {
    // Detaching here keeps the data set from holding a pointer to a destroyed source.
    setDataSet(nullptr);
}

void DataSource::setDataSet(DataSet *dataSet) {
    if (dataSet_ == dataSet)
        return;
    if (dataSet_)
        dataSet_->detachSource(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->attachSource(this);
}

void DataSource::notify(DataChange change, const QString &fieldName) {
    if (!enabled_)
        return;
    switch (change) {
    case DataChange::FieldChanged:
        Q_EMIT fieldChanged(fieldName);
        break;
    case DataChange::RecordChanged:
        Q_EMIT recordChanged();
        break;
    case DataChange::DataSetChanged:
        Q_EMIT dataSetChanged();
        break;
    case DataChange::Scrolled:
        Q_EMIT scrolled();
        break;
    }
    Q_EMIT dataChanged(change, fieldName);
}

} // namespace mv
