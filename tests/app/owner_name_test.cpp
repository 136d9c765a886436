/*
 * Checks that a user's full name is taken from the comment field of a password entry. The rule for
 * the field is tested alone, then the lookup by user id in a written password file, and last the
 * system's lookup is compared with /etc/passwd.
 */
#include "app/owner_name.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace velmora::app {
namespace {

using test_support::TempDir;
using test_support::WriteBytes;

TEST(OwnerNameTest, FullNameIsTheCommentFieldUpToTheFirstComma) {
    const std::pair<std::string, std::u16string> cases[] = {
        {"Anna Berg,Room 4,555-1234,,", u"Anna Berg"},
        {"Anna Berg", u"Anna Berg"},
        {"", u""},
        {",Room 4", u""},
        {"J\xC3\xB6rg M\xC3\xBCller,,", u"J\u00f6rg M\u00fcller"},  // UTF-8
        {"J\xF6rg M\xFCller", u"J\u00f6rg M\u00fcller"},            // Latin-1 era entry
    };
    for (const auto& [gecos, name] : cases) EXPECT_EQ(OwnerNameFromGecos(gecos), name) << gecos;
}

TEST(OwnerNameTest, ReadsTheEntryOfTheUserFromAPasswordFile) {
    TempDir home;
    const auto passwd = home.path() / "passwd";
    std::string text =
        "root:x:0:0:root:/root:/bin/bash\n"
        "anna:x:1000:1000:Anna Berg,Room 4,,:/home/anna:/bin/bash\n"
        "bot:x:1001:1001::/home/bot:/bin/sh\n";
    // The trailing ",x" shows that the comma is still found behind 5000 characters.
    text += "long:x:1002:1002:" + std::string(5000, 'L') + ",x:/home/long:/bin/sh\n";
    WriteBytes(passwd, text);
    EXPECT_EQ(ReadOwnerName(passwd, 1000), u"Anna Berg");
    EXPECT_EQ(ReadOwnerName(passwd, 1001), u"");
    EXPECT_EQ(ReadOwnerName(passwd, 1002),
              std::u16string(5000, u'L'));  // longer than the first buffer
    // An unknown user id and a missing file both give an empty name, not an error.
    EXPECT_EQ(ReadOwnerName(passwd, 4242), u"");
    EXPECT_EQ(ReadOwnerName(home.path() / "absent", 1000), u"");
}

TEST(OwnerNameTest, SystemLookupAgreesWithThePasswordFile) {
    const uid_t me = ::getuid();
    bool listed = false;
    if (FILE* f = std::fopen("/etc/passwd", "r")) {
        while (passwd* p = ::fgetpwent(f)) listed |= p->pw_uid == me;
        std::fclose(f);
    }
    // Accounts can come from other sources than this file, such as a directory service, and then
    // there is nothing to compare.
    if (!listed) GTEST_SKIP() << "this user is not in /etc/passwd";
    EXPECT_EQ(ReadOwnerName(me), ReadOwnerName("/etc/passwd", me));
}

}  // namespace
}  // namespace velmora::app
