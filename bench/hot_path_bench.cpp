// The work webtally does once per listed record, timed alone: filling the
// sample's row template for one record of each kind, and the two text
// passes every filled line may go through.

#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "pages/row_filler.h"
#include "pages/tag_replace.h"
#include "sample/sample_boards.h"
#include "sample/sample_calls.h"
#include "sample/sample_history.h"
#include "sample/sample_nodes.h"
#include "sample/sample_people.h"
#include "sample/sample_records.h"
#include "sample/sample_templates.h"

namespace webtally {
namespace {

// The lines of the sample's row template `name`, split as webtally reads
// them (CR LF, LF or CR end a line).
std::vector<std::string> rowTemplate(std::string_view name) {
  for (const EmbeddedFile& file : sampleTemplates()) {
    if (file.name != name) continue;
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < file.bytes.size(); ++i) {
      const char c = file.bytes[i];
      if (c == '\r' || c == '\n') {
        lines.push_back(line);
        line.clear();
        if (c == '\r' && i + 1 < file.bytes.size() && file.bytes[i + 1] == '\n') ++i;
      } else {
        line += c;
      }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
  }
  return {};
}

const SampleMoment kMoment = fixedMoment(std::chrono::sys_days{std::chrono::year{2026} / 12 / 1});
const SampleSizes kSizes{1000, 1000, 1000, 1000, 255};

void fillRow(benchmark::State& state, const PageKind& kind, std::string_view templateName, const RecordBytes& record) {
  RowFiller filler(kind, rowTemplate(templateName), TagSettings{-5, "12-01-2026"});
  std::string out;
  for (auto _ : state) {
    out.clear();
    filler.fill(record, 7, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}

void BM_FillRowUser(benchmark::State& state) {
  fillRow(state, kUsersPage, "USERS.htt", buildUser(sampleUser(kMoment, 7)));
}
void BM_FillRowBbsList(benchmark::State& state) { fillRow(state, kBbsListPage, "BBSLIST.htt", buildBbs(sampleBbs(3))); }
void BM_FillRowLastCaller(benchmark::State& state) {
  fillRow(state, kLastCallersPage, "LASTCALL.htt", buildCall(sampleCall(kMoment, kSizes, 500)));
}
void BM_FillRowNode(benchmark::State& state) {
  fillRow(state, kNodesPage, "NODELIST.htt", buildNode(sampleNode(kMoment, kSizes, 1)));
}
void BM_FillRowHistory(benchmark::State& state) {
  fillRow(state, kHistoryPage, "HISTORY.htt", buildDay(sampleDay(kMoment, kSizes, 900)));
}
BENCHMARK(BM_FillRowUser);
BENCHMARK(BM_FillRowBbsList);
BENCHMARK(BM_FillRowLastCaller);
BENCHMARK(BM_FillRowNode);
BENCHMARK(BM_FillRowHistory);

// A row line as templates have them, and one of about 100 KB holding a
// thousand tags and colour codes.
const std::string kTypicalLine =
    R"(<td class="lead" data-label="User"><span class="ans">|04<!--username-->|07</span></td>)";
std::string longLine() {
  std::string line;
  while (line.size() < 100'000) line += kTypicalLine;
  return line;
}

void BM_ReplaceAllTypical(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(replaceAll(kTypicalLine, "<!--username-->", "The Keeper"));
}
void BM_ReplaceAllLong(benchmark::State& state) {
  const std::string line = longLine();
  for (auto _ : state) benchmark::DoNotOptimize(replaceAll(line, "<!--username-->", "The Keeper"));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
// Each call appends to an empty text of its own, so the time includes
// growing it.
void BM_AppendPipeColoursTypical(benchmark::State& state) {
  for (auto _ : state) {
    std::string out;
    appendPipeColours(out, kTypicalLine);
    benchmark::DoNotOptimize(out);
  }
}
void BM_AppendPipeColoursLong(benchmark::State& state) {
  const std::string line = longLine();
  for (auto _ : state) {
    std::string out;
    appendPipeColours(out, line);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_ReplaceAllTypical);
BENCHMARK(BM_ReplaceAllLong);
BENCHMARK(BM_AppendPipeColoursTypical);
BENCHMARK(BM_AppendPipeColoursLong);

}  // namespace
}  // namespace webtally

BENCHMARK_MAIN();
