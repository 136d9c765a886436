// The engine library's exports the controller uses, behind an interface so
// that a test can stand in for the library where the real one cannot be made
// to fail (a refused hash size). QuellarEngine calls the library itself.
#pragma once

#include <cstdint>

#include "quellar.h"

namespace velmora::enginecontrol {

class EngineApi {
  public:
    virtual ~EngineApi() = default;
    virtual std::int32_t Init(std::int32_t hashKB, const EngineCallbacks* callbacks,
                              const char* directory) = 0;
    virtual void Quit() = 0;
    virtual void SetStartPosition() = 0;
    virtual void SetPosition(const char* fen) = 0;
    virtual void EnterMove(const char* move) = 0;
    virtual void SetBlitz(std::int32_t seconds, std::int32_t incrementSeconds) = 0;
    virtual void SetTime(std::int32_t movesToGo, std::int32_t seconds,
                         std::int32_t incrementSeconds) = 0;
    virtual void SetDepth(std::int32_t depth) = 0;
    virtual void SetInfinite() = 0;
    // Runs the search on the calling thread until it has ended.
    virtual void Analyse(std::int32_t ponder, std::int32_t multiPv) = 0;
    // The two calls allowed from another thread while Analyse runs.
    virtual void StopAnalyse() = 0;
    virtual void PonderingOff() = 0;
    virtual void SetParam(const char* name, const char* value) = 0;
};

// The engine library (libengine.so).
class QuellarEngine final : public EngineApi {
  public:
    std::int32_t Init(std::int32_t hashKB, const EngineCallbacks* callbacks,
                      const char* directory) override;
    void Quit() override;
    void SetStartPosition() override;
    void SetPosition(const char* fen) override;
    void EnterMove(const char* move) override;
    void SetBlitz(std::int32_t seconds, std::int32_t incrementSeconds) override;
    void SetTime(std::int32_t movesToGo, std::int32_t seconds,
                 std::int32_t incrementSeconds) override;
    void SetDepth(std::int32_t depth) override;
    void SetInfinite() override;
    void Analyse(std::int32_t ponder, std::int32_t multiPv) override;
    void StopAnalyse() override;
    void PonderingOff() override;
    void SetParam(const char* name, const char* value) override;
};

EngineApi& TheQuellarEngine();

}  // namespace velmora::enginecontrol
