#pragma once

#include "platform/data/DataSet.h"

namespace mv {

// A row written whole or not at all. Opened once the data set edits or
// inserts a row; leaving the scope without a post() that succeeded (a value
// refused, the post itself refused) cancels the row, so that no half-made row
// stays behind, and the error goes on its way.
class EditScope {
public:
    explicit EditScope(DataSet &dataSet) : dataSet_(dataSet) {}
    EditScope(const EditScope &) = delete;
    EditScope &operator=(const EditScope &) = delete;
    ~EditScope() {
        if (posted_ || !dataSet_.isEditing())
            return;
        try {
            dataSet_.cancel();
        } catch (...) { // the error that ends the scope is the one to report
        }
    }

    void post() {
        dataSet_.post();
        posted_ = true;
    }

private:
    DataSet &dataSet_;
    bool posted_ = false;
};

} // namespace mv
