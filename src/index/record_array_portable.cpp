// The records arrays where the platform gives no more than the C allocator: realloc grows them.
#include "index/record_array.h"

#include "records/allocation.h"

#include <cstddef>
#include <cstdlib>

const Record** new_record_array(const Record* first) {
    auto* array = static_cast<const Record**>(allocate_or_exit(sizeof(const Record*)));
    array[0] = first;
    return array;
}

const Record** append_to_record_array(const Record** array, std::int32_t count,
                                      const Record* record) {
    const auto grown = static_cast<std::size_t>(count) + 1;
    array = static_cast<const Record**>(
        reallocate_or_exit(static_cast<void*>(array), grown * sizeof(const Record*)));
    array[count] = record;
    return array;
}

void release_record_array(const Record** array, std::int32_t /*count*/) {
    std::free(static_cast<void*>(array));
}
