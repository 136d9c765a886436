// The service's tables in PostgreSQL, in the schema "velmora":
//
//   games       one row per game: its identity (the SHA-256 of its text),
//               the header fields a filter looks at (case-folded UTF-8 as
//               bytes, so that comparisons are byte for byte as in the PGN
//               store; no rating is NULL) and its date order. The id is the
//               import order: later is newer among games of one date.
//   game_texts  the text of each game as a search answers it.
//   positions   the position index: one row per distinct position of each
//               game's main line at its first arrival. `key` is the
//               placement key of its short position code, `packed` the move
//               played from it, the side to move, castling, en passant and a
//               check of the full code (as PositionEntry packs them, as a
//               signed 32-bit number), then the ply; the game's date
//               order, result and ratings are repeated so that the tree and
//               a search by position alone are answered from the index.
//
// The schema is made and changed by numbered migrations, each applied once
// in its own transaction and recorded in schema_migrations; the service
// serves only a database at the version it was built for.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pg_connection.h"

namespace velmora::server::pg {

inline constexpr int SchemaVersion = 1;

// The indexes beyond the primary keys and the identity: the position index
// and the header indexes. A bulk import drops them and builds them again at
// its end.
struct IndexDefinition {
    const char* name;
    const char* create;  // CREATE INDEX IF NOT EXISTS ...
};
const std::vector<IndexDefinition>& SecondaryIndexes();

// Brings the schema to SchemaVersion (the import role does this). False,
// with the reason, when a migration fails or the database's schema is newer
// than this program's.
bool Migrate(Connection& connection, const std::function<void(const std::string&)>& log,
             std::string& error);

// The version the database's schema is at: 0 when it has none.
bool SchemaVersionOf(Connection& connection, int& version, std::string& error);

// The secondary indexes that are missing.
bool MissingIndexes(Connection& connection, std::vector<std::string>& missing, std::string& error);

// True when the connection's role can change the service's tables or
// schema (it owns them, holds a writing privilege, or is a superuser).
bool RoleCanWrite(Connection& connection, bool& canWrite, std::string& error);

// Lets `role` read the service's tables (and nothing more).
bool GrantReading(Connection& connection, const std::string& role, std::string& error);

}  // namespace velmora::server::pg
