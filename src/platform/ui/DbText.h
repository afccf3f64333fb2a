#pragma once

#include <QLabel>

namespace mv {

class DataSource;
class DialogService;
class DbFieldLink;

// A label showing one field of the current record as the grid shows it.
class DbText : public QLabel {
    Q_OBJECT
public:
    explicit DbText(DialogService &dialogs, QWidget *parent = nullptr);
    void setDataField(DataSource *source, const QString &fieldName);
    DbFieldLink *link() const { return link_; }

private:
    DbFieldLink *link_;
};

} // namespace mv
