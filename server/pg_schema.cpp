/*
 * Creates and upgrades the velmora schema, and answers what state it is in: its version, its
 * missing indexes and whether the current role can write to it. Migrate takes a lock, reads the
 * version through SchemaVersionOf and applies each later entry of Migrations together with its
 * record. The yes/no queries pass Params, even empty ones, because that overload of Exec returns
 * binary results, in which a boolean is one byte, 0 or 1; in text form a false would be the letter
 * f, which is not zero.
 */
#include "pg_schema.h"

namespace velmora::server::pg {

namespace {

// Held while the schema is changed, so two imports that start together do
// not both apply a migration.
constexpr std::int64_t MigrationLock = 0x56454C4D4F524131;  // "VELMORA1"

struct Migration {
    // Must rise along the list: Migrate skips whatever is not above the highest version recorded
    // when it started.
    int version;
    const char* description;
    // Several statements can stand here because Migrate runs the text without parameters;
    // PostgreSQL accepts only one statement in a call with parameters.
    const char* sql;  // one or more statements
};

// Each definition matches the one in the first migration, so that an index dropped for a bulk
// import comes back the same. A changed index therefore needs a new migration as well as a change
// here. IF NOT EXISTS goes by name alone: an index already there under that name stays as it is,
// whatever its columns.
const IndexDefinition Indexes[] = {
    {"positions_by_key",
     "CREATE INDEX IF NOT EXISTS positions_by_key ON velmora.positions (key, packed) "
     "INCLUDE (game, date_order, white_elo, black_elo, result)"},
    {"games_newest",
     "CREATE INDEX IF NOT EXISTS games_newest ON velmora.games "
     "(date_order DESC, id DESC)"},
    {"games_by_white", "CREATE INDEX IF NOT EXISTS games_by_white ON velmora.games (white)"},
    {"games_by_black", "CREATE INDEX IF NOT EXISTS games_by_black ON velmora.games (black)"},
    {"games_by_site", "CREATE INDEX IF NOT EXISTS games_by_site ON velmora.games (site)"},
    {"games_by_event", "CREATE INDEX IF NOT EXISTS games_by_event ON velmora.games (event)"},
    {"games_by_date", "CREATE INDEX IF NOT EXISTS games_by_date ON velmora.games (date)"},
    {"games_by_white_elo",
     "CREATE INDEX IF NOT EXISTS games_by_white_elo ON velmora.games (white_elo)"},
    {"games_by_black_elo",
     "CREATE INDEX IF NOT EXISTS games_by_black_elo ON velmora.games (black_elo)"},
};

// Applied in order; a migration once released is never changed, a change
// of the schema is a new one at the end.
const Migration Migrations[] = {
    {1, "games, their texts and the position index",
     "CREATE TABLE velmora.games ("
     "  id integer PRIMARY KEY,"
     "  hash bytea NOT NULL CONSTRAINT games_identity UNIQUE,"
     "  date_order integer NOT NULL,"
     "  white_elo smallint,"
     "  black_elo smallint,"
     "  result smallint NOT NULL,"
     "  white bytea,"
     "  black bytea,"
     "  site bytea,"
     "  event bytea,"
     "  date bytea);"
     "CREATE TABLE velmora.game_texts ("
     "  game integer PRIMARY KEY,"
     "  pgn bytea NOT NULL);"
     // Columns in this order leave no padding: 28 bytes a row.
     "CREATE TABLE velmora.positions ("
     "  key bigint NOT NULL,"
     "  packed integer NOT NULL,"
     "  game integer NOT NULL,"
     "  date_order integer NOT NULL,"
     "  ply smallint NOT NULL,"
     "  white_elo smallint,"
     "  black_elo smallint,"
     "  result smallint NOT NULL);"
     "CREATE INDEX positions_by_key ON velmora.positions (key, packed) "
     "  INCLUDE (game, date_order, white_elo, black_elo, result);"
     "CREATE INDEX games_newest ON velmora.games (date_order DESC, id DESC);"
     "CREATE INDEX games_by_white ON velmora.games (white);"
     "CREATE INDEX games_by_black ON velmora.games (black);"
     "CREATE INDEX games_by_site ON velmora.games (site);"
     "CREATE INDEX games_by_event ON velmora.games (event);"
     "CREATE INDEX games_by_date ON velmora.games (date);"
     "CREATE INDEX games_by_white_elo ON velmora.games (white_elo);"
     "CREATE INDEX games_by_black_elo ON velmora.games (black_elo);"},
};

// Ties the constant to the list: a second migration does not compile until SchemaVersion is 2.
static_assert(std::size(Migrations) == SchemaVersion);

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const std::vector<IndexDefinition>& SecondaryIndexes() {
    static const std::vector<IndexDefinition> list(std::begin(Indexes), std::end(Indexes));
    return list;
}

bool SchemaVersionOf(Connection& connection, int& version, std::string& error) {
    version = 0;
    // to_regclass gives NULL for a table that does not exist, where selecting from it directly
    // would fail the statement. A database without the table is thus a success with version 0.
    const Result exists =
        connection.Exec("SELECT to_regclass('velmora.schema_migrations') IS NOT NULL", Params());
    if (!Succeeded(exists)) {
        error = connection.Error();
        return false;
    }
    if (!PQgetvalue(exists.get(), 0, 0)[0]) return true;  // binary false
    // An empty table has no maximum, and coalesce turns that NULL into 0. The result is a
    // four-byte integer, as Int4At reads it.
    const Result result = connection.Exec(
        "SELECT coalesce(max(version), 0) FROM velmora.schema_migrations", Params());
    if (!Succeeded(result)) {
        error = connection.Error();
        return false;
    }
    version = Int4At(result, 0, 0);
    return true;
}

bool Migrate(Connection& connection, const std::function<void(const std::string&)>& log,
             std::string& error) {
    // Waits while another session holds the lock. It belongs to the session and not to a
    // transaction, so neither COMMIT nor ROLLBACK releases it, and each return after this one has
    // to call unlock first.
    if (!connection.Run("SELECT pg_advisory_lock($1)", Params().Int8(MigrationLock), error))
        return false;
    const auto unlock = [&] {
        std::string ignored;
        connection.Run("SELECT pg_advisory_unlock($1)", Params().Int8(MigrationLock), ignored);
    };
    // Has to come before the loop, which inserts into schema_migrations. On a database that
    // already has both, these statements change nothing.
    if (!connection.Run("CREATE SCHEMA IF NOT EXISTS velmora", error) ||
        !connection.Run("CREATE TABLE IF NOT EXISTS velmora.schema_migrations ("
                        "  version integer PRIMARY KEY,"
                        "  description text NOT NULL,"
                        "  applied timestamptz NOT NULL DEFAULT now())",
                        error)) {
        unlock();
        return false;
    }
    int version = 0;
    // Read only once the lock is held, so that migrations another session has just applied are
    // seen and not run again.
    if (!SchemaVersionOf(connection, version, error)) {
        unlock();
        return false;
    }
    if (version > SchemaVersion) {
        error = "the database's schema (version " + std::to_string(version) +
                ") is newer than this program's (" + std::to_string(SchemaVersion) + ")";
        unlock();
        return false;
    }
    for (const Migration& m : Migrations) {
        if (m.version <= version) continue;
        if (log) log("schema: migration " + std::to_string(m.version) + ", " + m.description);
        std::string why;
        // PostgreSQL can roll back CREATE TABLE and CREATE INDEX, so the schema change and its
        // record take effect together or not at all. The chain stops at the first step that fails,
        // with its message in why.
        const bool applied =
            connection.Run("BEGIN", why) && connection.Run(m.sql, why) &&
            connection.Run(
                "INSERT INTO velmora.schema_migrations (version, description) VALUES ($1, $2)",
                Params().Int4(m.version).Text(m.description), why) &&
            connection.Run("COMMIT", why);
        if (!applied) {
            std::string ignored;
            // Its own message goes to ignored, so why still tells of the step that failed.
            // Migrations committed earlier in the loop stay, and a later run goes on after them.
            connection.Run("ROLLBACK", ignored);
            error = "migration " + std::to_string(m.version) + " failed: " + why;
            unlock();
            return false;
        }
    }
    unlock();
    return true;
}

bool MissingIndexes(Connection& connection, std::vector<std::string>& missing, std::string& error) {
    missing.clear();
    for (const IndexDefinition& index : SecondaryIndexes()) {
        // A check by name alone; the index's columns are not compared. When a query fails, missing
        // may already hold some names, so the list is complete only if the function returns true.
        const Result result = connection.Exec("SELECT to_regclass('velmora.' || $1) IS NOT NULL",
                                              Params().Text(index.name));
        if (!Succeeded(result)) {
            error = connection.Error();
            return false;
        }
        if (!PQgetvalue(result.get(), 0, 0)[0]) missing.push_back(index.name);
    }
    return true;
}

bool RoleCanWrite(Connection& connection, bool& canWrite, std::string& error) {
    // Given a list, has_table_privilege is true when the role holds at least one of the
    // privileges. It raises an error for a table that does not exist, so the schema has to be in
    // place before this is asked.
    const Result result = connection.Exec(
        "SELECT r.rolsuper"
        " OR has_schema_privilege('velmora', 'CREATE')"
        " OR has_table_privilege('velmora.games', 'INSERT, UPDATE, DELETE, TRUNCATE')"
        " OR has_table_privilege('velmora.game_texts', 'INSERT, UPDATE, DELETE, TRUNCATE')"
        " OR has_table_privilege('velmora.positions', 'INSERT, UPDATE, DELETE, TRUNCATE')"
        " OR has_table_privilege('velmora.schema_migrations', 'INSERT, UPDATE, DELETE, TRUNCATE')"
        " FROM pg_roles r WHERE r.rolname = current_user",
        Params());
    if (!Succeeded(result) || PQntuples(result.get()) != 1) {
        error = connection.Error();
        return false;
    }
    canWrite = PQgetvalue(result.get(), 0, 0)[0] != 0;
    return true;
}

bool GrantReading(Connection& connection, const std::string& role, std::string& error) {
    const Result exists =
        connection.Exec("SELECT 1 FROM pg_roles WHERE rolname = $1", Params().Text(role));
    if (!Succeeded(exists)) {
        error = connection.Error();
        return false;
    }
    if (PQntuples(exists.get()) == 0) {
        error = "there is no role " + role;
        return false;
    }
    // GRANT takes no parameters: the name goes in quoted by libpq, as an
    // identifier that cannot end the statement.
    const std::string quoted = connection.QuoteIdentifier(role);
    if (quoted.empty()) {
        error = connection.Error();
        return false;
    }
    // Reading a table takes USAGE on its schema as well as SELECT on the table. ALL TABLES covers
    // those that exist at this moment, schema_migrations included; a table added by a later
    // migration needs another grant.
    const std::string schema = "GRANT USAGE ON SCHEMA velmora TO " + quoted;
    const std::string tables = "GRANT SELECT ON ALL TABLES IN SCHEMA velmora TO " + quoted;
    return connection.Run(schema.c_str(), error) && connection.Run(tables.c_str(), error);
}

}  // namespace velmora::server::pg
