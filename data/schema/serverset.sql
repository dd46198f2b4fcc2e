-- The server's serverset.db: its own settings (database connection, the
-- registry of account sets under '帐套设置', its counter) and the table rows
-- of the entry forms ('主表名' / '细表名' of writeset) by which the record
-- writers find the tables of an entry kind. The writeset table itself is
-- made by writeset.sql, shared with the client's local.db.

-- Server settings and counters. Group and name match without regard to case.
CREATE TABLE systemset (
  id INTEGER PRIMARY KEY,
  mkey TEXT COLLATE NOCASE,
  name TEXT COLLATE NOCASE,
  f_value TEXT,
  f_param TEXT
);

CREATE INDEX writeset_wname ON writeset (wname, setname, ord);
CREATE INDEX systemset_mkey_name ON systemset (mkey, name);
