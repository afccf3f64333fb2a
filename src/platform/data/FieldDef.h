#pragma once

#include "platform/values/Value.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace mv {

class DataSet;

// Where a field's value comes from.
enum class FieldKind {
    Data,       // a stored column (or, in memory, a column of its own)
    Calculated, // filled by the data set's calculation handler, never stored
    Lookup,     // taken from another data set through a key, never stored
};

// A lookup field shows `resultField` of the row of `dataSet` whose
// `lookupKeyField` equals this data set's `keyField`. The looked-up data set
// is not owned and must outlive every data set that refers to it.
struct LookupSpec {
    QString keyField;
    const DataSet *dataSet = nullptr;
    QString lookupKeyField;
    QString resultField;
};

// One field of a data set: name, type, size (text length in characters, 0
// for other types), display format and kind.
// Display formats: "0", "0.00", "0.0000", "#,##0.00" for numbers (decimal
// comma, grouping by a non-breaking space where "," precedes "."; a "#"
// after the point is a place shown only when it is not zero), date
// formats in Qt notation such as "dd.MM.yyyy"; empty means the type's default.
struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;
    QString displayFormat;
    FieldKind kind = FieldKind::Data;
    LookupSpec lookup; // only for FieldKind::Lookup

    static FieldDef data(const QString &name, FieldType type, int size = 0,
                         const QString &displayFormat = {});
    static FieldDef calculated(const QString &name, FieldType type, const QString &displayFormat = {});
    static FieldDef lookupField(const QString &name, FieldType type, int size, const LookupSpec &lookup,
                                const QString &displayFormat = {});
};

// Money "0.00", dates "dd.MM.yyyy", everything else plain.
QString defaultDisplayFormat(FieldType type);

// The text a grid or a bound box shows for `value`; null shows as empty.
QString formatFieldValue(const Value &value, FieldType type, const QString &displayFormat);

// The value for text a user typed into a field of `type`: empty text is
// null, numbers take "," or "." as decimal separator (blanks between digit
// groups are allowed), dates dd.MM.yyyy or yyyy-MM-dd. nullopt when the text
// is not a value of that type.
std::optional<Value> parseFieldText(const QString &text, FieldType type);

// Error raised by a data set for a misuse a user can meet (no current
// record, not in edit mode, unknown field, value of the wrong kind).
class DataSetError : public Error {
public:
    explicit DataSetError(const QString &message);
};

} // namespace mv
