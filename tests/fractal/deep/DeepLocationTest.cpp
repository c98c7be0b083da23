// Every public deep-zoom location against the MPFR oracle: sampled texels of a 64 x 64 grid at the location's own zoom and limit.
#include "fractal/precise/Location.h"
#include "tests/support/DeepOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The location files, or one empty name that reports their absence.
std::vector<std::string> locationFiles() {
    const std::filesystem::path dir = FRACTAL_LOCATIONS_DIR;
    std::vector<std::string> files;
    if (std::filesystem::is_directory(dir))
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().extension() == ".txt")
                files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    if (files.empty())
        files.push_back("");
    return files;
}

std::string caseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name =
        info.param.empty() ? "none" : std::filesystem::path(info.param).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// The oracle's cost per texel grows with the iterations times its bits
// (about 1.5 ns per iteration and bit on the development machine): the
// budget keeps the deepest location to nine texels, about half a minute,
// and gives the cheap ones twenty-five.
int samplesPerSide(long long limit, long bits) {
    const double budget = 3e10;
    const double perTexel = static_cast<double>(limit) * static_cast<double>(bits);
    return std::clamp(static_cast<int>(std::sqrt(budget / perTexel)), 3, 5);
}

class PublicLocation : public ::testing::TestWithParam<std::string> {};

TEST_P(PublicLocation, SampledTexelsMatchTheOracle) {
    if (GetParam().empty())
        GTEST_SKIP() << "no locations at " << FRACTAL_LOCATIONS_DIR;
    std::ifstream in(GetParam());
    std::stringstream text;
    text << in.rdbuf();
    Location location;
    std::string error;
    ASSERT_TRUE(parseLocation(text.str(), location, error)) << GetParam() << ": " << error;

    DeepRequest request;
    request.view.centerX = location.view.centerX;
    request.view.centerY = location.view.centerY;
    request.view.viewWidth.clear();
    request.view.zoom = location.view.zoom;
    request.grid = GridSize{64, 64};
    request.maxIterations = location.view.fixedIterations;
    const std::shared_ptr<const DeepReference> reference = builtReference(request);
    ASSERT_TRUE(reference);

    const ExactView exact = exactViewOf(request);
    const long bits = precisionFor(exact);
    const int perSide = samplesPerSide(request.maxIterations, bits);
    const OracleTally tally = expectOracleCounts(caseName({GetParam(), 0}), *reference, exact, bits,
                                                 sampledTexels(request.grid, perSide));
    // Most texels must count: a view of nothing but ill-conditioned texels
    // would prove nothing.
    EXPECT_LE(tally.excused, tally.sampled / 2);
}

INSTANTIATE_TEST_SUITE_P(Deep, PublicLocation, ::testing::ValuesIn(locationFiles()), caseName);

} // namespace
