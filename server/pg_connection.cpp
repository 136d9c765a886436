/*
 * Wraps libpq for the service and the import, with values travelling in PostgreSQL's binary form.
 * Params encodes arguments, Connection::Exec sends them and returns a Result, and the ...At
 * functions decode its fields. Bulk loading has an order of its own: CopyBegin, then a CopyWriter
 * filled row by row, then its Finish, then CopyEnd, which gives the server's verdict. Failures
 * come back as return values with a one-line error text, not as exceptions.
 */
#include "pg_connection.h"

#include <endian.h>

#include <cstring>

namespace velmora::server::pg {

namespace {

// Binary values are sent most significant byte first.
template <typename T>
void AppendBigEndian(std::string& out, T value) {
    if constexpr (sizeof(T) == 2) {
        const std::uint16_t v = htobe16(static_cast<std::uint16_t>(value));
        out.append(reinterpret_cast<const char*>(&v), 2);
    } else if constexpr (sizeof(T) == 4) {
        const std::uint32_t v = htobe32(static_cast<std::uint32_t>(value));
        out.append(reinterpret_cast<const char*>(&v), 4);
    } else {
        const std::uint64_t v = htobe64(static_cast<std::uint64_t>(value));
        out.append(reinterpret_cast<const char*>(&v), 8);
    }
}

// Copies the bytes out first, because a field's value may lie at an address not aligned for T.
template <typename T>
T ReadBigEndian(const char* bytes) {
    if constexpr (sizeof(T) == 2) {
        std::uint16_t v;
        std::memcpy(&v, bytes, 2);
        return static_cast<T>(be16toh(v));
    } else if constexpr (sizeof(T) == 4) {
        std::uint32_t v;
        std::memcpy(&v, bytes, 4);
        return static_cast<T>(be32toh(v));
    } else {
        std::uint64_t v;
        std::memcpy(&v, bytes, 8);
        return static_cast<T>(be64toh(v));
    }
}

// A one-dimensional array without nulls in the binary form of arrays.
std::string ArrayHeader(Oid element, std::size_t count) {
    std::string out;
    AppendBigEndian<std::int32_t>(out, count > 0 ? 1 : 0);  // dimensions
    AppendBigEndian<std::int32_t>(out, 0);                  // no nulls
    AppendBigEndian<std::uint32_t>(out, element);
    // An empty array has no dimensions, so its header stops after 12 bytes. The array {7, 9} has a
    // header of 20 bytes and two elements of 4 + 4 bytes each, 36 in all.
    if (count > 0) {
        AppendBigEndian<std::int32_t>(out, static_cast<std::int32_t>(count));
        AppendBigEndian<std::int32_t>(out, 1);  // lower bound
    }
    return out;
}

// libpq ends its messages with a line break and may spread them over several lines; this makes
// them fit one log line.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Gives exactly `size` bytes. A null, a place outside the result or a value of another width gives
// zero bytes, so the integer readers return 0 for it; IsNullAt tells a null from a real 0.
std::string FieldValue(const Result& result, int row, int column, std::size_t size) {
    if (!result || row >= PQntuples(result.get()) || column >= PQnfields(result.get()) ||
        PQgetisnull(result.get(), row, column) ||
        static_cast<std::size_t>(PQgetlength(result.get(), row, column)) != size)
        return std::string(size, '\0');
    return std::string(PQgetvalue(result.get(), row, column), size);
}

// Without a processor of our own libpq would print the server's notices to stderr.
void IgnoreNotice(void*, const char*) {}

}  // namespace

bool Succeeded(const Result& result) {
    if (!result) return false;
    const ExecStatusType status = PQresultStatus(result.get());
    // PGRES_COPY_IN counts as success too: the server has accepted a COPY and waits for its data.
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_COPY_IN;
}

std::string SqlState(const Result& result) {
    if (!result) return {};
    const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
    return state ? state : "";
}

std::int16_t Int2At(const Result& result, int row, int column) {
    return ReadBigEndian<std::int16_t>(FieldValue(result, row, column, 2).data());
}

std::int32_t Int4At(const Result& result, int row, int column) {
    return ReadBigEndian<std::int32_t>(FieldValue(result, row, column, 4).data());
}

std::int64_t Int8At(const Result& result, int row, int column) {
    return ReadBigEndian<std::int64_t>(FieldValue(result, row, column, 8).data());
}

// The view points into the result's own memory and is valid only as long as the result is. Null
// and empty values both come back empty.
std::string_view BytesAt(const Result& result, int row, int column) {
    if (!result || row >= PQntuples(result.get()) || column >= PQnfields(result.get()) ||
        PQgetisnull(result.get(), row, column))
        return {};
    return std::string_view(PQgetvalue(result.get(), row, column),
                            static_cast<std::size_t>(PQgetlength(result.get(), row, column)));
}

bool IsNullAt(const Result& result, int row, int column) {
    return !result || PQgetisnull(result.get(), row, column);
}

// --- parameters ----------------------------------------------------------------------

Params& Params::Add(Oid type, std::string bytes) {
    // The four lists run in parallel, one place per parameter: the first one added is $1 in the
    // statement. Format 1 means binary, which is why the lengths are needed: binary values may
    // hold zero bytes.
    types_.push_back(type);
    lengths_.push_back(static_cast<int>(bytes.size()));
    formats_.push_back(1);
    values_.push_back(std::move(bytes));
    return *this;
}

Params& Params::Int2(std::int16_t value) {
    std::string bytes;
    AppendBigEndian(bytes, value);
    return Add(Int2Oid, std::move(bytes));
}

Params& Params::Int4(std::int32_t value) {
    std::string bytes;
    AppendBigEndian(bytes, value);
    return Add(Int4Oid, std::move(bytes));
}

Params& Params::Int8(std::int64_t value) {
    std::string bytes;
    AppendBigEndian(bytes, value);
    return Add(Int8Oid, std::move(bytes));
}

Params& Params::Bytea(std::string_view bytes) {
    return Add(ByteaOid, std::string(bytes));
}

Params& Params::Text(std::string_view text) {
    // The binary form of text is its bytes as they are, without a closing zero.
    return Add(TextOid, std::string(text));
}

Params& Params::Int4Array(std::span<const std::int32_t> values) {
    std::string bytes = ArrayHeader(Int4Oid, values.size());
    for (const std::int32_t v : values) {
        // Each element is preceded by its length in bytes.
        AppendBigEndian<std::int32_t>(bytes, 4);
        AppendBigEndian(bytes, v);
    }
    return Add(Int4ArrayOid, std::move(bytes));
}

Params& Params::ByteaArray(const std::vector<std::string_view>& values) {
    std::string bytes = ArrayHeader(ByteaOid, values.size());
    for (const std::string_view v : values) {
        AppendBigEndian<std::int32_t>(bytes, static_cast<std::int32_t>(v.size()));
        bytes += v;
    }
    return Add(ByteaArrayOid, std::move(bytes));
}

// Collected when asked for and not kept, because adding a parameter can move the strings and leave
// older pointers dangling. The result is valid until the Params object is changed or destroyed.
std::vector<const char*> Params::Values() const {
    std::vector<const char*> pointers;
    pointers.reserve(values_.size());
    for (const std::string& v : values_) pointers.push_back(v.data());
    return pointers;
}

// --- connections -------------------------------------------------------------------

std::unique_ptr<Connection> Connection::Open(const std::string& conninfo,
                                             const std::string& applicationName,
                                             std::string& error) {
    // Read first, so that a mistake in the string is reported without the
    // piece of it libpq would quote (which may be a password).
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &parseError);
    if (!options) {
        PQfreemem(parseError);
        error = "the connection string cannot be read";
        return nullptr;
    }
    std::vector<const char*> keywords, values;
    bool hasTimeout = false;
    // The list ends with an entry whose keyword is null. Options without a value are left out, so
    // that libpq still applies its own defaults to them.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val) continue;
        keywords.push_back(o->keyword);
        values.push_back(o->val);
        hasTimeout = hasTimeout || std::strcmp(o->keyword, "connect_timeout") == 0;
    }
    // A server that does not answer must not hold a request or the import
    // for ever; the connection string may set its own.
    if (!hasTimeout) {
        keywords.push_back("connect_timeout");
        values.push_back("10");
    }
    // Used only if neither the connection string nor the environment names the application.
    keywords.push_back("fallback_application_name");
    values.push_back(applicationName.c_str());
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keywords.data(), values.data(), 0);
    // Not earlier: the keyword and value pointers point into these options until the connection
    // attempt has returned.
    PQconninfoFree(options);
    if (!conn) {
        error = "out of memory";
        return nullptr;
    }
    // Owns the connection from here on, so a failed attempt is also closed on the way out, after
    // its error text has been copied.
    std::unique_ptr<Connection> connection(new Connection(conn));
    if (!connection->Ok()) {
        error = connection->Error();
        return nullptr;
    }
    PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
    return connection;
}

