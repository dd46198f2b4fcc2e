-- The server's serverset.db: its own settings (database connection, the
-- registry of account sets under '帐套设置', its counter) and the table rows
-- of the entry forms ('主表名' / '细表名' of writeset) by which the record
-- writers find the tables of an entry kind. writeset has the client's
-- columns so that the same seed rows feed both files.

-- Server settings and counters. Group and name match without regard to case.
CREATE TABLE systemset (
  id INTEGER PRIMARY KEY,
  mkey TEXT COLLATE NOCASE,
  name TEXT COLLATE NOCASE,
  f_value TEXT,
  f_param TEXT
);

-- Entry forms; the server keeps only the table rows of each entry kind.
CREATE TABLE writeset (
  wname TEXT,
  setname TEXT,
  ord INTEGER NOT NULL DEFAULT 0,
  etname TEXT,
  cfname TEXT,
  efname TEXT,
  wkind TEXT,
  width INTEGER NOT NULL DEFAULT 0,
  wobject TEXT,
  xzname TEXT,
  site TEXT,
  lft INTEGER NOT NULL DEFAULT 0,
  tp INTEGER NOT NULL DEFAULT 0,
  height INTEGER NOT NULL DEFAULT 0,
  ifkey TEXT,
  ifw TEXT,
  readonly TEXT,
  require TEXT,
  ifcanw TEXT,
  ifonly TEXT,
  def TEXT,
  beg TEXT,
  slist TEXT,
  xzparam TEXT,
  idstring TEXT,
  bxwrite TEXT
);

CREATE INDEX writeset_wname ON writeset (wname, setname, ord);
CREATE INDEX systemset_mkey_name ON systemset (mkey, name);
