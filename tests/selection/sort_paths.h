// The two ways the name sort makes its passes, so that the same tests run on each, and what a
// test knows by itself of whether this build on this processor must sort in sweeps.
#pragma once

#include "records/progress_report.h"
#include "selection/name_sort.h"
#include "selection/selection_list.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

inline const SortPath sort_paths[] = {SortPath::one_pass_at_a_time, SortPath::wavefront};

// Where the build compiled the AVX2 wavefront in (the build defines NAME_WAVEFRONT_FORM_x86_64),
// a processor with AVX2 must sweep. The processor is asked here, not through the program, so
// that a program that wrongly finds no AVX2 fails the tests instead of skipping them.
inline bool wavefront_expected() {
#if defined(NAME_WAVEFRONT_FORM_x86_64)
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

inline std::string sort_path_name(SortPath path) {
    switch (path) {
    case SortPath::fastest:
        return "Fastest";
    case SortPath::one_pass_at_a_time:
        return "OnePassAtATime";
    case SortPath::wavefront:
        return "Wavefront";
    }
    return "Unknown";
}

// A failing test names its path.
inline void PrintTo(SortPath path, std::ostream* out) {
    *out << sort_path_name(path);
}

// Test names: ".../Wavefront", or the case's name and the path's.
inline std::string sort_path_test_name(const testing::TestParamInfo<SortPath>& info) {
    return sort_path_name(info.param);
}

inline SortPath path_of(SortPath path) {
    return path;
}

template <class Case> SortPath path_of(const std::tuple<Case, SortPath>& parameter) {
    return std::get<1>(parameter);
}

// sort_by_name on `path`, one of sort_paths, which checks that the passes ran that way.
inline SelectionList sort_on(SortPath path, SelectionList list, SortTally& tally,
                             ProgressReport progress = nullptr) {
    const SelectionList sorted =
        sort_by_name(list, {.progress = progress, .tally = &tally, .path = path});
    EXPECT_EQ(tally.swept, path == SortPath::wavefront && list.count > 0)
        << "the passes did not run " << sort_path_name(path);
    return sorted;
}

// A fixture whose parameter is a path, or a case and a path. The wavefront's tests are skipped
// only where wavefront_expected() says no.
template <class Parameter> class OnEachSortPath : public testing::TestWithParam<Parameter> {
  protected:
    void SetUp() override {
        if (path_of(this->GetParam()) == SortPath::wavefront && !wavefront_expected()) {
            GTEST_SKIP() << "no wavefront in this build or on this processor";
        }
    }
};
