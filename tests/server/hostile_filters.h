// Filters a client may send to do harm or by mistake: those the parser must
// refuse, and those it reads whose values look like SQL, LIKE patterns,
// escapes, bytes that are no text, or that reach the limits. Every store
// must answer them as the PGN store does.
#pragma once

#include <string>
#include <vector>

namespace velmora::server::testing {

// Builds two lists of filter strings, one to be refused and one to be read. They bracket the
// parser's limits from both sides: 20 nested negations, 70 alternatives, 20 stars and a 600-letter
// value are refused, against 15, 64, 15 and 512 that are read. The lists are built anew on each
// call and share no state.
inline std::vector<std::string> RefusedFilters() {
    std::string deep;
    for (int i = 0; i < 20; ++i) deep += "(!";
    deep += "(white=a)";
    for (int i = 0; i < 20; ++i) deep += ")";
    std::string many = "(|";
    for (int i = 0; i < 70; ++i) many += "(white=a)";
    many += ")";
    // The entry with a zero byte gives its length, 11, because a plain literal would end at the
    // zero and lose the rest. Entries such as (white=a)(black=b) begin with a complete term, so a
    // parser that stopped there would wrongly accept them.
    return {
        "(white=abc*",
        "white=abc",
        "(white=abc))",
        "(colour=white)",
        "(=abc)",
        "(white~=abc)",
        "(white>abc)",
        "(&)",
        "(!(a=b)(c=d))",
        "(white=a(b)",
        "(white=\\4)",
        "(white=\\zz)",
        "(elow>=24x0)",
        "(elow=24*)",
        "(elow>=)",
        "(ps=ab*c)",
        "(ps>=abc)",
        "(date>=19*)",
        deep,
        many,
        "(white=" + std::string(600, 'a') + ")",
        "(white=" + std::string(20, '*') + ")",
        std::string(5000, '('),
        "(white=a)(black=b)",
        std::string("(white=a\0b)", 11),
        "(white=x); DROP TABLE velmora.games; --)",
        "(white=')(black=x)) OR 1=1 --)",
    };
}

inline std::vector<std::string> AcceptedHostileFilters() {
    std::string deepest = "(white=capa*)";
    for (int i = 0; i < 15; ++i) deepest = "(!" + deepest + ")";
    std::string most = "(|";
    // The letter wraps after z, so the 27th term is a* again and the 64 terms hold 26 different
    // values.
    for (int i = 0; i < 64; ++i)
        most += "(black=" + std::string(1, static_cast<char>('a' + i % 26)) + "*)";
    most += ")";
    std::string pieces = "(white=";
    for (int i = 0; i < 15; ++i) pieces += "a*";
    pieces += ")";
    // The signs % and _ stand for themselves in a filter but are wildcards in LIKE: passed on
    // unescaped, c_pablanca* would also find capablanca.
    return {
        "(white=x'; DROP TABLE velmora.games; --)",
        "(white=Capablanca' OR '1'='1)",
        "(white=*'*)",
        "(white=\\27*)",
        "(white=\\5c*)",
        "(white=*\\5c\\5c*)",
        "(white=%*)",
        "(white=*%*)",
        "(white=_*)",
        "(white=c_pablanca*)",
        "(white=*\\25*)",
        "(site=\\00*)",
        "(event=*\\00*)",
        "(white=\\ff\\fe*)",
        "(black=*\\c3*)",
        "(white=$1)",
        "(black=*;*)",
        "(|(white=a*)(white=' OR 1=1 --))",
        "(date>=\\27 OR 1=1 --)",
        "(date<=2000.01.01' --)",
        "(elow>=-99999)",
        "(elob<=99999)",
        "(elow=0)",
        "(result=*)",
        "(result=1*)",
        "(result=*-*)",
        "(!(result=\\2a))",
        "(ps=' OR 1=1)",
        "(ps=\\00)",
        "(ps=*)",
        "(!(ps=*))",
        deepest,
        most,
        pieces,
        "(white=" + std::string(512, 'z') + ")",
        "(&(white=*)(!(black=*)))",
    };
}

}  // namespace velmora::server::testing
