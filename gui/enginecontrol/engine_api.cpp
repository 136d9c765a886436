/*
 * Forwards the calls of the EngineApi interface to the matching functions of the engine library,
 * passing the arguments on unchanged. Init alone adds two fixed arguments after the caller's
 * three. The class has no data members, so whatever a call sets up is kept by the library and not
 * by the object.
 */
#include "enginecontrol/engine_api.h"

namespace velmora::enginecontrol {

std::int32_t QuellarEngine::Init(std::int32_t hashKB, const EngineCallbacks* callbacks,
                                 const char* directory) {
    return QuellarInit(hashKB, callbacks, directory, 0, QUELLAR_PEER_CHECK_VALUE);
}
void QuellarEngine::Quit() {
    QuellarQuit();
}
void QuellarEngine::SetStartPosition() {
    QuellarSetStartPosition();
}
void QuellarEngine::SetPosition(const char* fen) {
    QuellarSetPosition(fen);
}
void QuellarEngine::EnterMove(const char* move) {
    QuellarEnterMove(move);
}
void QuellarEngine::SetBlitz(std::int32_t seconds, std::int32_t incrementSeconds) {
    QuellarSetBlitz(seconds, incrementSeconds);
}
void QuellarEngine::SetTime(std::int32_t movesToGo, std::int32_t seconds,
                            std::int32_t incrementSeconds) {
    QuellarSetTime(movesToGo, seconds, incrementSeconds);
}
void QuellarEngine::SetDepth(std::int32_t depth) {
    QuellarSetDepth(depth);
}
void QuellarEngine::SetInfinite() {
    QuellarSetInfinite();
}
void QuellarEngine::Analyse(std::int32_t ponder, std::int32_t multiPv) {
    QuellarAnalyse(ponder, multiPv);
}
void QuellarEngine::StopAnalyse() {
    QuellarStopAnalyse();
}
void QuellarEngine::PonderingOff() {
    QuellarPonderingOff();
}
void QuellarEngine::SetParam(const char* name, const char* value) {
    QuellarSetParam(name, value);
}

EngineApi& TheQuellarEngine() {
    // Built on the first call and shared by later callers; the language makes this initialisation
    // happen once even when threads race for it.
    static QuellarEngine engine;
    return engine;
}

}  // namespace velmora::enginecontrol
