// The records arrays: every pointer kept in its place while arrays grow one at a time, in turn,
// across the sizes where the platform changes how it holds them.
#include "index/record_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Distinct addresses to store; the arrays never read what they point to.
const Record* fake_record(std::size_t array, std::size_t position) {
    return reinterpret_cast<const Record*>(((array << 24) + position + 1) * sizeof(Record));
}

// Grows `arrays` arrays in turn to `length` pointers each and checks every pointer of every
// array at sizes around the thresholds and at the end; "" or the first misplaced pointer.
std::string grow_in_turn(std::size_t arrays, std::size_t length) {
    std::vector<const Record**> held(arrays);
    for (std::size_t a = 0; a < arrays; ++a) {
        held[a] = new_record_array(fake_record(a, 0));
    }
    std::string fault;
    for (std::size_t count = 1; count < length && fault.empty(); ++count) {
        for (std::size_t a = 0; a < arrays; ++a) {
            held[a] = append_to_record_array(held[a], static_cast<std::int32_t>(count),
                                             fake_record(a, count));
        }
        const std::size_t size = count + 1;
        const bool telling = size % 512 <= 2 || size % 512 >= 510 || (size >= 120 && size <= 136) ||
                             size + 1 == length;
        for (std::size_t a = 0; a < arrays && telling && fault.empty(); ++a) {
            for (std::size_t k = 0; k < size; ++k) {
                if (held[a][k] != fake_record(a, k)) {
                    fault = "array " + std::to_string(a) + " at size " + std::to_string(size) +
                            ": position " + std::to_string(k);
                    break;
                }
            }
        }
    }
    for (std::size_t a = 0; a < arrays; ++a) {
        release_record_array(held[a], static_cast<std::int32_t>(length));
    }
    return fault;
}

TEST(RecordArray, KeepsEveryPointerWhileArraysGrowInTurn) {
    // A few arrays far past many pages, and then so many that not all of them can leave the
    // heap: both ways of holding an array, and the moves between them.
    EXPECT_EQ(grow_in_turn(5, 20000), "");
    EXPECT_EQ(grow_in_turn(3000, 400), "");
}

TEST(RecordArray, ANewArrayHoldsItsFirstRecord) {
    const Record** array = new_record_array(fake_record(0, 7));
    EXPECT_EQ(array[0], fake_record(0, 7));
    release_record_array(array, 1);
}

} // namespace
