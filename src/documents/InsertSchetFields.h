#pragma once

#include "platform/values/Value.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

class QLineEdit;

namespace mv {

class DateBox;
class LookupBox;
class MoneyBox;
class TextChoiceBox;
struct EditorWidgets;

// How a column of `Baza` and its control convert into each other.
enum class DocumentFieldKind {
    Text,      // the control's text as it stands; a lookup's text loads after its key and keeps it
    ShownText, // the name a lookup shows for its key: saved, never loaded
    Date,      // a date box; an empty box saves nothing, so a changed row keeps its date
    Key,       // a lookup's chosen key; none chosen saves nothing, no value loads key 0
    Money,     // a money box
    Code,      // an address code held as text, stored as a whole number
};

// Where a column's value is held in the editor: a control, or a part of a
// party's hidden address-part list.
using FieldControl =
    std::variant<QLineEdit *, TextChoiceBox *, LookupBox *, DateBox *, MoneyBox *, QString *>;

// One row of the document's mapping: {column, control, kind}.
struct DocumentField {
    DocumentField(const QString &column, FieldControl control, DocumentFieldKind kind);
    // A part of an address-part list, named "VListProd.KodREG" and so on.
    DocumentField(const QString &column, QString *part, DocumentFieldKind kind, const QString &partName);

    QString column;
    FieldControl control;
    DocumentFieldKind kind;
    QString controlName; // the control's object name
};

// Every column the editor saves and loads, in the order they load: header,
// seller, buyer, representative, vehicle and registration. The shop code,
// the person type and the requisites of the parties are mapped apart.
std::vector<DocumentField> documentFields(EditorWidgets &w);

// The value the field stores, or nothing when the save leaves the column
// as it is (an empty date box, a lookup without a choice). A code that is
// not a whole number throws DocumentValueError naming the column.
std::optional<Value> savedValue(const DocumentField &field);
// Shows a stored value in the field's control. ShownText fields load nothing.
void loadValue(const DocumentField &field, const Value &stored);

// The field's control as text, whatever its kind (a date box's shown text,
// a lookup's shown name).
QString fieldText(const DocumentField &field);

} // namespace mv
