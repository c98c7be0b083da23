// The renderer's option values read into what they set, each refusal one line that starts with the option's name.
#pragma once

#include "fractal/precise/PreciseView.h"
#include "snapshot/ExrFile.h"
#include "tool/video/VideoRequest.h"

#include <string>

// A value as the command line gives it, with its option as messages name
// it: "--zoom".
struct OptionValue {
    std::string option;
    const char* text;
};

// A whole number from `low` to `high`.
bool readWholeNumber(const OptionValue& value, int low, int high, int& number, std::string& error);

// A file's name, which may not be empty.
bool readPath(const OptionValue& value, std::string& path, std::string& error);

// --view-width and --zoom are two ways to give one extent: the last given
// stands, and the other is cleared.
bool readViewWidth(const OptionValue& value, PreciseView& view, std::string& error);
bool readZoom(const OptionValue& value, PreciseView& view, std::string& error);

// "RE,IM", each part a finite number: the view becomes that Julia set's.
bool readJulia(const OptionValue& value, PreciseView& view, std::string& error);

// A fixed iteration limit, 1 to maxIterationLimit.
bool readIterations(const OptionValue& value, PreciseView& view, std::string& error);

// One field of the colour style, the option's name being its key; `fields`
// gains the field's bit.
bool readStyleField(const OptionValue& value, PreciseView& view, unsigned& fields,
                    std::string& error);

// A number of seconds or frames: finite, above `low` (or at least it, when
// `lowAllowed`), and below a day's worth, which no video needs.
bool readSeconds(const OptionValue& value, double low, bool lowAllowed, double& seconds,
                 std::string& error);

// The keyframes' size over the frame's: from 1 (as sharp as a still) to 4.
bool readKeyframeScale(const OptionValue& value, double& scale, std::string& error);

// "A-B", or "A" for one keyframe: keyframe numbers counted from the target.
bool readKeyframeRange(const OptionValue& value, VideoRequest& video, std::string& error);

// A PNG's bits a channel: 8 or 16.
bool readPngDepth(const OptionValue& value, int& depth, std::string& error);

// An EXR's channels, as snapshot/ExrFile.h lists them.
bool readExrChannels(const OptionValue& value, ExrChannels& channels, std::string& error);
