#include "sample/sample_writer.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/process_exit.h"
#include "bbsdata/bbs_layouts.h"
#include "sample/sample_boards.h"
#include "sample/sample_calls.h"
#include "sample/sample_history.h"
#include "sample/sample_nodes.h"
#include "sample/sample_people.h"
#include "sample/sample_records.h"
#include "sample/sample_system.h"
#include "sample/sample_templates.h"

namespace webtally {
namespace {

// Records are handed to the file this many bytes at a time: one write per
// block instead of one per record keeps a million-record file quick.
constexpr std::size_t kBlockBytes = std::size_t{1} << 22;

// The file system reports a failure as "Runtime error N at OPERATION of
// NAME (REASON)."; the sample's messages name the path themselves and add
// only the reason.
std::string reasonOf(const ProcessExit& failure) {
  const std::string& text = failure.text();
  const std::size_t open = text.rfind(" (");
  if (open == std::string::npos || text.size() < open + 4 || text.compare(text.size() - 2, 2, ").") != 0) {
    return text;
  }
  return text.substr(open + 2, text.size() - open - 4);
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::string joined(const std::string& dir, std::string_view name) {
  if (dir.empty() || isSeparator(dir.back())) return dir + std::string(name);
  return dir + "/" + std::string(name);
}

// The file system makes a directory only inside an existing one, so `dir`
// is made one level at a time: "a/b/c" as "a", "a/b", "a/b/c", each only
// when it is missing. A failure at any level names `dir` itself.
void makeDirectory(FileSystem& fs, const std::string& dir) {
  auto fail = [&](const std::string& reason) { throw SampleError("cannot create directory " + dir + ": " + reason); };
  std::vector<std::string> levels;
  for (std::size_t i = 1; i < dir.size(); ++i) {
    if (isSeparator(dir[i]) && !isSeparator(dir[i - 1])) levels.push_back(dir.substr(0, i));
  }
  if (dir.empty() || !isSeparator(dir.back())) levels.push_back(dir);
  for (const std::string& level : levels) {
    // An empty name would be taken for the root; making it fails instead.
    if (!level.empty() && fs.directoryExists(level)) continue;
    if (fs.fileExists(level)) fail("Not a directory");
    try {
      fs.createDirectory(level);
    } catch (const ProcessExit& e) {
      fail(reasonOf(e));
    }
  }
}

// Writes the file `name` as a whole through `fill(OutputFile&)`.
template <typename Fill>
void writeWhole(FileSystem& fs, const std::string& name, Fill fill) {
  try {
    const std::unique_ptr<OutputFile> out = fs.createReplacing(name, LinkHandling::replaceLink);
    fill(*out);
    out->commit();
  } catch (const ProcessExit& e) {
    throw SampleError("cannot write " + name + ": " + reasonOf(e));
  }
}

// Gathers fixed-size records into blocks for the file.
class RecordBlocks {
 public:
  RecordBlocks(OutputFile& out, std::size_t recordSize)
      : out_(out),
        recordSize_(recordSize),
        blockSize_(std::max<std::size_t>(1, kBlockBytes / recordSize) * recordSize) {
    block_.reserve(blockSize_);
  }

  // Room for the next record, zeroed.
  std::span<std::uint8_t> next() {
    if (block_.size() == blockSize_) flush();
    const std::size_t at = block_.size();
    block_.resize(at + recordSize_);
    return {block_.data() + at, recordSize_};
  }

  void flush() {
    if (block_.empty()) return;
    out_.write(std::string_view(reinterpret_cast<const char*>(block_.data()), block_.size()));
    block_.clear();
  }

 private:
  OutputFile& out_;
  std::size_t recordSize_;
  std::size_t blockSize_;
  std::vector<std::uint8_t> block_;
};

// Writes `count` records of `layout` into the file of the layout's name in
// `dir`, record i filled by put(i, RecordWriter<Id>&). Each record takes
// `recordBytes`, or the layout's size if that is more: a file may have
// zeros after the bytes of its record that are read.
template <typename Id, typename Put>
void writeRecords(FileSystem& fs, const std::string& dir, const RecordLayout<Id>& layout, std::uint32_t count, Put put,
                  std::size_t recordBytes = 0) {
  writeWhole(fs, joined(dir, layout.name), [&](OutputFile& out) {
    RecordBlocks blocks(out, std::max(recordBytes, layout.size));
    for (std::uint32_t i = 0; i < count; ++i) {
      RecordWriter<Id> record(blocks.next(), layout);
      put(i, record);
    }
    blocks.flush();
  });
}

// The list of other BBSes. Where its records have a `next` field, they are
// stored in the order the boards were entered and linked from record 0 on
// in the order of their names (bbsNameOrder), the last one's `next` -1.
void writeBbsList(FileSystem& fs, const std::string& dir, const BbsListLayout& layout, std::uint32_t count) {
  std::vector<std::int32_t> next;
  if (layout[BbsListField::next].kind != ValueKind::absent) {
    const std::vector<std::uint32_t> order = bbsNameOrder(count);
    next.assign(count, -1);
    for (std::size_t k = 0; k + 1 < order.size(); ++k) next[order[k]] = static_cast<std::int32_t>(order[k + 1]);
  }
  writeRecords(fs, dir, layout, count, [&](std::uint32_t i, RecordWriter<BbsListField>& r) {
    putBbs(r, sampleBbs(i));
    if (!next.empty()) r.number(BbsListField::next, next[i]);
  });
}

}  // namespace

SampleSizes defaultSampleSizes() {
  return {handcraftedUserCount(), handcraftedCallCount(), 60, handcraftedBbsCount(), 4};
}

std::vector<std::string> sampleFilesPresent(FileSystem& fs, const std::string& dir) {
  std::vector<std::string> present;
  if (const std::string settings = joined(dir, kSettingsFileName); fs.fileExists(settings)) present.push_back(settings);
  const std::string templates = joined(dir, "TEMPLATES");
  for (const EmbeddedFile& file : sampleTemplates()) {
    if (const std::string name = joined(templates, file.name); fs.fileExists(name)) present.push_back(name);
  }
  return present;
}

void writeSampleBbs(FileSystem& fs, const std::string& dir, const SampleMoment& m, const SampleSizes& sizes,
                    const SettingsRecord& settings, const SampleLayout& layout) {
  const BbsLayouts& layouts = *layout.layouts;
  const SampleDataDirectories dataDirs = sampleDataDirectories(layouts.system);
  const std::string bbs = joined(dir, "BBS");
  const std::string data = joined(bbs, dataDirs.data);
  const std::string nodes = joined(bbs, dataDirs.nodes);
  const std::string templates = joined(dir, "TEMPLATES");
  for (const std::string& d : {dir, bbs, data, nodes, joined(dir, "WWW"), templates}) makeDirectory(fs, d);

  writeWhole(fs, joined(dir, kSettingsFileName), [&](OutputFile& out) {
    out.write(std::string_view(reinterpret_cast<const char*>(settings.bytes().data()), settings.bytes().size()));
  });
  writeRecords(
      fs, bbs, layouts.system, 1,
      [&](std::uint32_t, RecordWriter<SystemField>& r) { putSystem(r, sampleSystem(sizes, layouts)); },
      layout.systemFileSize);
  writeRecords(fs, data, layouts.users, userRecordOf(sizes.users, layouts),
               [&](std::uint32_t i, RecordWriter<UserField>& r) { putUser(r, sampleUserRecord(m, i, layouts)); });
  writeBbsList(fs, data, *layout.bbsList, sizes.bbses);
  writeRecords(fs, data, layouts.lastCallers, sizes.callers, [&](std::uint32_t i, RecordWriter<LastCallerField>& r) {
    putCall(r, sampleCall(m, sizes, i, layouts));
  });
  writeRecords(fs, data, layouts.history, sizes.days,
               [&](std::uint32_t i, RecordWriter<HistoryField>& r) { putDay(r, sampleDay(m, sizes, i)); });
  writeRecords(fs, nodes, layouts.nodes, sizes.nodes,
               [&](std::uint32_t i, RecordWriter<NodeField>& r) { putNode(r, sampleNode(m, sizes, i, layouts)); });

  for (const EmbeddedFile& file : sampleTemplates()) {
    writeWhole(fs, joined(templates, file.name), [&](OutputFile& out) { out.write(file.bytes); });
  }
}

}  // namespace webtally
