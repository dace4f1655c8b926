#include "cloud/PostgresConnection.h"

#include <pqxx/pqxx>

namespace cloud {
namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  uid TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  display_name TEXT NOT NULL DEFAULT '',
  created_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  uid TEXT NOT NULL,
  expires_at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS refresh_tokens_uid ON refresh_tokens(uid);
ALTER TABLE refresh_tokens ADD COLUMN IF NOT EXISTS seq BIGSERIAL;
CREATE TABLE IF NOT EXISTS tree_sizes (
  uid TEXT PRIMARY KEY,
  leaves BIGINT NOT NULL,
  bytes BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS leaves (
  uid TEXT NOT NULL,
  path TEXT COLLATE "C" NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (uid, path)
);
)sql";

// Prepares every statement a connection of this store uses.
void PrepareAll(pqxx::connection& c) {
    c.prepare("account_by_email",
              "SELECT uid, email, password_hash, display_name, created_at FROM accounts WHERE "
              "email = $1");
    c.prepare(
        "account_by_uid",
        "SELECT uid, email, password_hash, display_name, created_at FROM accounts WHERE uid = $1");
    // Exact paths are looked up one by one, each on the whole primary key: with
    // "path = ANY(array)" a planner that believes the user has few rows scans all of them and
    // filters on the path. LIMIT 1 keeps the lookup a subquery of its own, so it cannot be
    // turned into a join that the planner orders as it likes.
    // $2: the path and its ancestors joined by newlines; $3, $4: the bounds of what lies below.
    // Two index scans joined, not one OR: with an OR the planner may walk all of the user's rows.
    c.prepare("read_subtree",
              "SELECT l.path, l.value FROM unnest(string_to_array($2, E'\\n')) AS p(path) "
              "CROSS JOIN LATERAL (SELECT path, value FROM leaves WHERE uid = $1 AND path = p.path "
              "LIMIT 1) AS l "
              "UNION ALL "
              // Rows below stop once they hold more than $5 bytes (one row past it is sent,
              // so the caller sees that the limit was passed).
              "(SELECT path, value FROM (SELECT path, value, sum(octet_length(value)) OVER "
              "(ORDER BY path) - octet_length(value) AS before FROM leaves WHERE uid = $1 AND "
              "path > $3 AND path < $4) AS b WHERE before <= $5 ORDER BY path)");
    // $2: exact paths as for read_subtree; the rows are found as there, then deleted by row id.
    c.prepare("delete_exact",
              "DELETE FROM leaves WHERE ctid = ANY(ARRAY("
              "SELECT l.ctid FROM unnest(string_to_array($2, E'\\n')) AS p(path) "
              "CROSS JOIN LATERAL (SELECT ctid FROM leaves WHERE uid = $1 AND path = p.path "
              "LIMIT 1) AS l)) RETURNING octet_length(value)");
    c.prepare("delete_below",
              "DELETE FROM leaves WHERE uid = $1 AND path > $2 AND path < $3 "
              "RETURNING octet_length(value)");
    c.prepare("add_tree_size",
              "UPDATE tree_sizes SET leaves = leaves + $2, bytes = bytes + $3 WHERE uid = $1 "
              "RETURNING leaves, bytes");
    c.prepare("count_tree_size",
              "INSERT INTO tree_sizes(uid, leaves, bytes) SELECT $1, count(*), "
              "coalesce(sum(octet_length(value)), 0) FROM leaves WHERE uid = $1 "
              "RETURNING leaves, bytes");
    c.prepare("delete_tree_size_of", "DELETE FROM tree_sizes WHERE uid = $1");
    // Paths and values joined by newlines (neither holds one: values are JSON as dumped), each path
    // behind a one-character mark so the root's empty path survives the split.
    c.prepare("insert_leaves",
              "INSERT INTO leaves(uid, path, value) SELECT $1, substr(p, 2), v "
              "FROM unnest(string_to_array($2, E'\\n'), string_to_array($3, E'\\n')) AS t(p, v)");
    // A whole write in one statement. $2-$4 as for read_subtree; $5, $6 the new leaves as for
    // insert_leaves. The sub-statements of a WITH run in no set order and all see the rows as
    // they were, so they are kept apart: the size change is counted from what was there
    // before, the delete takes only rows the new leaves do not overwrite, and the insert
    // overwrites in place. Nothing is written for an account that no longer exists. The tree's
    // size comes back NULL when it has no record yet.
    c.prepare("write_subtree",
              "WITH account AS (SELECT EXISTS (SELECT 1 FROM accounts WHERE uid = $1) AS ok), "
              "fresh AS (SELECT substr(p, 2) AS path, v AS value FROM "
              "unnest(string_to_array($5, E'\\n'), string_to_array($6, E'\\n')) AS t(p, v)), "
              "old AS (SELECT l.ctid AS id, l.path, octet_length(l.value) AS bytes "
              "FROM unnest(string_to_array($2, E'\\n')) AS p(path) "
              "CROSS JOIN LATERAL (SELECT ctid, path, value FROM leaves WHERE uid = $1 AND "
              "path = p.path LIMIT 1) AS l "
              "UNION ALL SELECT ctid, path, octet_length(value) FROM leaves "
              "WHERE uid = $1 AND path > $3 AND path < $4), "
              "removed AS (DELETE FROM leaves WHERE ctid = ANY(ARRAY(SELECT id FROM old "
              "WHERE path NOT IN (SELECT path FROM fresh))) AND (SELECT ok FROM account)), "
              "written AS (INSERT INTO leaves(uid, path, value) SELECT $1, path, value FROM fresh "
              "WHERE (SELECT ok FROM account) "
              "ON CONFLICT (uid, path) DO UPDATE SET value = EXCLUDED.value), "
              "change AS (SELECT (SELECT count(*) FROM fresh) - (SELECT count(*) FROM old) AS "
              "leaves, (SELECT coalesce(sum(octet_length(value)), 0) FROM fresh) - "
              "(SELECT coalesce(sum(bytes), 0) FROM old) AS bytes), "
              "sized AS (UPDATE tree_sizes t SET leaves = t.leaves + change.leaves, "
              "bytes = t.bytes + change.bytes FROM change WHERE t.uid = $1 AND "
              "(SELECT ok FROM account) RETURNING t.leaves, t.bytes) "
              "SELECT (SELECT ok FROM account), change.leaves, change.bytes, "
              "(SELECT leaves FROM sized), (SELECT bytes FROM sized) FROM change");
    // Many writes of disjoint subtrees (see SubtreeWriteSet) in one statement, planned and run
    // once instead of once per write. $1-$3: per write, the user and the bounds of what lies
    // below its path; $4, $5: the path and its ancestors, each with its write's number (from 1);
    // $6-$8: the new leaves, each with its write's number. A leaf above several writes' paths is
    // counted as removed by the first of them, as one write after another would have found it.
    // Every lookup is a subquery with LIMIT or OFFSET, so it stays a probe of the index per
    // write and is never turned into a join over the whole table. Gives per write: whether the
    // account exists, the change, and the user's tree size after all of the writes (NULL
    // without a size record).
    c.prepare(
        "write_subtrees",
        "WITH w AS (SELECT t.i::int AS i, t.uid, t.lo, t.hi FROM unnest(string_to_array($1, "
        "E'\\n'), string_to_array($2, E'\\n'), string_to_array($3, E'\\n')) WITH ORDINALITY "
        "AS t(uid, lo, hi, i)), "
        "account AS (SELECT u.uid FROM (SELECT DISTINCT uid FROM w) AS u CROSS JOIN LATERAL "
        "(SELECT 1 FROM accounts a WHERE a.uid = u.uid LIMIT 1) AS a), "
        "fresh AS (SELECT w.i, w.uid, substr(f.p, 2) AS path, f.v AS value FROM "
        "unnest(string_to_array($6, E'\\n'), string_to_array($7, E'\\n'), "
        "string_to_array($8, E'\\n')) AS f(i, p, v) JOIN w ON w.i = f.i::int), "
        "old AS (SELECT DISTINCT ON (o.uid, o.path) o.i, o.uid, o.path, o.id, o.bytes FROM ("
        "SELECT w.i, w.uid, l.path, l.ctid AS id, octet_length(l.value) AS bytes "
        "FROM unnest(string_to_array($4, E'\\n'), string_to_array($5, E'\\n')) AS e(i, p) "
        "JOIN w ON w.i = e.i::int CROSS JOIN LATERAL (SELECT ctid, path, value FROM leaves "
        "WHERE uid = w.uid AND path = substr(e.p, 2) LIMIT 1) AS l "
        "UNION ALL SELECT w.i, w.uid, l.path, l.ctid, octet_length(l.value) FROM w "
        "CROSS JOIN LATERAL (SELECT ctid, path, value FROM leaves WHERE uid = w.uid AND "
        "path > w.lo AND path < w.hi OFFSET 0) AS l) AS o ORDER BY o.uid, o.path, o.i), "
        "removed AS (DELETE FROM leaves WHERE ctid = ANY(ARRAY(SELECT o.id FROM old o "
        "JOIN account a ON a.uid = o.uid WHERE NOT EXISTS (SELECT 1 FROM fresh f "
        "WHERE f.uid = o.uid AND f.path = o.path)))), "
        "written AS (INSERT INTO leaves(uid, path, value) SELECT f.uid, f.path, f.value "
        "FROM fresh f JOIN account a ON a.uid = f.uid "
        "ON CONFLICT (uid, path) DO UPDATE SET value = EXCLUDED.value), "
        "fresh_by AS (SELECT i, count(*) AS n, sum(octet_length(value)) AS b FROM fresh "
        "GROUP BY i), "
        "old_by AS (SELECT i, count(*) AS n, sum(bytes) AS b FROM old GROUP BY i), "
        "change AS (SELECT w.i, w.uid, coalesce(fb.n, 0) - coalesce(ob.n, 0) AS leaves, "
        "coalesce(fb.b, 0) - coalesce(ob.b, 0) AS bytes FROM w LEFT JOIN fresh_by fb "
        "ON fb.i = w.i LEFT JOIN old_by ob ON ob.i = w.i), "
        "per_user AS (SELECT c.uid, sum(c.leaves) AS leaves, sum(c.bytes) AS bytes "
        "FROM change c JOIN account a ON a.uid = c.uid GROUP BY c.uid), "
        "sized AS (UPDATE tree_sizes t SET leaves = t.leaves + s.leaves, "
        "bytes = t.bytes + s.bytes FROM per_user s WHERE t.uid = s.uid AND "
        "t.uid = ANY(ARRAY(SELECT uid FROM per_user)) RETURNING t.uid, t.leaves, t.bytes) "
        "SELECT a.uid IS NOT NULL, c.leaves, c.bytes, s.leaves, s.bytes FROM change c "
        "LEFT JOIN account a ON a.uid = c.uid LEFT JOIN sized s ON s.uid = c.uid ORDER BY c.i");
    c.prepare("insert_account",
              "INSERT INTO accounts(uid, email, password_hash, display_name, created_at) "
              "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (email) DO NOTHING RETURNING uid");
    // Transaction locks on the users a batch writes, taken in one order by every node so two
    // batches never wait for each other in a circle. Volatile functions run after the sort.
    c.prepare("lock_users",
              "SELECT pg_advisory_xact_lock(727362, k) FROM "
              "(SELECT DISTINCT hashtext(u) AS k FROM unnest(string_to_array($1, E'\\n')) AS u) AS "
              "s ORDER BY k");
    c.prepare("account_exists", "SELECT 1 FROM accounts WHERE uid = $1");
    c.prepare("delete_leaves_of", "DELETE FROM leaves WHERE uid = $1");
    c.prepare("delete_tokens_of", "DELETE FROM refresh_tokens WHERE uid = $1");
    c.prepare("delete_account", "DELETE FROM accounts WHERE uid = $1");
    c.prepare("insert_token",
              "INSERT INTO refresh_tokens(token_hash, uid, expires_at) VALUES ($1, $2, $3)");
    c.prepare("prune_tokens",
              "DELETE FROM refresh_tokens WHERE uid = $1 AND seq NOT IN "
              "(SELECT seq FROM refresh_tokens WHERE uid = $1 ORDER BY seq DESC LIMIT $2)");
    c.prepare("take_token",
              "DELETE FROM refresh_tokens WHERE token_hash = $1 RETURNING uid, expires_at");
}

}  // namespace

