#include <windows.h>

#include "platform/process_environment.h"
#include "platform/win32/wide_text_win32.h"

namespace webtally {

std::optional<std::string> ProcessEnvironment::get(const std::string& name) const {
  // The wide environment holds what the user set, whatever the code page;
  // the program's own text is UTF-8.
  const std::wstring wideName = wideFromUtf8(name);
  std::wstring value(256, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD got = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (got == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (got < value.size()) {
      value.resize(got);
      return utf8FromWide(value);
    }
    value.resize(got);
  }
}

std::optional<std::string> userStateDirectory(const Environment& env) {
  const auto local = env.get("LOCALAPPDATA");
  if (!local || local->empty()) return std::nullopt;
  return *local + (local->back() == '\\' || local->back() == '/' ? "" : "\\") + "webtally";
}

}  // namespace webtally
