#include "index/key_table.h"

#include "records/allocation.h"
#include "records/padded_key.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::int32_t empty_slot = -1;

// The table's first size: 1,024 slots, 32 KiB, for the files of a few lawyers.
constexpr int first_table_bits = 10;

// Murmur3's finalizer: every bit of the word reaches every bit of the result.
std::uint64_t mixed(std::uint64_t word) {
    word ^= word >> 33;
    word *= 0xFF51AFD7ED558CCDu;
    word ^= word >> 33;
    word *= 0xC4CEB9FE1A85EC53u;
    return word ^ (word >> 33);
}

// Each word mixed in after a seed of the run's own: with a hash that a file could know, a file
// of keys that all fall on one slot would make the count take time in the square of its
// lawyers (a fixed multiply-and-add took 8 s for 100,000 such keys).
std::uint64_t hash_of(const PaddedKey& key, std::uint64_t seed) {
    return mixed(mixed(mixed(seed ^ key.words[0]) ^ key.words[1]) ^ key.words[2]);
}

// The clock and where the records lie (which address-space randomisation moves) are both out of
// a data file's reach.
std::uint64_t seed_for(const void* records) {
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return mixed(ticks ^ mixed(reinterpret_cast<std::uintptr_t>(records)));
}

// A table of 2 to the power of `bits` empty slots. The seed stays for the table's life, through
// every growth: a hash made before a growth still finds its key after it.
KeyTable empty_table(int bits, std::uint64_t seed) {
    const std::size_t capacity = std::size_t{1} << bits;
    void* memory = large_block_or_exit(capacity, sizeof(KeySlot));
    std::memset(memory, 0xFF, capacity * sizeof(KeySlot));
    return KeyTable{static_cast<KeySlot*>(memory), capacity, 64 - bits, seed};
}

// The slot that holds `key`, or the empty one where it goes.
KeySlot& slot_for(const KeyTable& table, const PaddedKey& key, std::uint64_t hash) {
    const std::size_t last = table.capacity - 1;
    for (std::size_t at = static_cast<std::size_t>(hash >> table.shift);; at = (at + 1) & last) {
        KeySlot& slot = table.slots[at];
        if (slot.group == empty_slot ||
            ((slot.key[0] ^ key.words[0]) | (slot.key[1] ^ key.words[1]) |
             (slot.key[2] ^ key.words[2])) == 0) {
            return slot;
        }
    }
}

// Twice the slots, every key moved into them.
void grow(KeyTable& table) {
    KeyTable grown = empty_table(64 - table.shift + 1, table.seed);
    for (std::size_t at = 0; at < table.capacity; ++at) {
        const KeySlot& slot = table.slots[at];
        if (slot.group != empty_slot) {
            const PaddedKey key{{slot.key[0], slot.key[1], slot.key[2], 0}};
            slot_for(grown, key, hash_of(key, grown.seed)) = slot;
        }
    }
    release_large_block(table.slots);
    grown.groups = table.groups;
    table = grown;
}

// The group of a record's key, given with its hash: an earlier record's, or a new one.
std::int32_t group_of_key(KeyTable& table, const PaddedKey& key, std::uint64_t hash) {
    KeySlot* slot = &slot_for(table, key, hash);
    if (slot->group != empty_slot) {
        ++slot->size;
        return slot->group;
    }
    if (static_cast<std::size_t>(table.groups) == table.capacity / 2) {
        grow(table);
        slot = &slot_for(table, key, hash);
    }
    const std::int32_t group = table.groups++;
    *slot = KeySlot{{key.words[0], key.words[1], key.words[2]}, group, 1};
    return group;
}

// A record's key and hash, made some records before its turn, while its slot is fetched.
struct KeyAhead {
    PaddedKey key;
    std::uint64_t hash;
};

// How many records ahead a slot is fetched: enough that the fetch is done when its turn comes.
constexpr std::int32_t records_ahead = 16;

void fetch_ahead(KeyAhead& ahead, const KeyTable& table, const Record* record) {
    const PaddedKey key = padded_lawyer_key(record);
    ahead.hash = hash_of(key, table.seed);
    // A word at a time: copied whole, the key just stored a word at a time is read back 16
    // bytes at a time, which waits for the stores to land and took a third of the count.
    for (std::size_t word = 0; word < 4; ++word) {
        ahead.key.words[word] = key.words[word];
    }
    // A hint to the processor, which changes nothing but time (g++ and clang have it on every
    // processor): the slots of a large table are rarely in the cache.
    __builtin_prefetch(&table.slots[ahead.hash >> table.shift]);
}

} // namespace

KeyTable new_key_table(const void* records) {
    return empty_table(first_table_bits, seed_for(records));
}

void count_groups(KeyTable& table, const Record* records, std::int32_t count,
                  std::int32_t* group_of) {
    KeyAhead ahead[records_ahead];
    for (std::int32_t i = 0; i < records_ahead && i < count; ++i) {
        fetch_ahead(ahead[i], table, records + i);
    }
    for (std::int32_t i = 0; i < count; ++i) {
        KeyAhead& mine = ahead[i % records_ahead];
        group_of[i] = group_of_key(table, mine.key, mine.hash);
        if (i < count - records_ahead) {
            fetch_ahead(mine, table, records + i + records_ahead);
        }
    }
}

std::int32_t* group_sizes(const KeyTable& table) {
    auto* size = static_cast<std::int32_t*>(
        allocate_array_or_exit(static_cast<std::size_t>(table.groups), sizeof(std::int32_t)));
    for (std::size_t at = 0; at < table.capacity; ++at) {
        if (const KeySlot& slot = table.slots[at]; slot.group != empty_slot) {
            size[slot.group] = slot.size;
        }
    }
    return size;
}

void release_key_table(KeyTable& table) {
    release_large_block(table.slots);
    table = KeyTable{nullptr, 0, 64, table.seed};
}
