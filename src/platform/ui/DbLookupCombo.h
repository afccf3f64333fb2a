#pragma once

#include "platform/data/DataSource.h"
#include "platform/values/Value.h"

#include <QComboBox>

#include <vector>

namespace mv {

class DataSet;
class DbFieldLink;
class DialogService;

// A drop-down list bound to a key field of the current record: the list
// comes from another data set (its key field and display fields), the box
// shows the entry whose key the record holds, and choosing an entry writes
// its key into the record. With setShowCode(true) an entry reads
// "code name" (the key, a blank, the display fields).
class DbLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DbLookupCombo(DialogService &dialogs, QWidget *parent = nullptr);

    void setDataField(DataSource *source, const QString &keyField);
    // `displayFields` separated by ";" or ","; several are joined by blanks.
    void setListSource(DataSet *list, const QString &listKeyField, const QString &displayFields);
    void setShowCode(bool show);
    DbFieldLink *link() const { return link_; }

    // The key of the entry shown (null when none).
    Value currentKey() const;
    // Chooses the entry with `key` and writes it into the record.
    bool chooseKey(const Value &key);

private:
    void rebuild();
    void refresh();
    void onActivated(int index);

    DbFieldLink *link_;
    DataSource listSource_;
    QString listKeyField_;
    QStringList displayFields_;
    bool showCode_ = false;
    std::vector<Value> keys_;
    bool refreshing_ = false;
};

} // namespace mv
