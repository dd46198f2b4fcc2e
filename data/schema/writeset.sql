-- Entry forms: one row per table and field of an entry kind (wname). Both
-- the client's local.db and the server's serverset.db hold this table, so
-- that the same seed rows feed both; the server keeps only the table rows
-- ('主表名' / '细表名') of each entry kind.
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
