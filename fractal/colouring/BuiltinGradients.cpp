// The built-in gradients: cycles made for smooth colouring of deep zooms, each with a light and a dark part.
#include "fractal/colouring/GradientFiles.h"

namespace {

// A stop of a colour written as 0xRRGGBB, as colour pickers show it.
ColourStop stop(double position, unsigned rgb) {
    auto channel = [rgb](unsigned shift) {
        return static_cast<float>((rgb >> shift) & 0xffu) / 255.0f;
    };
    return {position, {channel(16), channel(8), channel(0)}};
}

struct Builtin {
    const char* name;
    std::vector<ColourStop> stops;
};

// Each cycle climbs to a light part and falls to a dark one, so that
// neighbouring counts stay apart in lightness; the darkest colour is still
// well above black and short, so that the set's black interior stands out.
const std::vector<Builtin>& builtins() {
    static const std::vector<Builtin> table = {
        // Deep blue, sky, white, orange, dark brown: the look of much deep-zoom art.
        {"classic",
         {stop(0.00, 0x0a1a6e), stop(0.16, 0x2c6cd0), stop(0.40, 0xf2faff), stop(0.62, 0xffac18),
          stop(0.82, 0x6a2a06)}},
        // Embers: dark red through orange to a pale yellow glow.
        {"ember",
         {stop(0.00, 0x3a0802), stop(0.22, 0xa0200a), stop(0.45, 0xf4700c), stop(0.62, 0xffd56a),
          stop(0.74, 0xfff4d0), stop(0.88, 0xc04a10)}},
        // Deep sea blue to foam white and back through teal.
        {"ocean",
         {stop(0.00, 0x06204a), stop(0.25, 0x0c5c96), stop(0.48, 0x48b8dc), stop(0.62, 0xeafcff),
          stop(0.80, 0x2a8a9a)}},
        // Light pastels set between muted darker tones of the same hues.
        {"pastel",
         {stop(0.00, 0xf6bcd0), stop(0.17, 0x6a4a7c), stop(0.33, 0xaed8f4), stop(0.50, 0x2f6670),
          stop(0.67, 0xf8e6a6), stop(0.83, 0x8a4a5e)}},
        // Greys with a cool tint, from slate to near white.
        {"silver",
         {stop(0.00, 0x23272f), stop(0.30, 0x6c7482), stop(0.55, 0xf4f5f2), stop(0.78, 0x9aa0a8)}},
        // Night teal, green, pale lime and violet, as of a polar sky.
        {"aurora",
         {stop(0.00, 0x0c2c3e), stop(0.22, 0x16a078), stop(0.42, 0xc4f5a4), stop(0.62, 0x6a48b0),
          stop(0.80, 0xe6a8f0)}},
    };
    return table;
}

} // namespace

const std::vector<std::string>& builtinGradientNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const Builtin& builtin : builtins())
            list.emplace_back(builtin.name);
        return list;
    }();
    return names;
}

bool builtinGradient(const std::string& name, Gradient& out) {
    for (const Builtin& builtin : builtins())
        if (name == builtin.name) {
            out = Gradient::throughStops(builtin.name, builtin.stops);
            return true;
        }
    return false;
}
