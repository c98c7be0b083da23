// The EXR writer and reader of a build without OpenEXR: each says so, in the same words.
#include "snapshot/ExrFile.h"

namespace {

const char unsupported[] = "EXR files are not supported by this build";

} // namespace

struct ExrWriter::State {};

ExrWriter::ExrWriter(int) : state(std::make_unique<State>()) {}

ExrWriter::~ExrWriter() = default;

bool ExrWriter::start(std::FILE*, int, int, ExrChannels, const std::string&, std::string& error) {
    error = unsupported;
    return false;
}

bool ExrWriter::writeRows(const ExrPixel*, int, std::string& error) {
    error = unsupported;
    return false;
}

bool ExrWriter::finish(std::string& error) {
    error = unsupported;
    return false;
}

bool readExrViewText(const std::string& path, std::string&, std::string& error) {
    error = path + ": " + unsupported;
    return false;
}

bool exrSupported() { return false; }
