// Public interface of the engine library: eighteen C functions and the
// callback record through which search results reach the host.
#ifndef QUELLAR_H
#define QUELLAR_H

#include <stdint.h>

#define QUELLAR_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Host and engine agree on this value in advance; QuellarInit refuses any other.
#define QUELLAR_PEER_CHECK_VALUE 0x51E11A07u

// Seven entries, copied by QuellarInit. Entries 1 to 4 must be valid
// functions; the reserved ones are never called. All calls happen on the
// thread that is inside QuellarAnalyse, and any text passed is valid only
// during the call.
typedef struct EngineCallbacks {
    int32_t (*reserved0)(int32_t);
    // Node count as a signed 64-bit number split into two 32-bit words, low
    // word first; the third value is always 0.
    void (*onNodes)(uint32_t nodesLow, int32_t nodesHigh, int32_t alwaysZero);
    void (*onDepth)(int32_t depth, int32_t selectiveDepth);
    void (*onCurrMove)(const char* move, int32_t moveNumber, int32_t moveCount);
    // A principal line (score shifted for mates), a book move (score 100000)
    // or the final best move with an optional ponder move (score 0).
    void (*onLine)(const char* text, int32_t score);
    int32_t (*reserved5)(int32_t);
    int32_t (*reserved6)(int32_t);
} EngineCallbacks;

// Returns the hash size on success, -1 on a wrong check value or when memory
// cannot be allocated. A repeated call starts over and releases what the
// previous call allocated.
QUELLAR_API int32_t QuellarInit(int32_t hashKB, const EngineCallbacks* callbacks,
                                const char* directory, int32_t reserved, uint32_t checkValue);
QUELLAR_API void QuellarQuit(void);

// The position functions return the pending position command; the text stays
// valid until the next call of one of them or of QuellarAnalyse.
QUELLAR_API const char* QuellarSetStartPosition(void);
QUELLAR_API const char* QuellarSetPosition(const char* fen);
QUELLAR_API const char* QuellarEnterMove(const char* move);

// Level of the next search. Times are seconds; the engine works in milliseconds.
QUELLAR_API const char* QuellarSetBlitz(int32_t seconds, int32_t incrementSeconds);
QUELLAR_API int32_t QuellarSetTime(int32_t movesToGo, int32_t seconds, int32_t incrementSeconds);
QUELLAR_API int32_t QuellarSetDepth(int32_t depth);
QUELLAR_API const char* QuellarSetInfinite(void);

// Runs the whole search in the calling thread and returns when it has ended.
QUELLAR_API int32_t QuellarAnalyse(int32_t ponder, int32_t multiPv);
// Safe to call from another thread while QuellarAnalyse runs.
QUELLAR_API int32_t QuellarStopAnalyse(void);
QUELLAR_API int32_t QuellarPonderingOff(void);

QUELLAR_API int32_t QuellarNextBest(int32_t value);
QUELLAR_API void QuellarClearHashtable(void);
QUELLAR_API const char* QuellarGetVersion(void);
QUELLAR_API const char* QuellarGetAuthor(void);
QUELLAR_API const char* QuellarGetParamList(void);
// Ignored while a search runs.
QUELLAR_API int32_t QuellarSetParam(const char* name, const char* value);

#ifdef __cplusplus
}
#endif

#endif  // QUELLAR_H
