#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/problem.h"
#include "pages/page_kind.h"
#include "run/run_context.h"
#include "terminal/console.h"

namespace webtally {

// What a command needs before it runs.
enum class CommandNeeds {
  // Nothing from disk: it is answered before any file is read.
  nothing,
  // The settings (webtally.cfg).
  settings,
  // The settings, the board opened by its system record, and the output
  // directory there.
  board,
};

// Where a command shows in the usage text.
enum class CommandUsage {
  // Nowhere, and the did-you-mean list leaves it out too.
  hidden,
  // In the list of words that build pages.
  pageWord,
  // On a line of its own, `usageLine`.
  ownLine,
  // On another command's line.
  withAnother,
};

// What a command runs with: the services, and for a command that needs
// the settings, the run's context with what it needs loaded.
struct CommandCall {
  Services services;
  RunContext* ctx = nullptr;
  // For a command that builds one page: its kind.
  const PageKind* page = nullptr;
  // For a command that takes options: the arguments after its word.
  std::span<const std::string> options = {};
};

// Carries a command out, and gives how the run ended.
using CommandAction = RunEnd (*)(const CommandCall& call);

// One command word of webtally. The usage text, the did-you-mean list and
// the run all walk the table of them: a new word is one row.
struct CommandRow {
  // As the usage text writes it; typed in any letter case.
  std::string_view word;
  CommandNeeds needs;
  CommandAction run;
  CommandUsage usage;
  // For CommandUsage::ownLine: the line, coloured, "WEBTALLY" and the word.
  std::string_view usageLine = {};
  // Another word for the same command ("-h"), not offered as a guess.
  std::string_view alias = {};
  // Whether the banner comes first (the version stands alone).
  bool banner = true;
  // For a command whose answer is a verdict: the status every failure ends
  // with, as the verdict "problem" does.
  std::optional<int> failureStatus = std::nullopt;
  // For a word that builds one page: its kind.
  const PageKind* page = nullptr;
  // Whether the arguments after the word are its options (else they are
  // ignored, with a warning).
  bool takesOptions = false;

  // Whether the did-you-mean list may offer it.
  bool offered() const { return usage != CommandUsage::hidden; }
};

// Every command: one per page kind (in their order), then the others.
std::span<const CommandRow> commandRows();

// The usage text, from the table.
void writeUsage(Console& console);

}  // namespace webtally
