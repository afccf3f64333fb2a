#pragma once

#include <QObject>
#include <QString>

namespace mv {

class DataSet;

// Kinds of data-change notification, as a data-change handler sees them.
enum class DataChange {
    FieldChanged,   // one field of the current record was set
    RecordChanged,  // the current record's values were replaced in place
    DataSetChanged, // rows appeared, vanished or moved (open, refresh, sort, filter, post, delete...)
    Scrolled,       // another record became current
};

// The notification end of a data set that widgets and handlers listen to.
// A data set may have several sources; a source follows one data set (or
// none). Each notification is emitted as its own signal and then once more
// as `dataChanged` for handlers that treat all four kinds alike. A state
// change is signalled before the data change it causes. Nothing is emitted
// while the data set's controls are disabled.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(DataSet *dataSet = nullptr, QObject *parent = nullptr);
    ~DataSource() override;

    DataSet *dataSet() const { return dataSet_; }
    void setDataSet(DataSet *dataSet);
    // A disabled source stays attached but passes nothing on.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

Q_SIGNALS:
    void stateChanged();
    void fieldChanged(const QString &fieldName);
    void recordChanged();
    void dataSetChanged();
    void scrolled();
    void dataChanged(mv::DataChange change, const QString &fieldName);
    void opened();
    void closed();

private:
    friend class DataSet;
    void notify(DataChange change, const QString &fieldName);
    void notifyState() {
        if (enabled_)
            Q_EMIT stateChanged();
    }
    void notifyOpened() {
        if (enabled_)
            Q_EMIT opened();
    }
    void notifyClosed() {
        if (enabled_)
            Q_EMIT closed();
    }

    DataSet *dataSet_ = nullptr;
    bool enabled_ = true;
};

} // namespace mv
