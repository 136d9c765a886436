// A small layer over libpq for the PostgreSQL store and its import:
// connections, results, statement parameters and COPY data in PostgreSQL's
// binary form. Statement texts are fixed strings of this program; every
// value a request or a game brings reaches the server as a parameter or as
// COPY data, never inside a statement's text.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::server::pg {

// Type numbers of the built-in types the statements use.
inline constexpr Oid ByteaOid = 17;
inline constexpr Oid Int8Oid = 20;
inline constexpr Oid Int2Oid = 21;
inline constexpr Oid Int4Oid = 23;
inline constexpr Oid TextOid = 25;
inline constexpr Oid ByteaArrayOid = 1001;
inline constexpr Oid Int4ArrayOid = 1007;

// The SQLSTATE of a statement cancelled by its time-out (or a cancel request).
inline constexpr std::string_view QueryCanceled = "57014";

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The statement succeeded (a command, rows, or the start of a COPY).
bool Succeeded(const Result& result);
// The SQLSTATE of a failed statement; empty when there is none (no answer).
std::string SqlState(const Result& result);

// Fields of a row sent in binary form.
std::int16_t Int2At(const Result& result, int row, int column);
std::int32_t Int4At(const Result& result, int row, int column);
std::int64_t Int8At(const Result& result, int row, int column);
std::string_view BytesAt(const Result& result, int row, int column);
bool IsNullAt(const Result& result, int row, int column);

// The parameters of one statement, in binary form.
class Params {
  public:
    Params& Int2(std::int16_t value);
    Params& Int4(std::int32_t value);
    Params& Int8(std::int64_t value);
    Params& Bytea(std::string_view bytes);
    Params& Text(std::string_view text);  // valid UTF-8 only: the server checks it
    Params& Int4Array(std::span<const std::int32_t> values);
    Params& ByteaArray(const std::vector<std::string_view>& values);

    int Count() const { return static_cast<int>(types_.size()); }
    const Oid* Types() const { return types_.data(); }
    // Pointers into the values; valid while the parameters are not changed.
    std::vector<const char*> Values() const;
    const int* Lengths() const { return lengths_.data(); }
    const int* Formats() const { return formats_.data(); }

  private:
    Params& Add(Oid type, std::string bytes);

    std::vector<Oid> types_;
    std::vector<std::string> values_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
};

class Connection {
  public:
    // Connects with `conninfo` (a libpq connection string or URI; empty: the
    // PG* environment variables). Nothing, with `error` set, on failure. The
    // password a connection string may hold is never part of `error`.
    static std::unique_ptr<Connection> Open(const std::string& conninfo,
                                            const std::string& applicationName, std::string& error);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Ok() const { return PQstatus(conn_) == CONNECTION_OK; }
    bool InTransaction() const { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }
    // The last failure's message, on one line.
    std::string Error() const;
    // Database, user and server for the log (never the password).
    std::string Describe() const;

    // A fixed statement without parameters (results in text form).
    Result Exec(const char* sql);
    // One statement with its parameters; results in binary form.
    Result Exec(const char* sql, const Params& params);
    // Runs `sql` and reports failure with the statement's message in `error`.
    bool Run(const char* sql, std::string& error);
    bool Run(const char* sql, const Params& params, std::string& error);

    // COPY ... FROM STDIN: Begin, Put as much as there is, End (with
    // `abandon` set, the server throws the data away and the statement fails).
    bool CopyBegin(const char* sql, std::string& error);
    bool CopyPut(std::string_view bytes);
    bool CopyEnd(std::string& error, const char* abandon = nullptr);

    // An identifier (a role's name) quoted for a statement that cannot take
    // it as a parameter (GRANT); empty when it cannot be quoted.
    std::string QuoteIdentifier(std::string_view name);

    PGconn* Raw() { return conn_; }

  private:
    explicit Connection(PGconn* conn) : conn_(conn) {}
    PGconn* conn_;
};

// COPY data in binary form, sent to the connection in pieces of about a
// megabyte as it grows.
class CopyWriter {
  public:
    explicit CopyWriter(Connection& connection);

    void Row(std::int16_t fields);
    void Int2(std::int16_t value);
    void Int4(std::int32_t value);
    void Int8(std::int64_t value);
    void Bytea(std::string_view bytes);
    void Null();
    // Sends what is left and the trailer; false when sending failed.
    bool Finish();
    bool Failed() const { return failed_; }

  private:
    void Flush();

    Connection& connection_;
    std::string buffer_;
    bool failed_ = false;
};

}  // namespace velmora::server::pg
