// The service address setting: what it accepts and what it refuses.
#include "online/service_host.h"

#include <gtest/gtest.h>

namespace velmora::online {
namespace {

TEST(ServiceHost, AcceptsHostsAndPorts) {
    const std::tuple<const char*, const char*, int> good[] = {
        {"127.0.0.1:8620", "127.0.0.1", 8620},
        {"chess.example.org", "chess.example.org", 8620},
        {"db-1.club.example:80", "db-1.club.example", 80},
        {"[::1]:9000", "[::1]", 9000},
        {"[fe80::1]", "[fe80::1]", 8620},
        {"http://localhost:8621/", "localhost", 8621},
    };
    for (const auto& [text, host, port] : good) {
        const auto parsed = ParseServiceHost(text);
        // Stops before parsed is dereferenced, and names the input.
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(parsed->host, host);
        EXPECT_EQ(parsed->port, port);
    }
    EXPECT_EQ(DefaultServiceHost().Authority(), "127.0.0.1:8620");
}

TEST(ServiceHost, RefusesWhatCouldChangeMoreThanTheHost) {
    // Ports 0 and 65536 lie just outside the range 1 to 65535, and "+80" would pass a number
    // parser that allows signs. A colon must be followed by digits, host labels can't be empty or
    // have a hyphen at the outer edge, and bytes outside ASCII are refused.
    for (const char* bad : {"",
                            ":8620",
                            "host:",
                            "host:0",
                            "host:65536",
                            "host:86x",
                            "host:+80",
                            "user@host",
                            "host/path",
                            "host?q",
                            "host#f",
                            "ho st",
                            "https://host",
                            "-host",
                            "host-.org",
                            "a..b",
                            "[::1",
                            "[::1]x",
                            "[zz::1]",
                            "host:80:90",
                            "\xC3\xBC.org"})
        EXPECT_FALSE(ParseServiceHost(bad)) << bad;
}

}  // namespace
}  // namespace velmora::online
