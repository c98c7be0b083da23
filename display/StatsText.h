// The statistics panel's three lines, formatted apart from any drawing.
#pragma once

struct StatsLines {
    char text[3][84];
};

StatsLines formatStats(float framesPerSecond, double renderSeconds, int blockSize);

// The lines a deep view adds: how deep (the width as a power of ten, which
// no double may hold), the iteration limit, and what is running.
StatsLines formatDeepStats(double log10Width, long long iterations, const char* activity);

