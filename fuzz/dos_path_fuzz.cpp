// Resolves fuzzed DOS names over a fuzzed host tree with fuzzed drive
// mappings.
//
// Input: lines. "=Xvalue" maps drive X to `value` (WEBTALLY_DRIVE_X);
// "+path" adds a host entry, a directory when it ends in "/" (relative
// paths are under the current directory /cwd); every other line is a DOS
// name to resolve.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/dos_path.h"
#include "fuzz_check.h"
#include "platform/environment.h"
#include "support/fake_environment.h"

namespace webtally::fuzz {
namespace {

constexpr std::size_t kMaxLines = 256;

std::vector<std::string> split(std::string_view text, std::string_view separators) {
  std::vector<std::string> pieces;
  std::string current;
  for (const char c : text) {
    if (separators.find(c) != std::string_view::npos) {
      if (!current.empty()) pieces.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) pieces.push_back(current);
  return pieces;
}

// A host tree that behaves like a POSIX one: "." and ".." need a directory
// before them, so "file/." names nothing.
class Tree : public DirectoryView {
 public:
  Tree() { cwd_ = &child(root_, "cwd", true); }

  void add(const std::string& path) {
    const bool directory = !path.empty() && path.back() == '/';
    Node* node = path.empty() || path[0] != '/' ? cwd_ : &root_;
    const std::vector<std::string> pieces = split(path, "/");
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (!node->directory || pieces[i] == "." || pieces[i] == "..") return;
      node = &child(*node, pieces[i], directory || i + 1 < pieces.size());
    }
  }

  EntryKind kind(const std::string& path) const override {
    const Node* node = find(path);
    if (node == nullptr) return EntryKind::none;
    return node->directory ? EntryKind::directory : EntryKind::file;
  }

  std::vector<std::string> entries(const std::string& path) const override {
    std::vector<std::string> names;
    const Node* node = find(path);
    if (node == nullptr || !node->directory) return names;
    for (const auto& [name, entry] : node->children) names.push_back(name);
    return names;
  }

 private:
  struct Node {
    bool directory = true;
    Node* parent = nullptr;
    std::map<std::string, std::unique_ptr<Node>> children;
  };

  // The entry `name` of `dir`, made when missing; an existing file stays a
  // file.
  Node& child(Node& dir, const std::string& name, bool directory) {
    auto& slot = dir.children[name];
    if (!slot) {
      slot = std::make_unique<Node>();
      slot->directory = directory;
      slot->parent = &dir;
    }
    return *slot;
  }

  const Node* find(const std::string& path) const {
    const Node* node = !path.empty() && path[0] == '/' ? &root_ : cwd_;
    for (const std::string& piece : split(path, "/")) {
      if (!node->directory) return nullptr;
      if (piece == ".") continue;
      if (piece == "..") {
        if (node->parent != nullptr) node = node->parent;
        continue;
      }
      auto it = node->children.find(piece);
      if (it == node->children.end()) return nullptr;
      node = it->second.get();
    }
    return node;
  }

  Node root_;
  Node* cwd_ = nullptr;
};

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Where a DOS name starts and the components after that, as documented in
// file_system.h; nothing for a drive nobody mapped.
struct Parsed {
  std::string base;
  std::vector<std::string> components;
  bool onDrive = false;
};

// No ".." of a name on a drive is left to lead above the drive's root.
void checkStaysOnItsDrive(const Parsed& parsed, const std::optional<std::string>& host) {
  if (!parsed.onDrive || !host) return;
  for (const std::string& piece : split(std::string_view(*host).substr(parsed.base.size()), "/")) {
    check(piece != "..", "a name on a drive stays below the drive's root");
  }
}

std::optional<Parsed> parse(const std::string& dosName, const Environment& env) {
  Parsed p;
  std::string_view rest = dosName;
  if (dosName.size() >= 2 && dosName[1] == ':' && isLetter(dosName[0])) {
    const char upper = static_cast<char>(dosName[0] & ~0x20);
    const auto root = env.get(std::string("WEBTALLY_DRIVE_") + upper);
    if (!root || root->empty()) return std::nullopt;
    p.base = *root;
    rest.remove_prefix(2);
    // A drive's names are read from its root, and ".." never leads above it.
    p.components = withoutClimbing(split(rest, "\\/"));
    p.onDrive = true;
    return p;
  }
  p.base = !dosName.empty() && (dosName[0] == '\\' || dosName[0] == '/') ? "/" : ".";
  p.components = split(rest, "\\/");
  return p;
}

// The host names a resolved path chose for the components, after the base.
std::optional<std::vector<std::string>> chosenNames(const std::string& host, const std::string& base) {
  if (host.compare(0, base.size(), base) != 0) return std::nullopt;
  return split(std::string_view(host).substr(base.size()), "/");
}

std::string joinedPrefix(const std::string& base, const std::vector<std::string>& names, std::size_t count) {
  std::string path = base;
  for (std::size_t i = 0; i < count; ++i) path += "/" + names[i];
  return path;
}

void checkName(const std::string& dosName, const Tree& tree, const Environment& env) {
  const std::optional<std::string> existing = resolveExisting(dosName, tree, driveRootsOf(env));
  const std::optional<std::string> created = resolveForCreate(dosName, tree, driveRootsOf(env));
  const std::optional<Parsed> parsed = parse(dosName, env);
  if (dosName.empty() || !parsed) {
    check(!existing && !created, "an empty name or an unmapped drive resolves to nothing");
    return;
  }
  // The system would read such a name only up to its NUL: it names nothing.
  if (dosName.find('\0') != std::string::npos) {
    check(!existing && !created, "a name holding NUL resolves to nothing");
    return;
  }
  const std::vector<std::string>& components = parsed->components;
  checkStaysOnItsDrive(*parsed, existing);
  checkStaysOnItsDrive(*parsed, created);

  if (existing) {
    check(tree.kind(*existing) != EntryKind::none, "a resolved name exists");
    const auto names = chosenNames(*existing, parsed->base);
    check(names.has_value(), "a resolved name starts at its base");
    check(names->size() == components.size(), "one host name per component");
    for (std::size_t i = 0; i < components.size(); ++i) {
      // A component not found as stored may be found as its code page 437
      // text in UTF-8, the name a DOS name has on a copied file system.
      const std::optional<std::string> asUtf8 = cp437AsUtf8(components[i]);
      check(equalIgnoringAsciiCase((*names)[i], components[i]) ||
                (asUtf8 && equalIgnoringAsciiCase((*names)[i], *asUtf8)),
            "each host name matches its component");
      // An entry spelled exactly as written is the one taken.
      const std::string exact = joinedPrefix(parsed->base, *names, i) + "/" + components[i];
      if (tree.kind(exact) != EntryKind::none) check((*names)[i] == components[i], "the exact spelling wins");
    }
  } else {
    // Written in the host's own spelling, the name must be found.
    check(tree.kind(joinedPrefix(parsed->base, components, components.size())) == EntryKind::none,
          "a name spelled as on the host is found");
  }

  if (components.empty()) {
    check(!created, "a name without components cannot be created");
  } else {
    if (existing) check(created == existing, "creating an existing name replaces that entry");
    if (created) {
      const auto names = chosenNames(*created, parsed->base);
      check(names.has_value() && names->size() == components.size(), "one host name per component to create");
      const std::optional<std::string> lastAsUtf8 = cp437AsUtf8(components.back());
      check(equalIgnoringAsciiCase(names->back(), components.back()) ||
                (lastAsUtf8 && equalIgnoringAsciiCase(names->back(), *lastAsUtf8)),
            "the created name matches the component");
      check(tree.kind(joinedPrefix(parsed->base, *names, names->size() - 1)) == EntryKind::directory,
            "the directory of a name to create exists");
    }
  }

  const std::string probe = directoryProbeName(dosName);
  check(probe.size() >= 2 && probe.compare(probe.size() - 2, 2, "\\.") == 0, "the probe name ends in \\.");
  if (existing && tree.kind(*existing) == EntryKind::directory) {
    const auto probed = resolveExisting(probe, tree, driveRootsOf(env));
    check(probed && tree.kind(*probed) == EntryKind::directory, "a directory passes its probe");
  }
}

}  // namespace
}  // namespace webtally::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace webtally;
  using namespace webtally::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Tree tree;
  FakeEnvironment env;
  std::vector<std::string> names;
  std::size_t lines = 0;
  for (std::size_t start = 0; start <= input.size() && lines < kMaxLines; ++lines) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string line(input.substr(start, end - start));
    start = end + 1;
    if (line.size() >= 2 && line[0] == '=') {
      env.set(std::string("WEBTALLY_DRIVE_") + line[1], line.substr(2));
    } else if (!line.empty() && line[0] == '+') {
      tree.add(line.substr(1));
    } else {
      names.push_back(line);
    }
  }
  for (const std::string& name : names) checkName(name, tree, env);
  return 0;
}
