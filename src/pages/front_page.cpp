#include "pages/page_kind.h"

namespace webtally {

// The front page INDEX.htm: the page-wide tags, and where INDEX.htt is there
// a list of the last callers as their own page lists them. Both templates
// are optional, and the settings have no room for another prefix.
const PageKind kFrontPage{
    .word = {},
    .fixedPrefix = "INDEX",
    .optionalTemplates = true,
    .title = "front page",
    .templateNoun = "the front page's template",
    .recordsOf = &kLastCallersPage,
    .progressText = "`%generating index page... ",
};

}  // namespace webtally
