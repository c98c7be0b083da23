// What a zoom video is to be: where it goes, how fast it dives, and which keyframes to render.
#pragma once

#include <string>

// Each part is empty, or zero, when its option was not given.
struct VideoRequest {
    std::string video;  // the MP4 file
    std::string frames; // a folder of numbered PNG frames instead
    std::string
        keyframes; // the keyframes' folder, kept; empty: beside the output, removed at the end
    bool keyframesOnly = false;
    bool keyframesExr = false; // each keyframe's EXR beside its PNG, for colouring elsewhere
    int firstKeyframe = 0, lastKeyframe = -1; // -1: through the last
    // One second per factor of 2 in width: the pace of the classic deep-zoom
    // videos (1e100 in about five and a half minutes), quick enough that a
    // long dive stays watchable, slow enough (1.2% wider a frame at 60 fps)
    // that the eye follows every feature.
    double secondsPerZoom = 1.0;
    double framesPerSecond = 60.0;
    double holdSeconds = 0.0;
    // The x264 quality: 18 is where it is, to the eye, the frame itself;
    // lower is larger and no better to look at, higher shows blocks in the
    // fine filaments first.
    int crf = 18;
    // Keyframes are this many times the frame's size in pixels. Measured
    // against frames supersampled 4 x 4, a frame composed from keyframes
    // at 1.5 came 2 to 5 dB closer than a still of the frame's own size,
    // and at 2 another 2 to 3 dB; 2 gives each frame pixel at least 2 x 2
    // samples wherever it lies between its keyframes, and is a whole
    // number of pixels at any size.
    double keyframeScale = 2.0;
    bool optionGiven = false; // any of the options above

    // Whether the run makes a video (or its frames, or its keyframes)
    // instead of a still.
    bool wanted() const { return !video.empty() || !frames.empty() || keyframesOnly; }
};
