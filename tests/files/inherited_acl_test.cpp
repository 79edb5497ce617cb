// What a file made with mode 0666 gets from its folder's default ACL: the owner, mask
// and other entries cut to the mode, the named entries kept, no ACL where the mode
// says it all.
#include "files/inherited_acl.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/acl_bytes.h"

namespace tabulon {
namespace {

using namespace testing;

TEST(InheritAcl, CutsTheDefaultToTheModeAskedFor) {
  const struct {
    const char* what;
    std::string default_acl;
    // With a mask the group digit comes from the mask, without one from the group entry. Cut by
    // 0666, a default of 7, 5, 0 gives 6, 5 & 6 = 4 and 0, so 0640; a mask of 7 beside that group
    // entry of 5 gives 7 & 6 = 6, so 0660, and the group entry itself stays 5.
    unsigned mode;
    // Empty where the default has the three base entries only, since nine mode bits then hold all
    // of it.
    std::optional<std::string> access_acl;
  } cases[] = {
      {"owner, group and others only: the mode alone",
       AclBytes({{kAclUserObj, 7}, {kAclGroupObj, 5}, {kAclOther, 0}}), 0640, std::nullopt},
      {"a named reader: the mask is cut to rw-",
       AclBytes(
           {{kAclUserObj, 7}, {kAclUser, 5, 33}, {kAclGroupObj, 5}, {kAclMask, 7}, {kAclOther, 0}}),
       0660,
       AclBytes({{kAclUserObj, 6},
                 {kAclUser, 5, 33},
                 {kAclGroupObj, 5},
                 {kAclMask, 6},
                 {kAclOther, 0}})},
      {"a mask narrower than the mode gives the group bits",
       AclBytes({{kAclUserObj, 6},
                 {kAclGroupObj, 4},
                 {kAclGroup, 6, 44},
                 {kAclMask, 4},
                 {kAclOther, 5}}),
       0644,
       AclBytes({{kAclUserObj, 6},
                 {kAclGroupObj, 4},
                 {kAclGroup, 6, 44},
                 {kAclMask, 4},
                 {kAclOther, 4}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<InheritedAcl> inherited = InheritAcl(c.default_acl, 0666);
    // Asserted, not expected: the lines below read through the optional.
    ASSERT_TRUE(inherited);
    EXPECT_EQ(inherited->mode, c.mode);
    EXPECT_EQ(inherited->access_acl, c.access_acl);
  }
}

TEST(InheritAcl, RefusesWhatIsNoAcl) {
  const std::string whole = AclBytes({{kAclUserObj, 7}, {kAclGroupObj, 5}, {kAclOther, 0}});
  std::string version_1 = whole;
  // Byte 0 lies in the leading version field; the entries stay well formed, so the version alone
  // must bring the refusal.
  version_1[0] = 1;
  const std::string cases[] = {
      "",
      whole.substr(0, whole.size() - 1),
      version_1,
      AclBytes({{kAclUserObj, 7}, {kAclOther, 0}}),  // no group entry
      AclBytes({{kAclUserObj, 7}, {kAclGroupObj, 5}, {0x40, 7}, {kAclOther, 0}}),
  };
  // The bytes are not readable text, so a failure prints the length, which differs from case to
  // case and so tells which one it was.
  for (const std::string& acl : cases) EXPECT_FALSE(InheritAcl(acl, 0666)) << acl.size();
}

}  // namespace
}  // namespace tabulon
