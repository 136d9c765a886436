// bench-startup: how long the program takes from its start to the first
// paint of its main window, on a data directory with the language installed
// and a last game to restore. Each run is a fresh process (fork and exec of
// this program as the child): the time counts loading the libraries, Qt, the
// catalogue, the settings, the engine's start and the window's first paint.
//
//   bench-startup [RUNS]           (default 10)
//   xvfb-run -a bench-startup 20   (on a real X server instead of offscreen)
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/run_velmora.h"
#include "platform/velmora_program.h"

namespace {

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reports the time of the main view's first paint through a pipe, then
// closes the program the usual way.
class FirstPaint : public QObject {
  public:
    FirstPaint(int fd, velmora::platform::VelmoraProgram& program) : fd_(fd), program_(program) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && !reported_) {
            reported_ = true;
            // After this paint has been drawn.
            QTimer::singleShot(0, [this] {
                const std::int64_t at = NowNs();
                [[maybe_unused]] const ssize_t n = ::write(fd_, &at, sizeof at);
                program_.Frame()->close();
            });
        }
        return QObject::eventFilter(object, event);
    }

  private:
    int fd_;
    velmora::platform::VelmoraProgram& program_;
    bool reported_ = false;
};

int Child(int fd, const std::string& dataDir, char* program) {
    std::string option = "--data-dir=" + dataDir;
    char* argv[] = {program, option.data(), nullptr};
    std::unique_ptr<FirstPaint> watcher;
    return velmora::platform::RunVelmora(2, argv, [&](velmora::platform::VelmoraProgram& p) {
        watcher = std::make_unique<FirstPaint>(fd, p);
        p.Frame()->MainView()->Board()->installEventFilter(watcher.get());
    });
}

void PrepareDataDirectory(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(std::filesystem::path(VELMORA_ASSETS) / "English.msg",
                               dir / "messages.msg",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream game(dir / "lastgame.pgn", std::ios::binary);
    game << "[Event \"Bench\"]\r\n[White \"A\"]\r\n[Black \"B\"]\r\n[Result \"*\"]\r\n\r\n"
            "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 6. Be3 e5 7. Nb3 Be6 "
            "8. f3 Be7 9. Qd2 O-O 10. O-O-O Nbd7 11. g4 b5 12. g5 b4 *\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return Child(std::atoi(argv[2]), argv[3], argv[0]);
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    char scratch[] = "/tmp/velmora-bench-startup-XXXXXX";
    if (!::mkdtemp(scratch)) return 1;
    const std::filesystem::path root = scratch;
    ::setenv("XDG_DATA_HOME", (root / "xdg-data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "xdg-config").c_str(), 1);

    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        const std::filesystem::path data = root / ("data" + std::to_string(run));
        PrepareDataDirectory(data);
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return 1;
        const std::int64_t start = NowNs();
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            const std::string fd = std::to_string(pipeFds[1]);
            ::execl("/proc/self/exe", argv[0], "--child", fd.c_str(), data.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        std::int64_t painted = 0;
        const bool got = ::read(pipeFds[0], &painted, sizeof painted) == sizeof painted;
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!got) {
            std::fprintf(stderr, "run %d: the program painted nothing (status %d)\n", run, status);
            return 1;
        }
        ms.push_back(static_cast<double>(painted - start) / 1e6);
    }
    std::filesystem::remove_all(root);
    std::sort(ms.begin(), ms.end());
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("bench-startup: %d runs on %s: first painted window after %.1f ms median "
                "(min %.1f, max %.1f)\n",
                runs, platform ? platform : "xcb", ms[ms.size() / 2], ms.front(), ms.back());
    return 0;
}
