// The renderer's options, a row each: what the parser, --help, the View text, the viewer and the fuzzer's dictionary know of them.
#include "tool/OptionTable.h"

#include "tool/DecimalOption.h"

#include "fractal/colouring/ChoicesText.h"
#include "fractal/colouring/Colourings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Builds one table, once, in which a row joins an option's help text to the function that reads
// its value. A setter hands the value to a reader, which writes into the view or the request and
// returns false with a message in `error` when it refuses; several setters store that result in a
// Given flag in the same expression. viewOption and requestOption fill one of a row's two setters
// and leave the other null, and OptionRow::apply picks its path by which one is there. Callers
// reach a row through findOption or optionNamed, or walk optionTable.
constexpr HelpSection inView = HelpSection::view, inColour = HelpSection::colour,
                      inOutput = HelpSection::output, inVideo = HelpSection::video,
                      inSearch = HelpSection::search;

// A paragraph as an option's lines in --help: as many words a line as fit
// in the width left of the description column, so that a colouring or a
// gradient format added to its table is named with no edit here.
std::string helpLines(const std::string& paragraph) {
    // With the 25 columns that --help puts before a description, this keeps lines to 74
    // characters. It must shrink if that column moves right and the total is to stay the same.
    constexpr std::size_t width = 49;
    std::string lines, line;
    std::size_t start = 0;
    while (start < paragraph.size()) {
        std::size_t end = paragraph.find(' ', start);
        if (end == std::string::npos)
            end = paragraph.size();
        const std::string word = paragraph.substr(start, end - start);
        // The 1 is the space that would join the word to the line: after 40 characters a word of 8
        // still fits (40 + 1 + 8 = 49), one of 9 starts a new line. The test for an empty line
        // keeps a word longer than the width from putting a blank line before itself; such a word
        // stands alone and runs over.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // Steps over the space. After the last word `end` is the paragraph's size, so `start`
        // passes it and the loop ends.
        start = end + 1;
    }
    // The last line gets no newline, because the code that lays out --help adds one after each
    // option's text.
    return lines + line;
}

// Makes a row that can change only the view and its ViewGiven flags. The null request setter sends
// apply to `set`, and '\0' means that a view option has no short form. `set` is a plain function
// pointer, so the lambdas in the table must not capture anything.
OptionRow viewOption(const char* name, const char* valueName, HelpSection section, std::string help,
                     ViewSetter set) {
    return {name, '\0', valueName, section, help, set, nullptr};
}

// The counterpart for options of the renderer alone: the null view setter is what makes
// OptionRow::viewOption false and sends apply to `set`. The letter comes last, with a default, so
// that only rows with a short form need to state it.
OptionRow requestOption(const char* name, const char* valueName, HelpSection section,
                        std::string help, RequestSetter set, char letter = '\0') {
    return {name, letter, valueName, section, help, nullptr, set};
}

// A palette mode's name (--colouring=parity) is --mode by another name.
bool readColouring(const OptionValue& value, PreciseView& view, ViewGiven& given,
                   std::string& error) {
    // The style is read first, and a refusal returns before the mode is touched.
    if (!readStyleField(value, view, given.style, error))
        return false;
    // A staged colouring lives in the style alone and leaves colourMode as it was. For the others
    // the name is looked up again to get its mode; the result is dereferenced directly, so this
    // relies on readStyleField having accepted the name.
    if (!view.style.staged()) {
        view.colourMode = findColouring(value.text)->paletteMode;
        // Marks the mode as stated, as the --mode row does. Both options write the same two
        // fields, so whichever is applied last decides the mode.
        given.colourMode = true;
    }
    return true;
}

// Any video option, whichever it is, asks about a video: the checks then
// want one.
VideoRequest& videoGiven(RenderRequest& request) {
    // This runs while the reader's arguments are being evaluated, before the value is checked, so
    // the flag is set even when the value is then refused. A new video option has to reach its
    // field through this function, or the checks will not learn that a video was asked for.
    request.video.optionGiven = true;
    return request.video;
}

