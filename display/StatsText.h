// The statistics panel's three lines, formatted apart from any drawing.
#pragma once

struct StatsLines {
    char text[3][84];
};

StatsLines formatStats(float framesPerSecond, double renderSeconds, int blockSize);
