#pragma once
// Whole files read in blocks. A stream iterator reads a character per call, which in the sanitizer
// build costs several calls per byte: megabytes of video or pictures took seconds.

#include <istream>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace pf {

// Appends what is left of `in` to `bytes`; false when the stream failed other than by ending.
bool readAll(std::istream& in, std::string& bytes);
bool readAll(std::istream& in, Data& bytes);

// The file's bytes, or nothing when it cannot be opened or read to its end.
std::optional<std::string> fileText(const std::string& path);
std::optional<Data> fileData(const std::string& path);

}  // namespace pf
