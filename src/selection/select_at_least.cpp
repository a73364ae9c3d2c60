/*
 * Makes one pass over the node by index, appending a pointer per match; a zero count yields the
 * empty list.
 */
#include "selection/select_at_least.h"

SelectionList select_at_least(const LawyerNode& node, std::int32_t minimum) {
    SelectionList selection;
    for (std::int32_t i = 0; i < node.count; ++i) {
        if (static_cast<std::int32_t>(node.records[i]->sum) >= minimum) {
            append_record(selection, node.records[i]);
        }
    }
    return selection;
}
