// Deep views the tests share, each chosen for what its texels go through.
#include "tests/support/DeepViews.h"

#include "tests/support/DeepCentres.h"

namespace {

// The centre stays decimal text because a double's 16 or so digits could not tell apart texels of
// 1e-20 / 64 around a centre near 1.
DeepRequest mandelbrotRequest(const DecimalPoint& centre, const char* width, long long limit) {
    DeepRequest request;
    request.view.centerX = centre.x;
    request.view.centerY = centre.y;
    request.view.viewWidth = width;
    request.grid = GridSize{64, 64};
    request.maxIterations = limit;
    return request;
}

} // namespace

DeepRequest deepBesideMinibrot() {
    // 320 bits carry about 96 decimal digits, well past a texel of 4e-60 / 64 = 6.25e-62; the 192
    // bits besideMinibrot uses carry about 58, too few here.
    const DecimalPoint nucleus =
        mandelbrotNucleus(DecimalPoint{"-1.759817130804847813610825010561798238244",
                                       "-0.01259331079974986538374663184326485845034"},
                          252, 320);
    return mandelbrotRequest(shifted(nucleus, "1.25e-14", "0", 320), "4e-60", 20000);
}

DeepRequest misiurewiczSpirals() {
    // The point i is exact in decimal, so no nucleus search is needed. Its orbit i, -1 + i, -i, -1
    // + i, ... repeats without escaping or nearing 0.
    return mandelbrotRequest(DecimalPoint{"0", "1"}, "1e-120", 10000);
}

DeepRequest besideMinibrot() {
    // 192 bits place the nucleus far closer than the minibrot's size.
    const DecimalPoint nucleus =
        mandelbrotNucleus(DecimalPoint{"-1.759817130804847813610825010561798238244",
                                       "-0.01259331079974986538374663184326485845034"},
                          252, 192);
    // 20 texels of 2e-19 / 64 to the right.
    return mandelbrotRequest(shifted(nucleus, "6.25e-20", "0", 192), "2e-19", 20000);
}

DeepRequest shortReference() {
    // At 1/4 + e the escape takes about pi / sqrt(e) iterations: e = 0.0009 gives about 105, far
    // below the limit of 1000.
    return mandelbrotRequest(DecimalPoint{"0.2509", "0"}, "1e-20", 1000);
}

DeepRequest juliaRequest(const DecimalPoint& k, const DecimalPoint& centre, const char* width) {
    DeepRequest request;
    request.view.juliaMode = true;
    request.view.juliaX = k.x;
    request.view.juliaY = k.y;
    request.view.centerX = centre.x;
    request.view.centerY = centre.y;
    request.view.viewWidth = width;
    request.grid = GridSize{64, 64};
    // Fixed here, unlike mandelbrotRequest's limit; a caller wanting another changes the returned
    // request.
    request.maxIterations = 5000;
    return request;
}
