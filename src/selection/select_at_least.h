// The query's rule of selection: which of one lawyer's records reach the minimum sum typed.
#pragma once

#include "index/lawyer_tree.h"
#include "selection/selection_list.h"

#include <cstdint>

// A fresh selection of the node's records whose sum, an unsigned 16-bit number, is at least
// `minimum` when the two are compared as signed integers, appended in the node's order (file
// order): a negative minimum selects every record, one above 65535 none. The caller sorts and
// releases it.
SelectionList select_at_least(const LawyerNode& node, std::int32_t minimum);
