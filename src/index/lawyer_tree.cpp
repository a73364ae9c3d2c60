#include "index/lawyer_tree.h"

#include "records/allocation.h"
#include "records/large_block.h"
#include "records/padded_key.h"
#include "records/prefetch.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

std::uint8_t height_of(const LawyerNode* node) {
    return node == nullptr ? 0 : node->height;
}

int balance_of(const LawyerNode* node) {
    return height_of(node->right) - height_of(node->left);
}

void update_height(LawyerNode* node) {
    const std::uint8_t left = height_of(node->left);
    const std::uint8_t right = height_of(node->right);
    node->height = static_cast<std::uint8_t>((left > right ? left : right) + 1);
}

// Lifts the left child of `node`, which must exist, and returns it as the subtree's root.
LawyerNode* rotate_right(LawyerNode* node) {
    LawyerNode* lifted = node->left;
    node->left = lifted->right;
    lifted->right = node;
    update_height(node); // the node is now the lower of the two
    update_height(lifted);
    return lifted;
}

// The mirror image: lifts the right child.
LawyerNode* rotate_left(LawyerNode* node) {
    LawyerNode* lifted = node->right;
    node->right = lifted->left;
    lifted->left = node;
    update_height(node);
    update_height(lifted);
    return lifted;
}

// Restores the balance of `node` after an insertion below it; returns the subtree's new root.
LawyerNode* rebalance(LawyerNode* node) {
    update_height(node);
    const int balance = balance_of(node);
    if (balance == 2) {
        if (balance_of(node->right) < 0) {
            node->right = rotate_right(node->right);
        }
        return rotate_left(node);
    }
    if (balance == -2) {
        if (balance_of(node->left) > 0) {
            node->left = rotate_left(node->left);
        }
        return rotate_right(node);
    }
    return node;
}

// Memory for `count` elements of `size` bytes; a size past the address space counts as no memory.
void* allocate_array_or_exit(std::size_t count, std::size_t size) {
    if (count > SIZE_MAX / size) {
        exit_out_of_memory();
    }
    return allocate_or_exit(count * size);
}

// A leaf holding the `count` records of `records`, which it owns from now on; records[0] is the
// first record of its key.
LawyerNode* new_node(const Record** records, std::int32_t count) {
    auto* node = static_cast<LawyerNode*>(allocate_or_exit(sizeof(LawyerNode)));
    node->records = records;
    node->count = count;
    node->height = 1;
    node->left = nullptr;
    node->right = nullptr;
    node->key = padded_lawyer_key(records[0]);
    return node;
}

// Joining changes no height, so nothing above the node needs rebalancing.
void join_node(LawyerNode* node, const Record* record) {
    const auto grown = static_cast<std::size_t>(node->count) + 1;
    node->records = static_cast<const Record**>(
        reallocate_or_exit(static_cast<void*>(node->records), grown * sizeof(const Record*)));
    node->records[node->count] = record;
    ++node->count;
}

// The links an insertion followed from the root down to where the new node went. A height of
// 64 would take more than 10^13 nodes, far beyond any memory.
struct InsertionPath {
    LawyerNode** links[64];
    int depth = 0;
};

// Rebalances the nodes of the path bottom up, each stored back into the link that held it, as
// the recursive insertion does on its way back.
void rebalance_path(InsertionPath& path) {
    while (path.depth > 0) {
        LawyerNode** link = path.links[--path.depth];
        *link = rebalance(*link);
    }
}

// The build's insertion of a group's node, whose key is in no node yet: tree_insert's descent,
// with the padded keys kept in the nodes compared instead of compare_lawyers on their first
// records, which orders them the same. Both descents reach the same link; a test holds the
// build's tree to tree_insert's.
void insert_new_key(LawyerNode*& root, LawyerNode* node) {
    InsertionPath path;
    LawyerNode** link = &root;
    while (LawyerNode* at = *link) {
        // Both children fetched while this node's key is compared: a deep node is rarely in
        // the cache, and the descent of a large tree waits on one node after another.
        prefetch_for_reading(at->left);
        prefetch_for_reading(at->right);
        path.links[path.depth++] = link;
        link = orders_after(node->key, at->key) ? &at->right : &at->left;
    }
    *link = node;
    rebalance_path(path);
}