Connection::~Connection() {
    PQfinish(conn_);
}

std::string Connection::Error() const {
    return OneLine(PQerrorMessage(conn_));
}

std::string Connection::Describe() const {
    std::string where = PQhost(conn_) ? PQhost(conn_) : "";
    // libpq takes a host that begins with "/" as the folder of a Unix socket.
    if (!where.empty() && where.front() == '/') where = "the socket in " + where;
    return "database " + std::string(PQdb(conn_)) + " as " + PQuser(conn_) + " on " + where +
           " port " + PQport(conn_);
}

Result Connection::Exec(const char* sql) {
    // Results of this form come as text, so the integer readers are meant for the form with
    // Params, whose last argument asks for binary results.
    return Result(PQexec(conn_, sql));
}

Result Connection::Exec(const char* sql, const Params& params) {
    const std::vector<const char*> values = params.Values();
    return Result(PQexecParams(conn_, sql, params.Count(), params.Types(), values.data(),
                               params.Lengths(), params.Formats(), 1));
}

bool Connection::Run(const char* sql, std::string& error) {
    if (Succeeded(Exec(sql))) return true;
    error = Error();
    return false;
}

bool Connection::Run(const char* sql, const Params& params, std::string& error) {
    if (Succeeded(Exec(sql, params))) return true;
    error = Error();
    return false;
}

