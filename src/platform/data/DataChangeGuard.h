#pragma once

namespace mv {

class DataSet;

// The data-change guard of grids that must never leave a blank row behind:
// when the end-of-data flag is set, the data set holds at least one row and
// the current record number differs from the row count (as it does, −1,
// while a row is being inserted), the pending insert or edit is cancelled.
// Meant to be called from a data source's data-change handler; returns true
// when it cancelled something.
bool cancelBlankRowAtEnd(DataSet &dataSet);

} // namespace mv
