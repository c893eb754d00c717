#pragma once

#include "platform/environment.h"

namespace webtally {

// The environment of this process.
class ProcessEnvironment : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) const override;
};

}  // namespace webtally
