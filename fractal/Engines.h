// The choice between the two engines, by the switch rule's verdict on the picture.
#pragma once

#include "fractal/plain/PlainEngine.h"
#include "fractal/deep/DeepEngine.h"
#include "fractal/engine/Engine.h"

#include <memory>

// The engine for `picture` on `threads` threads (0: one per core), not yet
// prepared. Throws std::system_error when its threads cannot be started.
std::unique_ptr<Engine> engineFor(const Picture& picture, int threads);
// The same, a deep engine taking its orbits from `orbits` where it can
// (DeepEngine::shareOrbitsOf); null: none to share.
std::unique_ptr<Engine> engineFor(const Picture& picture, int threads,
                                  std::shared_ptr<const DeepReference> orbits);

// Both engines, kept with their threads for a caller that switches between
// them view after view (the viewer).
class Engines {
public:
    // Prepares the engine the picture needs and abandons the other one's
    // preparation; returns the engine.
    Engine& prepare(const Picture& picture);
    // The engine of the last picture prepared.
    Engine& current() { return deepInUse ? static_cast<Engine&>(deep) : plain; }
    // The reference of the last picture prepared, once it is ready, for an
    // engine that shares its orbits; null for a plain picture.
    std::shared_ptr<const DeepReference> orbits() const {
        return deepInUse ? deep.reference() : nullptr;
    }

private:
    PlainEngine plain;
    DeepEngine deep;
    bool deepInUse = false;
};
