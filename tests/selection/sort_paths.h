// The two ways the name sort makes its passes, so that the same tests run on each.
#pragma once

#include "selection/name_sort.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

inline const NameSortPath sort_paths[] = {NameSortPath::one_pass_at_a_time,
                                          NameSortPath::wavefront};

inline std::string sort_path_name(NameSortPath path) {
    return path == NameSortPath::wavefront ? "Wavefront" : "OnePassAtATime";
}

// A failing test names its path.
inline void PrintTo(NameSortPath path, std::ostream* out) {
    *out << sort_path_name(path);
}

// Test names: ".../Wavefront", or the case's name and the path's.
inline std::string sort_path_test_name(const testing::TestParamInfo<NameSortPath>& info) {
    return sort_path_name(info.param);
}

inline NameSortPath path_of(NameSortPath path) {
    return path;
}

template <class Case> NameSortPath path_of(const std::tuple<Case, NameSortPath>& parameter) {
    return std::get<1>(parameter);
}

// A fixture whose parameter is a path, or a case and a path: the sorts of each test take that
// path, and the test is skipped where the processor lacks it.
template <class Parameter> class OnEachSortPath : public testing::TestWithParam<Parameter> {
  protected:
    void SetUp() override {
        const NameSortPath path = path_of(this->GetParam());
        if (!choose_name_sort_path(path)) {
            GTEST_SKIP() << sort_path_name(path) << " is not available on this processor";
        }
    }
    void TearDown() override { choose_name_sort_path(NameSortPath::fastest); }
};
