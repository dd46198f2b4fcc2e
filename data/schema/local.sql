-- The client's local.db: the form metadata (writeset, readset, printset,
-- databaseset), the client's own settings and the layout editor's table.
-- Readers order the rows of one name and row kind by ord; rows may share
-- an ord. The rows of one table in databaseset are read in stored (rowid)
-- order, which is the column order of the table's local twin. The writeset
-- table is made by writeset.sql, shared with the server's serverset.db.

-- Reports and pickers: tables, conditions, result columns, grouping and sorting of a report (rname).
CREATE TABLE readset (
  rname TEXT,
  setname TEXT,
  ord INTEGER NOT NULL DEFAULT 0,
  etname TEXT,
  efname TEXT,
  cfname TEXT,
  ftype TEXT,
  xzname TEXT,
  xzparam TEXT,
  wobject TEXT,
  content TEXT,
  width INTEGER NOT NULL DEFAULT 0,
  lft INTEGER NOT NULL DEFAULT 0,
  tp INTEGER NOT NULL DEFAULT 0,
  -- "true": the row is in use. Rows a program appends without saying (the
  -- store and account columns of the distribution and receipt reports) are
  -- in use, so a new store's or account's column shows at once.
  ifr TEXT DEFAULT 'true',
  require TEXT,
  ifcanw TEXT,
  def TEXT,
  qstring TEXT,
  idstring TEXT
);

-- Print layouts (pname): sections, items and one-row settings.
CREATE TABLE printset (
  pname TEXT,
  setname TEXT,
  ord INTEGER NOT NULL DEFAULT 0,
  cfname TEXT,
  efname TEXT,
  ptype TEXT,
  content TEXT,
  lft INTEGER NOT NULL DEFAULT 0,
  tp INTEGER NOT NULL DEFAULT 0,
  width INTEGER NOT NULL DEFAULT 0,
  height INTEGER NOT NULL DEFAULT 0,
  ifp TEXT,
  fontname TEXT,
  fontsize INTEGER NOT NULL DEFAULT 0,
  fontstyle TEXT,
  pagesize TEXT,
  way TEXT,
  idstring TEXT
);

-- Field catalogue: one row per column of a business table.
CREATE TABLE databaseset (
  etname TEXT,
  cfname TEXT,
  efname TEXT,
  ftype TEXT,
  fsize INTEGER NOT NULL DEFAULT 0,
  wkind TEXT,
  ifkey TEXT
);

-- The client's own settings and counters. Group and name match without regard to case.
CREATE TABLE systemset (
  id INTEGER PRIMARY KEY,
  mkey TEXT COLLATE NOCASE,
  name TEXT COLLATE NOCASE,
  f_value TEXT,
  f_param TEXT
);

-- Working table of the field-layout window.
CREATE TABLE settemp (
  ord INTEGER NOT NULL DEFAULT 0,
  width INTEGER NOT NULL DEFAULT 0,
  height INTEGER NOT NULL DEFAULT 0,
  lft INTEGER NOT NULL DEFAULT 0,
  tp INTEGER NOT NULL DEFAULT 0,
  cfname TEXT,
  idstring TEXT,
  def TEXT,
  beg TEXT
);

CREATE INDEX writeset_wname ON writeset (wname, setname, ord);
CREATE INDEX readset_rname ON readset (rname, setname, ord);
CREATE INDEX printset_pname ON printset (pname, setname, ord);
CREATE INDEX databaseset_etname ON databaseset (etname);
CREATE INDEX systemset_mkey_name ON systemset (mkey, name);