// Within a section, the order of --help.
std::vector<OptionRow> rows() {
    // Names have to be unique, since findOption stops at the first match. Moving a row to another
    // section's group changes nothing in --help, which selects by the row's section.
    return {
        viewOption("center-x", "X", inView, "real part of the view's centre (default -0.5)",
                   [](const OptionValue& o, PreciseView& v, ViewGiven& g, std::string& e) {
                       // The assignment inside the return stores the reader's result as the flag
                       // and passes it on. The flag is thus true after an accepted value, and a
                       // later refused one turns it false again. The rows below that assign a flag
                       // work the same way.
                       return g.centerX = checkCoordinate(o.option, o.text, v.centerX, e);
                   }),
        viewOption("center-y", "Y", inView,
                   "imaginary part of the centre (default 0.000001);\n"
                   "the imaginary part grows downward in the image",
                   [](const OptionValue& o, PreciseView& v, ViewGiven& g, std::string& e) {
                       return g.centerY = checkCoordinate(o.option, o.text, v.centerY, e);
                   }),
        viewOption("view-width", "W", inView,
                   "width of the view in the plane (default 4); its\n"
                   "height follows the image's aspect",
                   [](const OptionValue& o, PreciseView& v, ViewGiven& g, std::string& e) {
                       // --view-width and --zoom share the flag `extent`, since they state the
                       // same thing in two ways. The reader clears the other's text, so the view
                       // holds one of them at a time.
                       return g.extent = readViewWidth(o, v, e);
                   }),
        viewOption("zoom", "Z", inView,
                   "instead of a width: the image's height spans 4/Z\n"
                   "of the plane; of --zoom and --view-width the last\n"
                   "one given stands",
                   [](const OptionValue& o, PreciseView& v, ViewGiven& g, std::string& e) {
                       return g.extent = readZoom(o, v, e);
                   }),
        viewOption("julia", "RE,IM", inView,
                   "the Julia set of the constant RE + IM i instead of\n"
                   "the Mandelbrot set; without a centre given, centred\n"
                   "at 0",
                   [](const OptionValue& o, PreciseView& v, ViewGiven& g, std::string& e) {
                       // One flag covers the mode and both parts of the constant, which the reader
                       // sets together.
                       return g.juliaMode = readJulia(o, v, e);
                   }),
        viewOption("location", "FILE", inView,
                   "the view from a location file, or from the View\n"
                   "text of a PNG or EXR this wrote: lines \"real = X\",\n"
                   "\"imag = Y\", \"zoom = Z\", and optionally\n"
                   "\"iterations = N\", \"mode = N\", \"palette = N\" and\n"
                   "\"julia = RE,IM\"; # starts a comment. The view\n"
                   "options here, given anywhere, override its values.\n"
                   "A .kfr file (known by its \"Key: value\" lines) gives\n"
                   "Re, Im, Zoom and Iterations, and in a file named\n"
                   ".kfr its Colors as a smooth colouring's gradient",
                   [](const OptionValue& o, PreciseView&, ViewGiven& g, std::string& e) {
                       // Only the path is kept, in ViewGiven; the view stays unnamed here because
                       // nothing in it changes yet. Reading the file at this point would let it
                       // overwrite options that were applied before it.
                       return readPath(o, g.location, e);
                   }),
        viewOption("mode", "N", inView, "colouring mode 0 to 7 (default 5)",
                   [](const OptionValue& o, PreciseView& v, ViewGiven& g, std::string& e) {
                       // Both bounds are inclusive: 7 is taken and 8 refused. A refused number
                       // leaves the view's mode as it was.
                       return g.colourMode = readWholeNumber(o, 0, 7, v.colourMode, e);
                   }),
        viewOption("palette", "N", inView, "0 grey ramp, 1 HSV wave, 2 RGB wave (default 1)",
                   [](const OptionValue& o, PreciseView& v, ViewGiven& g, std::string& e) {
                       return g.paletteIndex = readWholeNumber(o, 0, 2, v.paletteIndex, e);
                   }),
        viewOption("iterations", "N", inView,
                   "iteration limit 1 to 1000000000 (default: the\n"
                   "viewer's, from the view width, so the same view\n"
                   "looks the same; deeper than the viewer goes, 160\n"
                   "per decade of zoom)",
                   [](const OptionValue& o, PreciseView& v, ViewGiven& g, std::string& e) {
                       // The flag has the same name as the view's field but holds only whether a
                       // limit was given; the number itself goes into `v`.
                       return g.fixedIterations = readIterations(o, v, e);
                   }),

        viewOption("colouring", "NAME", inColour, helpLines(colouringChoices()),
                   [](const OptionValue& o, PreciseView& v, ViewGiven& g, std::string& e) {
                       // Goes through readColouring rather than straight to readStyleField,
                       // because the name may stand for a palette mode, which has to be set as
                       // well.
                       return readColouring(o, v, g, e);
                   }),
        viewOption("gradient", "G", inColour, helpLines(gradientChoices()),
                   [](const OptionValue& o, PreciseView& v, ViewGiven& g, std::string& e) {
                       // No assignment here: `g.style` is a set of bits, one mask for the style
                       // options together, and readStyleField adds the bit of this field itself.
                       // Storing the returned bool in it would wipe the bits of the style options
                       // given before.
                       return readStyleField(o, v, g.style, e);
                   }),
        viewOption("stretch", "S", inColour,
                   "log (default) or linear: the gradient position is\n"
                   "ln(count) or count, times the density, plus the\n"
                   "offset",
                   [](const OptionValue& o, PreciseView& v, ViewGiven& g, std::string& e) {
                       // The reader learns which field to set from the option's own name in
                       // `o.option`, so this setter and those of the other plain style fields are
                       // alike. A row's name must therefore be a key that the style's text form
                       // knows.
                       return readStyleField(o, v, g.style, e);
                   }),
        viewOption("density", "D", inColour,
                   "gradient cycles per unit, or auto (default): the\n"
                   "picture's middle 90% of counts over 1.5 cycles, less\n"
                   "where neighbouring pixels would jump",
                   [](const OptionValue& o, PreciseView& v, ViewGiven& g, std::string& e) {
                       return readStyleField(o, v, g.style, e);
                   }),
        viewOption("offset", "O", inColour, "in gradient cycles (default 0)",
                   [](const OptionValue& o, PreciseView& v, ViewGiven& g, std::string& e) {
                       return readStyleField(o, v, g.style, e);
                   }),
        viewOption("light", "A,E", inColour,
                   "the relief's light: angle counter-clockwise from\n"
                   "the right and elevation, in degrees (default 135,45)",
                   [](const OptionValue& o, PreciseView& v, ViewGiven& g, std::string& e) {
                       return readStyleField(o, v, g.style, e);
                   }),
        viewOption("interior", "#RRGGBB", inColour,
                   "the colour of the points that do not escape\n"
                   "(default #000000)",
                   [](const OptionValue& o, PreciseView& v, ViewGiven& g, std::string& e) {
                       return readStyleField(o, v, g.style, e);
                   }),

        requestOption("width", "PX", inOutput, "image width in pixels, 1 to 1000000 (default 1024)",
                      [](const OptionValue& o, RenderRequest& r, Given&, std::string& e) {
                          // Given stays unnamed: no flag is recorded for the image's size, so code
                          // after parsing sees the number but not whether it was stated.
                          return readWholeNumber(o, 1, maxImageSide, r.width, e);
                      }),
        requestOption("height", "PX", inOutput,
                      "image height in pixels, 1 to 1000000 (default 1024)",
                      [](const OptionValue& o, RenderRequest& r, Given&, std::string& e) {
                          return readWholeNumber(o, 1, maxImageSide, r.height, e);
                      }),
        requestOption(
            "output", "FILE", inOutput,
            "the image (default fractal.png): FILE.png, FILE.exr,\n"
            "or - for a PNG on standard output (its Title reads\n"
            "fractal.png); no other kind. It appears only once\n"
            "complete. A symbolic link is written through, a\n"
            "device or FIFO is written directly",
            [](const OptionValue& o, RenderRequest& r, Given& g, std::string& e) {
                // The flag tells --output=fractal.png from no option at all, which leave the same
                // name in the request.
                return g.output = readPath(o, r.output, e);
            },
            'o'),
        requestOption("supersample", "N", inOutput,
                      "N x N samples a pixel, 1 to 16 (default 1), on a\n"
                      "regular grid, averaged in linear light: an\n"
                      "antialiased image at about N x N times the time.\n"
                      "Lines of the distance estimate keep their width",
                      [](const OptionValue& o, RenderRequest& r, Given&, std::string& e) {
                          // The number is per side, so the work grows with its square: 4 means 16
                          // samples a pixel.
                          return readWholeNumber(o, 1, maxSupersample, r.supersample, e);
                      }),
        requestOption("png-depth", "D", inOutput,
                      "8 (default) or 16 bits a channel; at 16 the\n"
                      "colourings' gradients and the averaged samples\n"
                      "keep their full precision",
                      [](const OptionValue& o, RenderRequest& r, Given& g, std::string& e) {
                          // --png-depth=8 repeats the default, so only the flag shows that a depth
                          // was asked for.
                          return g.pngDepth = readPngDepth(o, r.pngDepth, e);
                      }),
        requestOption("exr-channels", "L", inOutput,
                      "the channels of an EXR output, of R,G,B (half\n"
                      "floats, linear light), N (the count, 4294967295\n"
                      "inside), NF (the continuous count is N + NF),\n"
                      "DEX,DEY (the distance estimate in pixels, pointing\n"
                      "away from the set), T (the phase in turns);\n"
                      "default all. A pixel's N to T are its middle\n"
                      "sample's; its View attribute reads back with\n"
                      "--location=FILE.exr",
                      [](const OptionValue& o, RenderRequest& r, Given& g, std::string& e) {
                          // Takes the list whole; a refusal comes back with the option's name put
                          // before the parser's message.
                          return g.exrChannels = readExrChannels(o, r.exrChannels, e);
                      }),
        requestOption("indexes", "FILE", inOutput,
                      "also write the palette index of every pixel: rows\n"
                      "top to bottom, each pixel an unsigned 16-bit\n"
                      "little-endian value (0 to 1023 the palette, 1024\n"
                      "black, 1025 the second colour), no header; never\n"
                      "to standard output",
                      [](const OptionValue& o, RenderRequest& r, Given&, std::string& e) {
                          // No flag is needed to spot an empty name, as readPath refuses one.
                          return readPath(o, r.indexesPath, e);
                      }),
        requestOption("threads", "N", inOutput, "worker threads, 1 to 256 (default: one per core)",
                      [](const OptionValue& o, RenderRequest& r, Given&, std::string& e) {
                          return readWholeNumber(o, 1, maxThreads, r.threads, e);
                      }),
        requestOption(
            "help", nullptr, inOutput, "show this help and exit",
            [](const OptionValue&, RenderRequest&, Given& g, std::string&) {
                // Sets the flag and returns true in one expression. The value is not looked at:
                // its text is nullptr for an option that takes none.
                return g.help = true;
            },
            'h'),

        requestOption("video", "FILE.mp4", inVideo,
                      "a video from the whole set down to the view: H.264\n"
                      "in MP4, yuv420p, encoded by ffmpeg, which must be\n"
                      "on PATH; it appears only once complete. --width and\n"
                      "--height give the frame size, even numbers",
                      [](const OptionValue& o, RenderRequest& r, Given&, std::string& e) {
                          // --video and --frames fill separate fields, so setting one does not
                          // undo the other, and either counts as asking for a video.
                          return readPath(o, videoGiven(r).video, e);
                      }),
        requestOption("frames", "DIR", inVideo,
                      "numbered PNG frames in DIR instead of a video, for\n"
                      "an encoder of your own (DIR is made if missing)",
                      [](const OptionValue& o, RenderRequest& r, Given&, std::string& e) {
                          return readPath(o, videoGiven(r).frames, e);
                      }),
        requestOption("seconds-per-zoom", "S", inVideo,
                      "seconds per factor of 2 in width (default 1)",
                      [](const OptionValue& o, RenderRequest& r, Given&, std::string& e) {
                          // `false` refuses 0 itself, so the duration of a zoom step is above 0.
                          return readSeconds(o, 0.0, false, videoGiven(r).secondsPerZoom, e);
                      }),
        requestOption("fps", "N", inVideo, "frames per second (default 60)",
                      [](const OptionValue& o, RenderRequest& r, Given&, std::string& e) {
                          // Shares the reader for seconds because it has the same limits: above 0,
                          // at most 86400. Fractions such as 29.97 are accepted.
                          return readSeconds(o, 0.0, false, videoGiven(r).framesPerSecond, e);
                      }),
        requestOption("hold", "S", inVideo, "the last frame stays S seconds longer (default 0)",
                      [](const OptionValue& o, RenderRequest& r, Given&, std::string& e) {
                          // `true` lets 0 through here, since no hold at all is the default.
                          return readSeconds(o, 0.0, true, videoGiven(r).holdSeconds, e);
                      }),
        requestOption("crf", "N", inVideo, "x264 quality, 0 best to 51 smallest (default 18)",
                      [](const OptionValue& o, RenderRequest& r, Given&, std::string& e) {
                          return readWholeNumber(o, 0, 51, videoGiven(r).crf, e);
                      }),
        requestOption("keyframe-scale", "S", inVideo,
                      "keyframes S times the frame's size, 1 to 4\n"
                      "(default 2): higher is smoother, lower quicker",
                      [](const OptionValue& o, RenderRequest& r, Given&, std::string& e) {
                          return readKeyframeScale(o, videoGiven(r).keyframeScale, e);
                      }),
        requestOption("keyframes", "DIR", inVideo,
                      "keep the keyframes in DIR: keyframe K is the view\n"
                      "2^K times as wide, as keyframe_K.png with its View\n"
                      "text; a later run reuses those of the same view,\n"
                      "size and limit. Without it they go to a folder\n"
                      "beside the output, removed once it is complete,\n"
                      "and a run stopped part way reuses them there too",
                      [](const OptionValue& o, RenderRequest& r, Given&, std::string& e) {
                          return readPath(o, videoGiven(r).keyframes, e);
                      }),
        requestOption("keyframes-only", nullptr, inVideo,
                      "render the keyframes into --keyframes and stop",
                      [](const OptionValue&, RenderRequest& r, Given&, std::string&) {
                          // Assigns and returns true, as --help does: an option without a value
                          // has nothing to refuse.
                          return videoGiven(r).keyframesOnly = true;
                      }),
        requestOption("keyframes-exr", nullptr, inVideo,
                      "also write each keyframe as keyframe_K.exr beside its\n"
                      "PNG, with the channels of --exr-channels (default\n"
                      "all), for colouring outside; needs --keyframes",
                      [](const OptionValue&, RenderRequest& r, Given&, std::string&) {
                          return videoGiven(r).keyframesExr = true;
                      }),
        requestOption("keyframe-range", "A-B", inVideo,
                      "render keyframes A to B only (counted from the\n"
                      "view, 0), into --keyframes, and stop",
                      [](const OptionValue& o, RenderRequest& r, Given& g, std::string& e) {
                          // The reader gets the whole video request, not one field, because a
                          // range sets three: the first keyframe, the last, and keyframesOnly. The
                          // flag records that a range was stated, which the two numbers alone
                          // might not show.
                          return g.keyframeRange = readKeyframeRange(o, videoGiven(r), e);
                      }),

        requestOption("find-minibrot", nullptr, inSearch,
                      "find the minibrot nearest the view's centre that\n"
                      "lies within the view and is at least twice as deep,\n"
                      "and write its location: its nucleus, a zoom whose\n"
                      "frame holds it whole, an iteration limit that shows\n"
                      "it, and the mode and palette. The view's aspect is\n"
                      "the image's (--width, --height). Mandelbrot set only",
                      [](const OptionValue&, RenderRequest& r, Given&, std::string&) {
                          // The switch sits in the request itself, so no Given flag is set beside
                          // it.
                          return r.findMinibrot = true;
                      }),
        requestOption("location-out", "FILE", inSearch,
                      "the location file (default: standard output); it\n"
                      "appears only once complete",
                      [](const OptionValue& o, RenderRequest& r, Given& g, std::string& e) {
                          // The flag keeps an explicit file name apart from the default of
                          // standard output.
                          return g.locationOut = readPath(o, r.locationOut, e);
                      }),
    };
}

} // namespace