bool Connection::CopyBegin(const char* sql, std::string& error) {
    const Result result(PQexec(conn_, sql));
    if (result && PQresultStatus(result.get()) == PGRES_COPY_IN) return true;
    error = Error();
    return false;
}

bool Connection::CopyPut(std::string_view bytes) {
    while (!bytes.empty()) {
        // PQputCopyData takes its length as an int. 2.5 GiB go out as pieces of 1, 1 and 0.5 GiB;
        // the server does not mind where the data is split.
        const std::size_t piece = std::min<std::size_t>(bytes.size(), 1u << 30);
        if (PQputCopyData(conn_, bytes.data(), static_cast<int>(piece)) != 1) return false;
        bytes.remove_prefix(piece);
    }
    return true;
}

// With a text in `abandon` the server is told to fail the COPY, and nothing of it is stored. The
// return value is then false in any case, so true means the rows were accepted.
bool Connection::CopyEnd(std::string& error, const char* abandon) {
    if (PQputCopyEnd(conn_, abandon) != 1) {
        error = Error();
        return false;
    }
    bool ok = true;
    // The COPY's own result, then nothing more.
    while (PGresult* raw = PQgetResult(conn_)) {
        // Frees each result at the end of its pass. Reading on until null is needed before the
        // connection takes another command.
        const Result result(raw);
        if (!Succeeded(result)) {
            ok = false;
            error = OneLine(PQresultErrorMessage(raw));
        }
    }
    return ok && abandon == nullptr;
}

std::string Connection::QuoteIdentifier(std::string_view name) {
    // Adds the quotes and doubles those inside: a"b becomes "a""b". The name comes back empty when
    // libpq refuses it, for example for broken encoding.
    char* quoted = PQescapeIdentifier(conn_, name.data(), name.size());
    if (!quoted) return {};
    std::string text = quoted;
    PQfreemem(quoted);
    return text;
}

// --- COPY data -------------------------------------------------------------------

namespace {

constexpr std::size_t CopyPiece = 1u << 20;

}  // namespace

CopyWriter::CopyWriter(Connection& connection) : connection_(connection) {
    static const char signature[] = "PGCOPY\n\377\r\n";
    // The signature is 11 bytes long with the literal's closing zero, which belongs to it; the
    // length is given because appending a plain C string would drop that zero.
    buffer_.append(signature, 11);
    AppendBigEndian<std::int32_t>(buffer_, 0);  // flags
    AppendBigEndian<std::int32_t>(buffer_, 0);  // no header extension
}

// Starts a row; exactly `fields` values have to follow. Sending happens only here, between rows,
// so the buffer can pass 1 MiB by the size of a row.
void CopyWriter::Row(std::int16_t fields) {
    if (buffer_.size() >= CopyPiece) Flush();
    AppendBigEndian(buffer_, fields);
}

void CopyWriter::Int2(std::int16_t value) {
    AppendBigEndian<std::int32_t>(buffer_, 2);
    AppendBigEndian(buffer_, value);
}

void CopyWriter::Int4(std::int32_t value) {
    AppendBigEndian<std::int32_t>(buffer_, 4);
    AppendBigEndian(buffer_, value);
}

void CopyWriter::Int8(std::int64_t value) {
    AppendBigEndian<std::int32_t>(buffer_, 8);
    AppendBigEndian(buffer_, value);
}

void CopyWriter::Bytea(std::string_view bytes) {
    AppendBigEndian<std::int32_t>(buffer_, static_cast<std::int32_t>(bytes.size()));
    buffer_ += bytes;
}

void CopyWriter::Null() {
    // A length of -1 marks a null, and no bytes follow it; an empty value has length 0.
    AppendBigEndian<std::int32_t>(buffer_, -1);
}

void CopyWriter::Flush() {
    // After the first failure further data is dropped unsent, so callers may go on writing rows
    // and learn of it from Finish.
    if (!failed_ && !connection_.CopyPut(buffer_)) failed_ = true;
    buffer_.clear();
}

bool CopyWriter::Finish() {
    // A field count of -1 ends the data. The COPY itself stays open until CopyEnd is called on the
    // connection.
    AppendBigEndian<std::int16_t>(buffer_, -1);
    Flush();
    return !failed_;
}

}  // namespace velmora::server::pg
