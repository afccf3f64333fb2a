#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace mv {

// Ranges of numbered blank forms, as entered into the registers of blanks
// received and blanks remaining. A blank number is kept as the text typed
// (leading zeros and all); its value is that text read as a decimal integer.

// Column widths of the registers as created; a register's own table may
// hold other widths, which the entry dialog reads from it.
inline constexpr int BlankSeriesLength = 5;
inline constexpr int BlankNumberLength = 8;

struct BlankWidths {
    int series = BlankSeriesLength;
    int number = BlankNumberLength;
};

// The value of a blank number: 1 to `width` decimal digits ("0001" is 1),
// nothing for anything else (empty, blanks, signs, letters, too long).
std::optional<qint64> blankNumberValue(const QString &text, int width = BlankNumberLength);

// One entry as typed in the entry dialog.
struct BlankEntry {
    QDate date;
    QString series;
    QString from; // "№ с"
    QString to;   // "№ по"
};

// The outcome of checking an entry: the count of blanks in the range
// (to − from + 1), or the field to correct with the message to show.
struct BlankEntryCheck {
    enum class Field { None, Date, Series, From, To };
    Field field = Field::None;
    QString message;
    int count = 0;
    bool accepted() const { return field == Field::None; }
};

// Checks in the order of the fields: a date is required, the series fits
// its column, both numbers are decimal numbers that fit theirs, and the
// range is not reversed (a range of one blank counts 1) and its count fits
// the count column. Nothing is cut to fit: what is too long is refused.
BlankEntryCheck checkBlankEntry(const BlankEntry &entry, const BlankWidths &widths = {});

} // namespace mv