// The build's progress, told in as many parts as there are records: the counting pass makes the
// first half, the placing of the records and then the tree's insertions the second, shared
// between them in proportion to their numbers (records and groups).
struct BuildProgress {
    ProgressReport report; // null when no one is told
    std::int32_t total;
    std::int32_t told = 0;
};

// A build of fewer records than this is over in a few milliseconds and tells nothing; the
// passes over the records tell their progress after each block of this many.
constexpr std::int32_t records_a_block = 1 << 16;
// The tree's insertions tell theirs after each block of this many: each takes a descent.
constexpr std::int32_t groups_a_block = 1 << 12;

void tell(BuildProgress& progress, std::int64_t done) {
    if (progress.report != nullptr && done > progress.told) {
        progress.told = static_cast<std::int32_t>(done);
        progress.report(progress.told, progress.total);
    }
}

void tell_counted(BuildProgress& progress, std::int32_t counted) {
    tell(progress, counted / 2);
}

// `finished` of the `steps` insertions and placements, `steps` > 0.
void tell_finished(BuildProgress& progress, std::int64_t finished, std::int64_t steps) {
    const std::int32_t half = progress.total / 2;
    tell(progress, half + finished * (progress.total - half) / steps);
}

// One slot of the table of keys: a key's padded words but the fourth, which is zero in every
// lawyer key, its group, and the group's records so far, counted here in the line the probe has
// just read. In an empty slot all bytes are 0xFF, so the group is -1.
struct KeySlot {
    std::uint64_t key[3];
    std::int32_t group;
    std::int32_t size;
};

constexpr std::int32_t empty_slot = -1;

// The distinct keys met so far, by open addressing with linear probing. It is kept at most half
// full, so that a probe soon ends, and doubled when it would be fuller.
struct KeyTable {
    KeySlot* slots;
    std::size_t capacity;    // a power of two
    int shift;               // 64 - log2(capacity): a hash's top bits are its first slot
    std::uint64_t seed;      // this run's own, which no data file can know
    std::int32_t groups = 0; // the keys in it, numbered from 0 in order of first appearance
};

// The groups of the records: one per distinct key, numbered from 0 in order of first appearance.
struct Groups {
    std::int32_t* group_of; // each record's group
    std::int32_t* size;     // each group's records
    std::int32_t count;
};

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

// Scratch memory for `count` elements of `size` bytes, on huge pages where it is large.
void* large_block_or_exit(std::size_t count, std::size_t size) {
    void* memory = count > SIZE_MAX / size ? nullptr : platform_obtain_large_block(count * size);
    if (memory == nullptr) {
        exit_out_of_memory();
    }
    return memory;
}

// The seed stays for the table's life, through every growth: a hash made before a growth still
// finds its key after it.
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
    platform_release_large_block(table.slots);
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
    prefetch_for_reading(&table.slots[ahead.hash >> table.shift]);
}

// Each record's group and each group's size: one pass over the records, in file order.
Groups count_groups(const Record* records, std::int32_t count, BuildProgress& progress) {
    KeyTable table = empty_table(first_table_bits, seed_for(records));
    auto* group_of = static_cast<std::int32_t*>(
        large_block_or_exit(static_cast<std::size_t>(count), sizeof(std::int32_t)));

    KeyAhead ahead[records_ahead];
    for (std::int32_t i = 0; i < records_ahead && i < count; ++i) {
        fetch_ahead(ahead[i], table, records + i);
    }
    for (std::int32_t block = 0, end = 0; block < count; block = end) {
        end = count - block > records_a_block ? block + records_a_block : count;
        for (std::int32_t i = block; i < end; ++i) {
            KeyAhead& mine = ahead[i % records_ahead];
            group_of[i] = group_of_key(table, mine.key, mine.hash);
            if (i < count - records_ahead) {
                fetch_ahead(mine, table, records + i + records_ahead);
            }
        }
        tell_counted(progress, end);
    }
    auto* size = static_cast<std::int32_t*>(
        allocate_array_or_exit(static_cast<std::size_t>(table.groups), sizeof(std::int32_t)));
    for (std::size_t at = 0; at < table.capacity; ++at) {
        if (const KeySlot& slot = table.slots[at]; slot.group != empty_slot) {
            size[slot.group] = slot.size;
        }
    }
    platform_release_large_block(table.slots);
    return Groups{group_of, size, table.groups};
}

} // namespace

