// The folder that keeps a zoom video's keyframes between runs, to reuse and to read back.
#pragma once

#include "tool/RenderRequest.h"
#include "tool/video/FrameComposer.h"

#include <string>

class KeyframeFolder {
public:
    // `path` is made, one level, when missing; `temporary` folders are
    // removed by clean() once the video is complete.
    KeyframeFolder(std::string path, bool temporary);

    // Makes the folder if it is missing; false with a one-line `error`.
    bool prepare(std::string& error) const;
    // The file of keyframe k.
    std::string file(int k) const;
    // Its EXR of the same pixels, beside it, where the run keeps them.
    std::string exrFile(int k) const;
    // Whether that EXR holds `request`, as its View attribute records it.
    bool holdsExr(int k, const RenderRequest& request) const;
    // Whether keyframe k's file holds `request`: the same view, size and
    // limit, as its View text records them, in pixels that decode to the
    // end. A file there that cannot be read so is damaged, and `damage`
    // says so in one line naming it; otherwise `damage` is left empty.
    bool holds(int k, const RenderRequest& request, std::string& damage) const;
    // Keyframe k's pixels, which must be width x height.
    bool load(int k, int width, int height, Image& image, std::string& error) const;
    // Removes the keyframes 0 .. count - 1 of a temporary folder, then the
    // folder if nothing else is left in it.
    void clean(int count) const;

private:
    std::string path;
    bool temporary;
};