std::unique_ptr<pqxx::connection> Connect(const std::string& url) {
    auto c = std::make_unique<pqxx::connection>(url);
    {
        // Every statement here is a point or range lookup on an index. While a table's
        // statistics are young (a new database), the planner may pick a sequential or bitmap
        // scan instead, which makes each write cost as much as the table or the user's whole
        // tree; a generic plan cached then stays for the connection's life. Every statement has
        // an index that fits, so these never leave a statement without a plan. Planning a
        // statement costs several times running it, so the generic plan is used from the first
        // execution on (a test proves every generic plan fits).
        pqxx::nontransaction n(*c);
        n.exec(
            "SET enable_bitmapscan = off; SET enable_seqscan = off; "
            "SET plan_cache_mode = force_generic_plan");
    }
    PrepareAll(*c);
    // Statements are prepared on first use, but these are also run by name from pipelined
    // text, which only finds what the server already holds.
    c->prepare_now("write_subtrees");
    c->prepare_now("lock_users");
    c->prepare_now("read_subtree");
    return c;
}

// Several server nodes may start at once; one of them creates the schema. Gives the url back.
const std::string& CreateSchema(const std::string& url) {
    pqxx::connection c(url);
    pqxx::work w(c);
    w.exec("SELECT pg_advisory_xact_lock(727361)");
    w.exec(kSchema);
    w.commit();
    return url;
}

}  // namespace cloud
