// The statistics panel's lines, formatted apart from any drawing.
#pragma once

struct StatsLines {
    char text[3][84];
};

StatsLines formatStats(float framesPerSecond, double renderSeconds, int blockSize);

// What the three lines above cannot say, or say only in numbers: the same
// render in words and units, how deep the view is, and its limit; below the
// switch, what the deep engine is doing.
struct ViewFacts {
    double renderSeconds = 0;
    int blockSize = 0;
    // As location files give it: the window's height spans 4 / zoom of the
    // plane. A power of ten, since no double holds the deepest zooms.
    double log10Zoom = 0;
    long long iterations = 0;
    const char* deepActivity = nullptr; // null above the switch
};

struct ViewNotes {
    char text[5][84];
    int count = 0;
};

ViewNotes formatViewNotes(const ViewFacts& facts);
