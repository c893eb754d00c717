#include "sample/sample_nodes.h"

#include <algorithm>
#include <array>

#include "datetime/date_text.h"
#include "datetime/unix_time.h"
#include "sample/sample_chance.h"
#include "sample/sample_people.h"

namespace webtally {
namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 3600;

const std::array<const char*, 8> kActivities{"Reading messages", "Downloading files", "Playing doors",
                                             "Main menu",        "Posting a message", "Uploading files",
                                             "Chatting",         "Reading e-mail"};

// A node with user `user` on it since `logon`, doing `what`. The age is
// the one webtally would work out from the user's birth date.
NodeValues occupied(const SampleMoment& m, std::uint32_t user, std::int64_t logon, const char* what) {
  const UserValues u = sampleUser(m, user);
  NodeValues n;
  n.nodeUser = static_cast<std::uint16_t>(std::min<std::uint32_t>(user, 65534));
  n.userName = u.userName;
  n.location = u.location;
  n.sex = u.sex;
  n.age = ageOn(u.birthDate, dateParts(m.today));
  n.logonTime = storedTime(logon);
  n.description = what;
  return n;
}

}  // namespace

NodeValues sampleNode(const SampleMoment& m, const SampleSizes& sizes, std::uint32_t index) {
  const std::int64_t now = momentSeconds(m);
  switch (index) {
    case 0:  // a caller reading messages
      return occupied(m, 3, now - 14 * kMinute, "Reading messages");
    case 1: {  // empty: the last caller's values are still in the record
      NodeValues n = occupied(m, 10, now - 2 * kHour, "Logging off");
      n.nodeUser = 0;
      return n;
    }
    case 2: {  // the co-sysop, on line invisibly
      NodeValues n = occupied(m, 2, now - 41 * kMinute, "Sysop menu");
      n.invisible = true;
      return n;
    }
    case 3: {  // a new user signing up: nothing known about them yet
      NodeValues n;
      n.nodeUser = 65535;
      n.userName = "NEW USER";
      n.sex = 'X';
      n.logonTime = storedTime(now - 3 * kMinute);
      n.description = "New user application";
      return n;
    }
    default:
      break;
  }
  if (index % 3 != 0 || sizes.users < 2) return {};
  const auto user = 1 + static_cast<std::uint32_t>(chance(16, index) % (sizes.users - 1));
  return occupied(m, user, now - static_cast<std::int64_t>(chance(17, index) % (90 * kMinute)),
                  pick(kActivities, chance(18, index)));
}

NodeValues sampleNode(const SampleMoment& m, const SampleSizes& sizes, std::uint32_t index, const BbsLayouts& layouts) {
  NodeValues node = sampleNode(m, sizes, index);
  // 0 (nobody) and 65535 (a new user signing up) are no user's number.
  if (node.nodeUser != 0 && node.nodeUser != 65535) {
    node.nodeUser = static_cast<std::uint16_t>(std::min<std::uint32_t>(userRecordOf(node.nodeUser, layouts), 65534));
  }
  return node;
}

}  // namespace webtally