LawyerNode* tree_insert(LawyerNode* node, const Record* record, RecordComparator comparator) {
    LawyerNode* root = node;
    InsertionPath path;
    LawyerNode** link = &root;
    while (LawyerNode* at = *link) {
        const std::int32_t order = comparator(record, at->records[0]);
        if (order == 0) {
            join_node(at, record);
            return root;
        }
        path.links[path.depth++] = link;
        link = order < 0 ? &at->left : &at->right;
    }
    auto* records = static_cast<const Record**>(allocate_or_exit(sizeof(const Record*)));
    records[0] = record;
    *link = new_node(records, 1);
    // Every node of the path, as the plain recursive form does on its way back.
    rebalance_path(path);
    return root;
}

LawyerNode* build_lawyer_tree(const Record* records, std::int32_t count, ProgressReport progress) {
    if (count <= 0) {
        return nullptr;
    }
    BuildProgress build_progress{count < records_a_block ? nullptr : progress, count};
    Groups groups = count_groups(records, count, build_progress);
    const std::int64_t steps = std::int64_t{count} + groups.count;

    // Each group's array made at its size; every record placed at the end of its group's array
    // so far, in file order, `next` holding where the group's next record goes.
    auto* next = static_cast<const Record***>(
        allocate_array_or_exit(static_cast<std::size_t>(groups.count), sizeof(const Record**)));
    for (std::int32_t group = 0; group < groups.count; ++group) {
        next[group] = static_cast<const Record**>(allocate_array_or_exit(
            static_cast<std::size_t>(groups.size[group]), sizeof(const Record*)));
    }
    for (std::int32_t block = 0, end = 0; block < count; block = end) {
        end = count - block > records_a_block ? block + records_a_block : count;
        for (std::int32_t i = block; i < end; ++i) {
            *next[groups.group_of[i]]++ = records + i;
        }
        tell_finished(build_progress, end, steps);
    }
    platform_release_large_block(groups.group_of);

    // Each group's node inserted in order of its first record: in file order, the records that
    // found no node of their key. Those that joined one changed no shape.
    LawyerNode* root = nullptr;
    for (std::int32_t group = 0; group < groups.count; ++group) {
        const std::int32_t size = groups.size[group];
        insert_new_key(root, new_node(next[group] - size, size));
        if ((group + 1) % groups_a_block == 0 || group + 1 == groups.count) {
            tell_finished(build_progress, std::int64_t{count} + group + 1, steps);
        }
    }
    std::free(static_cast<void*>(next));
    std::free(groups.size);
    return root;
}

std::int32_t count_nodes(const LawyerNode* node) {
    if (node == nullptr) {
        return 0;
    }
    return 1 + count_nodes(node->left) + count_nodes(node->right);
}

void walk_in_order(const LawyerNode* node, bool with_header, RecordVisitor visitor) {
    if (node == nullptr) {
        return;
    }
    walk_in_order(node->left, with_header, visitor);
    if (node->left != nullptr) {
        with_header = false; // the header went to the leftmost node of the left subtree
    }
    visitor(node->records[0], with_header);
    walk_in_order(node->right, false, visitor);
}

LawyerNode* find_lawyer(LawyerNode* node, const char* text, TextComparator comparator) {
    while (node != nullptr) {
        const std::int32_t order = comparator(node->records[0], text);
        if (order == 0) {
            return node;
        }
        node = order > 0 ? node->left : node->right;
    }
    return nullptr;
}

void release_tree(LawyerNode* node) {
    if (node == nullptr) {
        return;
    }
    release_tree(node->left);
    release_tree(node->right);
    std::free(static_cast<void*>(node->records));
    std::free(node);
}
