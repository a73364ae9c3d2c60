// Selections built in a test from records that the test holds.
#pragma once

#include "records/record.h"
#include "selection/selection_list.h"

#include <vector>

// A list of the records, appended in their order; the caller releases it.
inline SelectionList list_of(const std::vector<Record>& records) {
    SelectionList list;
    for (const Record& record : records) {
        append_record(list, &record);
    }
    return list;
}
