#pragma once

#include <QLineEdit>

namespace mv {

class DataSource;
class DbFieldLink;
class DialogService;

// A text box showing one field of the current record. What the user types
// goes into the record when the box is left or Enter is pressed; Escape
// brings back the stored text. Read-only while the field cannot be set.
class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbEdit(DialogService &dialogs, QWidget *parent = nullptr);
    void setDataField(DataSource *source, const QString &fieldName);
    DbFieldLink *link() const { return link_; }
    // Writes the typed text now (as leaving the box does); false if refused.
    bool commit();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void refresh();

    DbFieldLink *link_;
    bool writing_ = false;
};

} // namespace mv
