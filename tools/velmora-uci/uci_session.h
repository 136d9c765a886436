// One UCI conversation: commands from the host's lines, engine calls through
// the library's exports, answers from the engine's callbacks. The search runs
// on a worker thread so that the reader stays live for stop, ponderhit,
// isready and quit.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class UciSession {
  public:
    UciSession();
    ~UciSession();

    // False once "quit" has been handled.
    bool HandleLine(const std::string& line);
    // Called regularly by the reader: delivers a pending stop or ponderhit
    // again (one may arrive before the search has started and be lost) and
    // collects a finished search.
    void Tick();
    void Shutdown();
    bool Searching() const { return worker_.joinable(); }

    // Callback targets, on the worker thread.
    void OnNodes(uint64_t nodes);
    void OnDepth(int depth, int selectiveDepth);
    void OnCurrMove(const char* move, int number, int count);
    void OnLine(const char* text, int32_t score);

  private:
    struct ReportedLine {
        std::string text;
        int32_t score;
        int depth;
    };

    void Print(const std::string& line);
    void SendOptions();
    void SetOption(const std::vector<std::string>& words);
    void SetPosition(const std::vector<std::string>& words);
    void Go(const std::vector<std::string>& words);
    bool PerftDepthOrComplain(const std::vector<std::string>& words);
    void StopAndWait();
    void JoinWorker();
    void HandToEngine();
    void RunSearch(bool ponder, bool perft);
    void RedeliverPending();
    int64_t ElapsedMs() const;
    std::string BestLine() const;

    std::mutex printMutex_;
    std::thread worker_;
    std::atomic<bool> workerDone_{false};
    std::atomic<bool> stopPending_{false};
    std::atomic<bool> ponderhitPending_{false};

    bool startPosition_ = true;
    std::string fen_;
    std::vector<std::string> moves_;
    int multiPv_ = 1;
    int searchMultiPv_ = 1;  // multiPv_ as the running search was started

    // The position of the running search, as it was handed to the engine:
    // the worker reads it for a move to answer when the engine gives none.
    bool searchStartPosition_ = true;
    std::string searchFen_;
    std::vector<std::string> searchMoves_;

    // Written by the worker during a search; read after it has been joined.
    bool perftMode_ = false;
    bool perftCounted_ = false;
    int depth_ = 0;
    int selectiveDepth_ = 0;
    uint64_t nodes_ = 0;
    bool depthSinceLine_ = false;
    int64_t startMs_ = 0;
    int64_t lastCurrMoveMs_ = -1;  // when the last currmove line went out; -1 none yet
    std::vector<ReportedLine> lines_;
};

// The session the callbacks forward to.
extern UciSession* activeSession;