// A view option is handed only the view and its flags, so it cannot touch the rest of the request:
// --zoom goes by setView, --width by setRequest. This relies on one of the two pointers being set,
// which viewOption and requestOption see to. The setter's result is returned as it is, with its
// message in `error`.
bool OptionRow::apply(const OptionValue& value, RenderRequest& request, Given& given,
                      std::string& error) const {
    return setView ? setView(value, request.view, given.view, error)
                   : setRequest(value, request, given, error);
}

const std::vector<OptionRow>& optionTable() {
    // Built on the first call and const from then on, so references to it and pointers to its rows
    // stay valid while the program runs. findOption and optionNamed depend on that, as they return
    // rows from inside it.
    static const std::vector<OptionRow> table = rows();
    return table;
}

const OptionRow* findOption(const std::string& name) {
    // Compares whole names, case included: "zoom" finds its row, while "zoo" and "--zoom" find
    // none. A scan from the start is enough for a table this short.
    for (const OptionRow& row : optionTable())
        if (name == row.name)
            return &row;
    // An unknown name is an ordinary outcome here, left to the caller; it must test the pointer
    // before use.
    return nullptr;
}

const OptionRow& optionNamed(const char* name) {
    const OptionRow* row = findOption(name);
    // abort says nothing about the cause, so the name is written to standard error first.
    if (!row) {
        std::fprintf(stderr, "fractal-render: no option is named --%s\n", name);
        std::abort();
    }
    // Never null past the test above, so callers may use the row directly.
    return *row;
}
