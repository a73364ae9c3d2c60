// How a long step (the load, the tree build, the sort) tells how far it has come, so that a
// person waiting at a terminal can be shown.
#pragma once

#include <cstdint>

// Called now and then while a long step runs, with `done` parts of `total` made; between the
// step's pieces of work, some milliseconds apart, so that it costs nothing beside them. A short
// step may never call it. Null where no one is told.
using ProgressReport = void (*)(std::int32_t done, std::int32_t total);
