// The choice between the two engines, by the switch rule's verdict on the picture.
#include "fractal/Engines.h"

// Picks the engine by picture.deep, either building a new one or switching between the two that
// Engines keeps.
std::unique_ptr<Engine> engineFor(const Picture& picture, int threads) {
    if (picture.deep)
        return std::make_unique<DeepEngine>(threads);
    return std::make_unique<PlainEngine>(threads);
}

std::unique_ptr<Engine> engineFor(const Picture& picture, int threads,
                                  std::shared_ptr<const DeepReference> orbits) {
    // Only a deep engine can use shared orbits, so a plain picture ignores them.
    if (!picture.deep || !orbits)
        return engineFor(picture, threads);
    auto deep = std::make_unique<DeepEngine>(threads);
    deep->shareOrbitsOf(std::move(orbits));
    return deep;
}

Engine& Engines::prepare(const Picture& picture) {
    // Set before current() is called, which reads it to choose.
    deepInUse = picture.deep;
    Engine& chosen = current();
    Engine& other = picture.deep ? static_cast<Engine&>(plain) : deep;
    other.stop();
    chosen.prepare(picture);
    return chosen;
}
