#include "pages/tag_replace.h"

#include <array>
#include <optional>
#include <vector>

namespace webtally {
namespace {

// A stretch of the result that came from an inserted value.
struct Span {
  std::size_t begin;
  std::size_t end;
};

// The result under construction: `out` holds what is settled, `values`
// marks which of its characters came from inserted values.
class Builder {
 public:
  Builder(std::string_view text, std::string_view tag, std::string_view value) : text_(text), tag_(tag), value_(value) {
    out_.reserve(text.size() + value.size() * 2);
  }

  // Copies the original text up to `pos`, where an occurrence starts, and
  // puts the value in its place.
  void replaceOriginalAt(std::size_t pos) {
    out_.append(text_.substr(rest_, pos - rest_));
    rest_ = pos + tag_.size();
    insertValue();
    replaceFormed();
  }

  std::string finish() {
    out_.append(text_.substr(rest_));
    return std::move(out_);
  }

  std::size_t rest() const { return rest_; }

 private:
  // Appends the value, followed by `tail`: what is left of an earlier value
  // when a formed occurrence took only its start.
  void insertValue(std::string_view tail = {}) {
    lastValueAt_ = out_.size();
    out_.append(value_);
    out_.append(tail);
    lastValueEnd_ = out_.size();
    if (lastValueEnd_ > lastValueAt_) values_.push_back({lastValueAt_, lastValueEnd_});
  }

  // The character at position `i` of the text still to be scanned: the
  // settled output followed by the unread original text.
  std::optional<char> at(std::size_t i) const {
    if (i < out_.size()) return out_[i];
    const std::size_t r = rest_ + (i - out_.size());
    if (r < text_.size()) return text_[r];
    return std::nullopt;
  }

  bool matchesAt(std::size_t start) const {
    for (std::size_t k = 0; k < tag_.size(); ++k) {
      auto c = at(start + k);
      if (!c || *c != tag_[k]) return false;
    }
    return true;
  }

  // True when every character of [begin, end) of the output came from
  // inserted values.
  bool allValue(std::size_t begin, std::size_t end) const {
    std::size_t covered = end;
    for (auto it = values_.rbegin(); it != values_.rend() && covered > begin; ++it) {
      if (it->end < covered) return false;
      if (it->begin < covered) covered = it->begin;
    }
    return covered <= begin;
  }

  // An occurrence is formed only across an edge of the value just
  // inserted: starting less than a tag's length before it, or ending less
  // than a tag's length after its end. Everything further left was already
  // free of occurrences.
  std::optional<std::size_t> findFormed() const {
    const std::size_t t = tag_.size();
    const std::size_t from = lastValueAt_ >= t - 1 ? lastValueAt_ - (t - 1) : 0;
    for (std::size_t q = from; q < out_.size(); ++q) {
      // Starts wholly inside the value whose match would end inside it too.
      if (q >= lastValueAt_ && q + t <= lastValueEnd_) {
        q = lastValueEnd_ - t;
        continue;
      }
      if (!matchesAt(q)) continue;
      const bool reachesOriginal = q + t > out_.size();
      if (reachesOriginal || !allValue(q, q + t)) return q;
    }
    return std::nullopt;
  }

  // Each formed occurrence takes at least one original character with it,
  // so this ends after at most as many rounds as the text is long.
  void replaceFormed() {
    while (auto q = findFormed()) {
      const std::size_t end = *q + tag_.size();
      std::string tail;
      if (end > out_.size()) {
        rest_ += end - out_.size();
      } else {
        // The occurrence ends inside the value just inserted; the rest of
        // that value stays, after the new one.
        tail = out_.substr(end);
      }
      truncate(*q);
      insertValue(tail);
    }
  }

  void truncate(std::size_t size) {
    out_.resize(size);
    while (!values_.empty() && values_.back().begin >= size) values_.pop_back();
    if (!values_.empty() && values_.back().end > size) values_.back().end = size;
  }

  std::string_view text_;
  std::string_view tag_;
  std::string_view value_;
  std::string out_;
  std::vector<Span> values_;
  std::size_t rest_ = 0;
  std::size_t lastValueAt_ = 0;
  std::size_t lastValueEnd_ = 0;
};

constexpr std::array<std::string_view, 16> kFontTags = {
    "",
    "<font color=#000099>",
    "<font color=#009900>",
    "<font color=#009999>",
    "<font color=#990000>",
    "<font color=#990099>",
    "<font color=#995500>",
    "<font color=#999999>",
    "<font color=#444444>",
    "<font color=#0000FF>",
    "<font color=#00FF00>",
    "<font color=#00FFFF>",
    "<font color=#FF0000>",
    "<font color=#D000D0>",
    "<font color=#FFFF00>",
    "<font color=#FFFFFF>",
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string replaceAll(std::string_view text, std::string_view tag, std::string_view value) {
  if (tag.empty()) return std::string(text);
  std::size_t pos = text.find(tag);
  if (pos == std::string_view::npos) return std::string(text);
  Builder builder(text, tag, value);
  while (pos != std::string_view::npos) {
    builder.replaceOriginalAt(pos);
    pos = text.find(tag, builder.rest());
  }
  return builder.finish();
}

namespace {

// Appends `text`, with code(out, n) called in place of each colour code
// "|01" to "|15" (n its number). One left-to-right pass gives the same
// result as replacing the fifteen codes one after another: a font tag
// holds no "|", so no replacement can form or break up another code.
template <typename Code>
void replacePipeColours(std::string& out, std::string_view text, Code code) {
  std::size_t copied = 0;
  std::size_t bar = text.find('|');
  while (bar != std::string_view::npos) {
    if (bar + 2 < text.size() && isDigit(text[bar + 1]) && isDigit(text[bar + 2])) {
      const int number = (text[bar + 1] - '0') * 10 + (text[bar + 2] - '0');
      if (number >= 1 && number <= 15) {
        out.append(text.substr(copied, bar - copied));
        code(out, static_cast<std::size_t>(number));
        copied = bar + 3;
        bar = text.find('|', copied);
        continue;
      }
    }
    bar = text.find('|', bar + 1);
  }
  out.append(text.substr(copied));
}

}  // namespace

void appendPipeColours(std::string& out, std::string_view text) {
  replacePipeColours(out, text, [](std::string& into, std::size_t code) { into.append(kFontTags[code]); });
}

void appendWithoutPipeColours(std::string& out, std::string_view text) {
  // One pass of removal can join what is left into a new code ("|0|011"
  // leaves "|01"), so each character goes on, and the code it completes
  // comes off again at once: what is left can hold no code, and the work
  // stays linear. A code that ends at a character was complete when that
  // character came, and what a removal uncovers was looked at before.
  const std::size_t start = out.size();
  for (const char c : text) {
    if (c == '\0') continue;
    out.push_back(c);
    const std::size_t end = out.size();
    if (end - start < 3 || out[end - 3] != '|' || !isDigit(out[end - 2]) || !isDigit(out[end - 1])) continue;
    const int number = (out[end - 2] - '0') * 10 + (out[end - 1] - '0');
    if (number >= 1 && number <= 15) out.resize(end - 3);
  }
}

}  // namespace webtally
