// bench-gui-stall: how long the GUI thread can be kept from its event loop
// while the engine analyses. The program starts as main() starts it, turns
// the analysis on, and a 5 ms timer in the event loop notes the gap between
// its ticks for the given time; the largest gap is the longest stall a user
// could feel (a click or a repaint waits at most that long).
//
//   bench-gui-stall [SECONDS]                  (default 60)
//   xvfb-run -a bench-gui-stall 60             (on a real X server)
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/run_velmora.h"
#include "platform/velmora_program.h"
#include "views/command_ids.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char scratch[] = "/tmp/velmora-bench-stall-XXXXXX";
    if (!::mkdtemp(scratch)) return 1;
    const std::filesystem::path root = scratch;
    ::setenv("XDG_DATA_HOME", (root / "xdg-data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "xdg-config").c_str(), 1);
    const std::filesystem::path data = root / "data";
    std::filesystem::create_directories(data);
    std::filesystem::copy_file(std::filesystem::path(VELMORA_ASSETS) / "English.msg",
                               data / "messages.msg");

    std::vector<double> gapsMs;
    int finalDepth = 0;
    std::int64_t finalNodes = 0;
    int engineState = 0;
    std::string option = "--data-dir=" + data.string();
    char* arguments[] = {argv[0], option.data(), nullptr};
    const int status = velmora::platform::RunVelmora(
        2, arguments, [&](velmora::platform::VelmoraProgram& program) {
            velmora::views::CMainFrame* frame = program.Frame();
            frame->OnCommand(velmora::views::ID_TOOL_ANALYSIS);
            const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
            auto last = std::make_shared<Clock::time_point>(Clock::now());
            auto* probe = new QTimer(frame);
            probe->setTimerType(Qt::PreciseTimer);
            probe->setInterval(5);
            QObject::connect(probe, &QTimer::timeout, [&, end, last, frame, probe] {
                const Clock::time_point now = Clock::now();
                gapsMs.push_back(std::chrono::duration<double, std::milli>(now - *last).count());
                *last = now;
                if (now < end) return;
                probe->stop();
                const auto snapshot = program.Engine().Snapshot();
                finalDepth = snapshot.depth;
                finalNodes = snapshot.nodes;
                engineState = snapshot.state;
                frame->close();
            });
            probe->start();
        });
    std::filesystem::remove_all(root);
    if (status != 0 || gapsMs.empty()) return status ? status : 1;
    std::vector<double> sorted = gapsMs;
    std::sort(sorted.begin(), sorted.end());
    const double p99 = sorted[sorted.size() * 99 / 100];
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("bench-gui-stall: %d s of analysis on %s (engine state %d, depth %d, %lld nodes): "
                "%zu ticks of a 5 ms timer, longest gap %.1f ms, 99th percentile %.1f ms, "
                "median %.1f ms\n",
                seconds, platform ? platform : "xcb", engineState, finalDepth,
                static_cast<long long>(finalNodes), gapsMs.size(), sorted.back(), p99,
                sorted[sorted.size() / 2]);
    return 0;
}
