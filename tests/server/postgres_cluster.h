// A throwaway PostgreSQL cluster for a test or a benchmark: initdb in a
// scratch directory, the server on a free port number, listening only on a
// socket in that directory (no one else can reach it, and no port of the
// machine is taken), stopped with pg_ctl when the object goes. Run as root,
// the cluster belongs to the "postgres" user, as PostgreSQL requires.
//
// The server is a child of the process with the parent-death signal set:
// should the test die before it stops the server, the server goes too.
// Make the cluster on the thread that lives as long as it (the main one).
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "pg_connection.h"
#include "support/temp_dir.h"

namespace velmora::test_support {

class PostgresCluster {
  public:
    // `settings`: server settings as "name=value", after the defaults.
    explicit PostgresCluster(const std::vector<std::string>& settings = {}) {
        if (!Installed()) {
            error_ = NotInstalled;
            return;
        }
        if (!ChooseUser() || !InitDb() || !Start(settings)) return;
        running_ = true;
    }
    ~PostgresCluster() { Stop(); }

    // The message of a run without PostgreSQL's server programs, the one
    // case in which its tests are skipped rather than failed.
    static constexpr const char* NotInstalled =
        "PostgreSQL is not installed (no initdb and postgres were found when the build was "
        "configured); scripts/install-deps installs it";
    static bool Installed() {
        return !std::string(VELMORA_PG_BINDIR).empty() &&
               ::access(Tool("initdb").c_str(), X_OK) == 0 &&
               ::access(Tool("postgres").c_str(), X_OK) == 0 &&
               ::access(Tool("pg_ctl").c_str(), X_OK) == 0;
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool Running() const { return running_; }
    // Why the cluster is not running, with the end of its log.
    const std::string& Error() const { return error_; }
    int Port() const { return port_; }
    const std::string& Superuser() const { return superuser_; }
    const std::filesystem::path& Folder() const { return dir_.path(); }

    std::string Conninfo(const std::string& user, const std::string& database = "postgres") const {
        return "host=" + dir_.path().string() + " port=" + std::to_string(port_) + " user=" + user +
               " dbname=" + database;
    }

    // Statements run as the superuser, one after the other, each on its own
    // (CREATE DATABASE cannot run in a transaction); false with `error` set.
    bool Execute(const std::vector<std::string>& statements, std::string& error,
                 const std::string& database = "postgres") const {
        auto connection =
            server::pg::Connection::Open(Conninfo(superuser_, database), "test", error);
        if (!connection) return false;
        for (const std::string& sql : statements)
            if (!connection->Run(sql.c_str(), error)) return false;
        return true;
    }

    // The roles of the service (import and service) and a database the
    // import role owns.
    bool MakeServiceDatabase(const std::string& database, std::string& error) const {
        return Execute({"DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                        "'velmora_import') THEN CREATE ROLE velmora_import LOGIN; END IF; END$$",
                        "DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                        "'velmora_service') THEN CREATE ROLE velmora_service LOGIN; END IF; END$$",
                        "CREATE DATABASE " + database + " OWNER velmora_import"},
                       error);
    }

    // pg_ctl stop, then the child reaped (killed if it does not end).
    void Stop() {
        if (pid_ <= 0) return;
        RunTool({Tool("pg_ctl"), "stop", "-D", Data(), "-m", "fast", "-w", "-t", "60"},
                dir_ / "pg_ctl.log");
        int status = 0;
        for (int i = 0; i < 500 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGQUIT);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        running_ = false;
    }

  private:
    static std::string Tool(const char* name) {
        return std::string(VELMORA_PG_BINDIR) + "/" + name;
    }
    std::string Data() const { return (dir_ / "data").string(); }

    bool Fail(const std::string& why, const std::filesystem::path& log = {}) {
        error_ = why;
        if (!log.empty()) {
            const std::string text = ReadBytes(log);
            error_ += ":\n" + text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
        }
        return false;
    }

    // PostgreSQL will not run as root: then the cluster is the postgres user's.
    bool ChooseUser() {
        if (::geteuid() != 0) {
            const passwd* me = ::getpwuid(::geteuid());
            superuser_ = me ? me->pw_name : "postgres";
            return true;
        }
        const passwd* postgres = ::getpwnam("postgres");
        if (!postgres) return Fail("run as root, and there is no user postgres to run PostgreSQL");
        uid_ = postgres->pw_uid;
        gid_ = postgres->pw_gid;
        superuser_ = "postgres";
        if (::chown(dir_.path().c_str(), uid_, gid_) != 0)
            return Fail("cannot give the scratch directory to postgres");
        return true;
    }

    // The child's side: the cluster's user, output to the log.
    void BecomeClusterUser(const std::filesystem::path& log) const {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            ::dup2(fd, STDOUT_FILENO);
            ::dup2(fd, STDERR_FILENO);
        }
        if (uid_ != 0 && (::setgid(gid_) != 0 || ::setuid(uid_) != 0)) ::_exit(126);
    }

    static void Exec(std::vector<std::string> argv) {
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }

    // A tool run to its end as the cluster's user; its exit status.
    int RunTool(const std::vector<std::string>& argv, const std::filesystem::path& log) const {
        const pid_t pid = ::fork();
        if (pid == 0) {
            BecomeClusterUser(log);
            Exec(argv);
        }
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool InitDb() {
        const auto log = dir_ / "initdb.log";
        if (RunTool({Tool("initdb"), "-D", Data(), "-U", superuser_, "-A", "trust", "-E", "UTF8",
                     "--locale=C", "--no-sync", "--no-instructions"},
                    log) != 0)
            return Fail("initdb failed", log);
        return true;
    }

    // A port number no one listens on; here it only names the socket.
    static int FreePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port > 0 ? port : 55432;
    }

    bool Start(const std::vector<std::string>& settings) {
        port_ = FreePort();
        const auto log = dir_ / "server.log";
        std::vector<std::string> argv = {Tool("postgres"),
                                         "-D",
                                         Data(),
                                         "-p",
                                         std::to_string(port_),
                                         "-k",
                                         dir_.path().string(),
                                         "-c",
                                         "listen_addresses="};
        for (const std::string& s : settings) {
            argv.push_back("-c");
            argv.push_back(s);
        }
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            BecomeClusterUser(log);
            // After the change of user, which clears it.
            ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
            if (::getppid() != parent) ::_exit(1);
            Exec(argv);
        }
        if (pid_ < 0) return Fail("cannot start postgres");
        const std::string ping = Conninfo(superuser_) + " connect_timeout=2";
        for (int i = 0; i < 600; ++i) {
            if (PQping(ping.c_str()) == PQPING_OK) return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return Fail("postgres stopped at its start", log);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return Fail("postgres did not answer within 30 s", log);
    }

    TempDir dir_{"velmora-pg"};
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::string superuser_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool running_ = false;
    std::string error_;
};

}  // namespace velmora::test_support
