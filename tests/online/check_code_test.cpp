// The check code: pinned for fixed filters (the service computes the same),
// different when the filter changes.
#include "online/check_code.h"

#include <gtest/gtest.h>

#include <set>

namespace velmora::online {
namespace {

TEST(CheckCode, IsThreeLowerCaseLettersAndStable) {
    // These values are part of the protocol: an old service must keep
    // accepting the requests of a new program. They were worked out apart
    // from this code, from the definition in online_protocol.h.
    const std::pair<std::u16string, std::string> pinned[] = {
        {u"", "snd"},
        {u"(white=Capablanca*)", "lxw"},
        {u"(&(white=abc*)(date>=1990))", "lle"},
        {u"(ps=TfQ\\5cb)", "hwk"},
    };
    for (const auto& [filter, code] : pinned) {
        const std::string got = RequestCheckCode(filter);
        ASSERT_EQ(got.size(), 3u);
        for (const char c : got) EXPECT_TRUE(c >= 'a' && c <= 'z');
        EXPECT_EQ(got, code) << std::string(filter.begin(), filter.end());
        EXPECT_EQ(RequestCheckCode(filter), got);
    }
}

// Letters and the positions of the other characters count; which other
// character stands somewhere does not (digits are checked by the service's
// parser, not by the code).
TEST(CheckCode, ChangesWithTheFiltersLettersAndLength) {
    const std::u16string base = u"(&(white=Tal*)(date>=1960))";
    const std::u16string changed[] = {
        u"(&(white=Tak*)(date>=1960))",   // one letter
        u"(&(white=tal*)(date>=1960))",   // case
        u"(&(white=Tla*)(date>=1960))",   // two letters swapped
        u"(&(white=Tal*)(date>=1960)) ",  // one more character
        u"(&(black=Tal*)(date>=1960))",   // the attribute
    };
    std::set<std::string> codes = {RequestCheckCode(base)};
    for (const auto& filter : changed) codes.insert(RequestCheckCode(filter));
    EXPECT_EQ(codes.size(), std::size(changed) + 1);
    EXPECT_EQ(RequestCheckCode(u"(&(white=Tal*)(date>=1961))"), RequestCheckCode(base));
}

}  // namespace
}  // namespace velmora::online
