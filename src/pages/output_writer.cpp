#include "pages/output_writer.h"

#include <utility>

#include "colour/path_hint.h"

namespace webtally {

OutputWriter::OutputWriter(const PageInput& input, std::string name, std::string shownName)
    : input_(input),
      name_(std::move(name)),
      shownName_(shownName.empty() ? name_ : std::move(shownName)),
      file_(input.fs.createReplacing(name_, LinkHandling::replaceLink)) {
  buffer_.reserve(kFlushBytes * 2);
}

void OutputWriter::write(std::string_view bytes) {
  flush();
  if (!bytes.empty()) file_->write(bytes);
}

void OutputWriter::flush() {
  if (!buffer_.empty()) file_->write(buffer_);
  buffer_.clear();
}

void OutputWriter::commit() {
  if (const std::optional<std::string> lost = commitUnwarned()) {
    warnOfOwnershipLost(input_.problemConsole(), shownName_, *lost);
  }
}

std::optional<std::string> OutputWriter::commitUnwarned() {
  flush();
  file_->commit();
  return file_->ownershipLost();
}

std::optional<Failure> checkBeforeWriting(FileSystem& fs, const std::string& name,
                                          const std::vector<std::string>& inputs) {
  // The names differ, but a link, or a system that takes two names for
  // one, can still lead both to one file, and a BBS file or a template lost
  // to a page is not given back by the next run.
  if (const std::optional<FileIdentity> page = fs.identity(name)) {
    for (const std::string& input : inputs) {
      if (fs.identity(input) != page) continue;
      // Both names come from the settings or the system record: shown as
      // they are, never obeyed as colour codes or control characters.
      ConsoleText text("won't write ");
      text.literal(name).coloured(": it is the same file as ").literal(input).coloured("!");
      return Failure{.problem = {std::move(text)}};
    }
  }
  // Begun and dropped unfinished: what would stop the file's write stops
  // it here, before it is built.
  try {
    fs.createReplacing(name, LinkHandling::replaceLink).reset();
  } catch (const ProcessExit& failure) {
    return Failure::of(failure);
  }
  return std::nullopt;
}

}  // namespace webtally
