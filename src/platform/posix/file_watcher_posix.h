#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace webtally {

// The kind of network file system of a statfs f_type, in words for the log
// ("NFS", "SMB"), or nothing for a file system whose changes all pass
// through this machine's kernel.
std::optional<std::string_view> networkFileSystemName(std::uint32_t fsType);

}  // namespace webtally
