#pragma once

#include <string_view>
#include <vector>

namespace webtally {

// A file shipped inside the binary: its name and its exact bytes.
struct EmbeddedFile {
  std::string_view name;
  std::string_view bytes;
};

// The sample page and row templates (the files of the project's templates
// folder), embedded at build time.
const std::vector<EmbeddedFile>& sampleTemplates();

}  // namespace webtally
