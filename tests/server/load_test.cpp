// 200 clients on loopback for 30 seconds, each sending the three kinds of
// request in turn: no request may fail, and the service's memory may not
// grow after the first seconds.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "chess/gui_position.h"
#include "online/position_code.h"
#include "online/request_urls.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace velmora::server {
namespace {

constexpr int Clients = 200;
constexpr auto Duration = std::chrono::seconds(30);
constexpr auto Settled = std::chrono::seconds(5);

TEST(Load, TwoHundredClientsForThirtySeconds) {
    test_support::TempDir dir("velmora-load");
    std::vector<std::string> arguments = {"--index-dir", dir.path().string()};
    for (const char* name : {"Capablanca.pgn", "tatamast22.pgn", "WorldChamp1886.pgn"}) {
        std::filesystem::copy_file(std::string(VELMORA_DATA) + "/pgn/" + name, dir / name);
        arguments.push_back((dir / name).string());
    }
    test_support::ServerProcess server(arguments, dir / "server.log");
    ASSERT_TRUE(server.Listening()) << server.Log();

    chess::GuiPosition afterE4;
    afterE4.SetStartPosition();
    chess::GuiMove e4;
    ASSERT_TRUE(afterE4.TryMove(chess::MakeSquare(4, 1), chess::MakeSquare(4, 3), 0, e4));
    afterE4.MakeMove(e4);
    const std::string shortText = *online::PositionTextBytes(afterE4, online::PositionForm::Short);
    const std::string targets[] = {
        online::SearchRequestTarget(u"(&(white=Capablanca*)(date>=1927))"),
        online::SearchRequestTarget(u"(ps=" + std::u16string(shortText.begin(), shortText.end()) +
                                    u")"),
        online::TreeRequestTarget(false,
                                  *online::PositionTextBytes(afterE4, online::PositionForm::Full)),
    };
    const std::string markers[] = {"LDAP: end searching\r\n", "LDAP: end searching\r\n",
                                   "</body>\r\n"};

    // Each kind of request once before the clients start: cpp-httplib sets up
    // the patterns it parses answers with on first use, in a library the
    // thread sanitizer cannot see into, and 200 threads doing that at once
    // look like races to it. Done here, the threads start after it.
    {
        httplib::Client client("127.0.0.1", server.Port());
        client.set_url_encode(false);
        for (int kind = 0; kind < 3; ++kind) {
            const auto result = client.Get(targets[kind]);
            ASSERT_TRUE(result && result->status == 200) << targets[kind];
        }
    }

    std::atomic<long> answered{0}, failed{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < Clients; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", server.Port());
            client.set_url_encode(false);
            client.set_keep_alive(true);
            client.set_connection_timeout(30);
            client.set_read_timeout(60);
            for (int i = c; !stop.load(); ++i) {
                const int kind = i % 3;
                const auto result = client.Get(targets[kind]);
                if (result && result->status == 200 && result->body.ends_with(markers[kind]))
                    ++answered;
                else
                    ++failed;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    std::this_thread::sleep_for(Settled);
    const long settledKb = server.ResidentKb();
    std::this_thread::sleep_for(Duration - Settled);
    const long endKb = server.ResidentKb();
    stop = true;
    for (std::thread& t : clients) t.join();

    EXPECT_EQ(failed.load(), 0);
    EXPECT_GT(answered.load(), Clients * 3);  // every client was served again and again
    ASSERT_GT(settledKb, 0);
#if !defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer freed memory stays in its quarantine (256 MB)
    // and a loaded machine fills it only after the settling time; its leak
    // checker covers that build instead.
    EXPECT_LE(endKb, settledKb + std::max(16L * 1024, settledKb / 4))
        << "resident " << settledKb << " KiB after " << Settled.count() << " s, " << endKb
        << " KiB at the end";
#endif
    EXPECT_EQ(server.Stop(), 0);
    std::printf("load: %ld answers, resident %ld KiB settled, %ld KiB at the end\n",
                answered.load(), settledKb, endKb);
}

}  // namespace
}  // namespace velmora::server
