#pragma once

#include "platform/data/DataSource.h"
#include "platform/values/Value.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace mv {

class DataSet;
class DialogService;

// The tie between a data-aware control and one field of a data source: it
// tells the control when to show the field anew and writes what the user
// entered into the current record (putting it into edit; posting is left to
// whoever moves or saves the record, as with any bound control). Errors are
// shown through the dialog service.
class DbFieldLink : public QObject {
    Q_OBJECT
public:
    DbFieldLink(DialogService &dialogs, std::function<void()> refresh, QObject *parent);

    void bind(DataSource *source, const QString &fieldName);
    DataSource *dataSource() const { return source_; }
    const QString &fieldName() const { return field_; }
    DataSet *dataSet() const;
    // −1 when unbound, closed or the field is missing.
    int fieldIndex() const;
    bool canModify() const;

    Value value() const;
    QString displayText() const;
    // Writes into the current record; false (after showing the error) when
    // the data set refused it.
    bool write(const Value &value);

private:
    void onDataChanged(mv::DataChange change, const QString &fieldName);

    DialogService &dialogs_;
    std::function<void()> refresh_;
    QPointer<DataSource> source_;
    QString field_;
    QMetaObject::Connection connection_;
    QMetaObject::Connection stateConnection_;
};

} // namespace mv
