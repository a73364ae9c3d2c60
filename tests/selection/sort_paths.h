// The ways the name sort makes its passes, so that the same tests run on each, and what a test
// knows by itself of which vector forms this build on this processor must have.
#pragma once

#include "records/progress_report.h"
#include "selection/name_sort.h"
#include "selection/selection_list.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

inline const SortPath sort_paths[] = {SortPath::plain_passes, SortPath::avx2_sweeps,
                                      SortPath::avx512_sweeps};

// Where the build compiled the vector forms in (DEPOSITORS_SORT_VECTOR), a processor with the
// instructions of one must have it. The processor is asked here, not through the program, so
// that a program that wrongly finds no AVX-512 or no AVX2 fails the tests instead of skipping
// them.
inline bool sweeps_expected(SortPath path) {
#if defined(DEPOSITORS_SORT_VECTOR)
    switch (path) {
    case SortPath::avx512_sweeps:
        return __builtin_cpu_supports("avx512f") != 0;
    case SortPath::avx2_sweeps:
        return __builtin_cpu_supports("avx2") != 0;
    case SortPath::fastest:
    case SortPath::plain_passes:
        break;
    }
#else
    static_cast<void>(path);
#endif
    return false;
}

// The form that a long list's sort must take here: the widest that the processor has.
inline SortPath fastest_expected() {
    if (sweeps_expected(SortPath::avx512_sweeps)) {
        return SortPath::avx512_sweeps;
    }
    return sweeps_expected(SortPath::avx2_sweeps) ? SortPath::avx2_sweeps : SortPath::plain_passes;
}

inline std::string sort_path_name(SortPath path) {
    switch (path) {
    case SortPath::fastest:
        return "Fastest";
    case SortPath::plain_passes:
        return "PlainPasses";
    case SortPath::avx2_sweeps:
        return "Avx2Sweeps";
    case SortPath::avx512_sweeps:
        return "Avx512Sweeps";
    }
    return "Unknown";
}

// A failing test names its path.
inline void PrintTo(SortPath path, std::ostream* out) {
    *out << sort_path_name(path);
}

// Test names: ".../Avx512Sweeps", or the case's name and the path's.
inline std::string sort_path_test_name(const testing::TestParamInfo<SortPath>& info) {
    return sort_path_name(info.param);
}

inline SortPath path_of(SortPath path) {
    return path;
}

template <class Case> SortPath path_of(const std::tuple<Case, SortPath>& parameter) {
    return std::get<1>(parameter);
}

// sort_by_name on `path`, one of sort_paths, which checks that that form made the passes.
inline SelectionList sort_on(SortPath path, SelectionList list, SortTally& tally,
                             ProgressReport progress = nullptr) {
    const SelectionList sorted =
        sort_by_name(list, {.progress = progress, .tally = &tally, .path = path});
    EXPECT_EQ(tally.form, list.count > 0 ? path : SortPath::plain_passes)
        << "the passes did not run as " << sort_path_name(path);
    return sorted;
}

// A fixture whose parameter is a path, or a case and a path. A vector form's tests are skipped
// only where sweeps_expected() says no.
template <class Parameter> class OnEachSortPath : public testing::TestWithParam<Parameter> {
  protected:
    void SetUp() override {
        const SortPath path = path_of(this->GetParam());
        if (path != SortPath::plain_passes && !sweeps_expected(path)) {
            GTEST_SKIP() << "no " << sort_path_name(path) << " in this build or on this processor";
        }
    }
};
