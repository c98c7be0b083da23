// The target's reference orbits, computed once and lent to every deep keyframe of a zoom video.
#include "tool/video/TargetOrbits.h"

#include "fractal/deep/DeepEngine.h"
#include "tool/EnginePreparation.h"

TargetOrbits::TargetOrbits(RenderRequest request) : target(std::move(request)) {}

bool TargetOrbits::get(Progress& progress, SharedOrbits& out, std::string& error) {
    if (!orbits) {
        const double started = progress.elapsedSeconds();
        progress.setLabel("the target's reference: ");
        DeepEngine engine(1);
        if (!prepareEngine(engine, target, progress, error))
            return false;
        orbits = engine.reference();
        spent = progress.elapsedSeconds() - started;
    }
    out = orbits;
    return true;
}
