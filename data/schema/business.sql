-- Business database of an account set. Every account set is a copy of the
-- template made from this script and the rows in seed/business.
-- Ids are INTEGER and come from the '标识' counters of systemset; amounts and
-- quantities are REAL and never NULL; everything else is TEXT (flags
-- 'true'/'false', dates 'yyyy-MM-dd', times 'hh:mm:ss').
-- User-defined fields (abc<n>, in pay abcyf<n>/abcyk<n>) are added by data.

-- A column marked "-- memo" holds free text (remarks, descriptions): the
-- exchange imports keep the local text where the package brings an empty one.

-- Document headers: every document type, orders and templates.
CREATE TABLE maincheck (
  id INTEGER PRIMARY KEY,
  number TEXT,
  djtype TEXT,
  rq TEXT,
  ifcheck TEXT,
  ifrollback TEXT,
  runner TEXT,
  description TEXT, -- memo
  zy TEXT,
  customerid INTEGER,
  agentid INTEGER,
  ygsid INTEGER,
  pjsid INTEGER,
  jgsid INTEGER,
  jyyid INTEGER,
  llyid INTEGER,
  kgyid INTEGER,
  syyid INTEGER,
  jhstoreid INTEGER,
  chstoreid INTEGER,
  jpstoreid INTEGER,
  jjstoreid INTEGER,
  subjectid INTEGER,
  cjmoney REAL NOT NULL DEFAULT 0,
  sfmoney REAL NOT NULL DEFAULT 0,
  skmoney REAL NOT NULL DEFAULT 0,
  zbmoney REAL NOT NULL DEFAULT 0,
  yfye REAL NOT NULL DEFAULT 0,
  skje REAL NOT NULL DEFAULT 0,
  increase REAL NOT NULL DEFAULT 0,
  decrease REAL NOT NULL DEFAULT 0,
  ddbh TEXT,
  ysdjid INTEGER,
  pjdid INTEGER,
  ysrq TEXT,
  yjstate TEXT,
  jfchange REAL NOT NULL DEFAULT 0,
  jsrjfchange REAL NOT NULL DEFAULT 0,
  jsrid INTEGER,
  hykh TEXT,
  ldsj TEXT,
  qjrq TEXT,
  jj TEXT,
  jp TEXT,
  yt TEXT,
  khdh TEXT,
  khsj TEXT,
  khsr TEXT,
  nlsr TEXT,
  khxb TEXT,
  khdz TEXT,
  khlb TEXT,
  khnl TEXT,
  khzy TEXT,
  khldyy TEXT,
  fcrq TEXT,
  bj TEXT,
  zxyd TEXT,
  jc TEXT,
  cc TEXT,
  lxj TEXT,
  rxj TEXT,
  jytj TEXT,
  radd TEXT,
  ztj TEXT,
  lpjgd TEXT,
  rpjgd TEXT,
  abc72 TEXT,
  abc73 TEXT,
  abc74 TEXT,
  abc75 TEXT,
  abc76 TEXT,
  abc77 TEXT,
  abc78 TEXT,
  abc79 TEXT,
  abc80 TEXT,
  abc81 TEXT,
  abc82 TEXT,
  abc83 TEXT,
  abc84 TEXT,
  abc85 TEXT,
  abc142 TEXT,
  abc143 TEXT,
  abc144 TEXT,
  abc145 TEXT,
  ddid INTEGER
);

-- Document lines. zk is the discount factor: 1 means no discount.
CREATE TABLE detailcheck (
  id INTEGER PRIMARY KEY,
  checkid INTEGER,
  goodsid INTEGER,
  subjectid INTEGER,
  number REAL NOT NULL DEFAULT 0,
  price REAL NOT NULL DEFAULT 0,
  zk REAL NOT NULL DEFAULT 1,
  je REAL NOT NULL DEFAULT 0,
  jf REAL NOT NULL DEFAULT 0,
  lsj REAL NOT NULL DEFAULT 0,
  rknumber REAL NOT NULL DEFAULT 0,
  rkmoney REAL NOT NULL DEFAULT 0,
  cknumber REAL NOT NULL DEFAULT 0,
  ckmoney REAL NOT NULL DEFAULT 0,
  ml REAL NOT NULL DEFAULT 0,
  sfnumber REAL NOT NULL DEFAULT 0,
  sfnumberhj REAL NOT NULL DEFAULT 0,
  sptype TEXT,
  debit REAL NOT NULL DEFAULT 0,
  lender REAL NOT NULL DEFAULT 0,
  zjnumber REAL NOT NULL DEFAULT 0,
  zjmoney REAL NOT NULL DEFAULT 0,
  jsnumber REAL NOT NULL DEFAULT 0,
  jsmoney REAL NOT NULL DEFAULT 0,
  tax REAL NOT NULL DEFAULT 0,
  untaxje REAL NOT NULL DEFAULT 0,
  untaxprice REAL NOT NULL DEFAULT 0,
  kcsl REAL NOT NULL DEFAULT 0,
  taxrate REAL NOT NULL DEFAULT 0,
  zkprice REAL NOT NULL DEFAULT 0,
  spph TEXT,
  spxq TEXT,
  ddhid INTEGER
);

-- Retail customers, wholesale customers and suppliers, told apart by class.
CREATE TABLE customer (
  id INTEGER PRIMARY KEY,
  number TEXT,
  name TEXT,
  spelling TEXT,
  class TEXT,
  ysmoney REAL NOT NULL DEFAULT 0,
  yfmoney REAL NOT NULL DEFAULT 0,
  qcysmoney REAL NOT NULL DEFAULT 0,
  qcyfmoney REAL NOT NULL DEFAULT 0,
  xfmoney REAL NOT NULL DEFAULT 0,
  qcxfmoney REAL NOT NULL DEFAULT 0,
  jf REAL NOT NULL DEFAULT 0,
  qcjf REAL NOT NULL DEFAULT 0,
  gmcs REAL NOT NULL DEFAULT 0,
  hyjb TEXT,
  hykh TEXT,
  ysuplimit REAL NOT NULL DEFAULT 0,
  yfuplimit REAL NOT NULL DEFAULT 0,
  ystime TEXT,
  yftime TEXT,
  pjrq TEXT,
  iffc TEXT,
  ifhf TEXT,
  fcrq TEXT,
  lxphone TEXT,
  bp TEXT,
  lxperzon TEXT,
  txaddress TEXT,
  yzbm TEXT,
  txrq TEXT,
  birthday TEXT,
  nlsr TEXT,
  sex TEXT,
  nl TEXT,
  business TEXT,
  whycome TEXT,
  yt TEXT,
  bj TEXT,
  zxyd TEXT,
  jc TEXT,
  cc TEXT,
  lxj TEXT,
  rxj TEXT,
  jytj TEXT,
  radd TEXT,
  ztj TEXT,
  lpjgd TEXT,
  rpjgd TEXT,
  abc72 TEXT,
  abc73 TEXT,
  abc74 TEXT,
  abc75 TEXT,
  abc76 TEXT,
  abc77 TEXT,
  abc78 TEXT,
  abc79 TEXT,
  abc80 TEXT,
  abc81 TEXT,
  abc82 TEXT,
  abc83 TEXT,
  abc84 TEXT,
  abc85 TEXT,
  abc142 TEXT,
  abc143 TEXT,
  abc144 TEXT,
  abc145 TEXT,
  description TEXT -- memo
);

-- Goods of every kind. A price or a stock limit that was never given stays empty (NULL).
CREATE TABLE goods (
  id INTEGER PRIMARY KEY,
  number TEXT,
  name TEXT,
  spelling TEXT,
  class TEXT,
  pm TEXT,
  xh TEXT,
  gg TEXT,
  color TEXT,
  mcqk TEXT,
  zsl TEXT,
  xjg TEXT,
  hsl TEXT,
  hd TEXT,
  jplx TEXT,
  qgd TEXT,
  sgd TEXT,
  unit TEXT,
  ghs TEXT,
  cd TEXT,
  tc TEXT,
  blkd TEXT,
  jhprice REAL,
  lsprice REAL,
  price2 REAL,
  price3 REAL,
  price4 REAL,
  dbprice REAL,
  jylsprice REAL,
  lszk REAL NOT NULL DEFAULT 0,
  lszk1 REAL NOT NULL DEFAULT 0,
  lszk2 REAL NOT NULL DEFAULT 0,
  lszk3 REAL NOT NULL DEFAULT 0,
  lszk4 REAL NOT NULL DEFAULT 0,
  lszk5 REAL NOT NULL DEFAULT 0,
  lszk6 REAL NOT NULL DEFAULT 0,
  lszk7 REAL NOT NULL DEFAULT 0,
  jfl REAL NOT NULL DEFAULT 0,
  tcl REAL NOT NULL DEFAULT 0,
  tcje REAL NOT NULL DEFAULT 0,
  ifdz TEXT,
  spph TEXT,
  spxq TEXT,
  uplimit REAL,
  downlimit REAL,
  xzcs INTEGER NOT NULL DEFAULT 0,
  ifc TEXT,
  description TEXT -- memo
);

-- Branches and warehouses.
CREATE TABLE store (
  id INTEGER PRIMARY KEY,
  number TEXT,
  name TEXT,
  class TEXT,
  lxperzon TEXT,
  lxphone TEXT,
  txaddress TEXT,
  description TEXT -- memo
);

-- Stock of one goods item in one store. ifcheck is the stocktaking tick: '√' or ' '.
CREATE TABLE storegoods (
  id INTEGER PRIMARY KEY,
  storeid INTEGER,
  goodsid INTEGER,
  qckcnumber REAL NOT NULL DEFAULT 0,
  qckcmoney REAL NOT NULL DEFAULT 0,
  kcnumber REAL NOT NULL DEFAULT 0,
  kcmoney REAL NOT NULL DEFAULT 0,
  pdnumber REAL NOT NULL DEFAULT 0,
  pdmoney REAL NOT NULL DEFAULT 0,
  reallynumber REAL NOT NULL DEFAULT 0,
  ifcheck TEXT DEFAULT ' ',
  uplimit REAL,
  downlimit REAL
);

-- Account subjects.
CREATE TABLE subject (
  id INTEGER PRIMARY KEY,
  number TEXT,
  name TEXT,
  class TEXT,
  qcmoney REAL NOT NULL DEFAULT 0,
  ljmoney REAL NOT NULL DEFAULT 0,
  bymoney REAL NOT NULL DEFAULT 0
);

-- Subject journal: a row fills one of zjmoney and jsmoney, the other stays empty.
CREATE TABLE subchange (
  id INTEGER PRIMARY KEY,
  checkid INTEGER,
  subjectid INTEGER,
  zjmoney REAL,
  jsmoney REAL
);

-- Movement of each subject in a closed month.
CREATE TABLE submonth (
  id INTEGER PRIMARY KEY,
  monthid INTEGER,
  subjectid INTEGER,
  bymoney REAL NOT NULL DEFAULT 0
);

-- Accounting months; yf '本月' marks the open one.
CREATE TABLE monthtable (
  id INTEGER PRIMARY KEY,
  yf TEXT,
  qsdate TEXT,
  zzdate TEXT
);

-- Staff.
CREATE TABLE employee (
  id INTEGER PRIMARY KEY,
  number TEXT,
  name TEXT,
  spelling TEXT,
  class TEXT,
  qdkh TEXT,
  sex TEXT,
  birthday TEXT,
  bp TEXT,
  lxphone TEXT,
  txaddress TEXT,
  sfzh TEXT,
  rzrq TEXT,
  description TEXT -- memo
);

-- Clock-in records.
CREATE TABLE timebook (
  id INTEGER PRIMARY KEY,
  rq TEXT,
  employeeid INTEGER,
  qdtime TEXT,
  bsmc TEXT
);

-- Users; id 1 is the super user.
CREATE TABLE userinfo (
  id INTEGER PRIMARY KEY,
  number TEXT,
  name TEXT,
  f_password TEXT,
  store TEXT,
  sell TEXT,
  customer TEXT,
  subject TEXT,
  newsid INTEGER NOT NULL DEFAULT 0
);

-- Rights granted to users.
CREATE TABLE userright (
  id INTEGER PRIMARY KEY,
  userid INTEGER,
  rightid INTEGER,
  ifhave TEXT,
  f_param TEXT
);

-- Catalogue of rights.
CREATE TABLE rightinfo (
  id INTEGER PRIMARY KEY,
  name TEXT,
  class TEXT,
  ord INTEGER NOT NULL DEFAULT 0
);

-- Stored-value cards.
CREATE TABLE card (
  id INTEGER PRIMARY KEY,
  number TEXT,
  name TEXT,
  customerid INTEGER,
  ljmoney REAL NOT NULL DEFAULT 0,
  qcmoney REAL NOT NULL DEFAULT 0,
  mima TEXT,
  rq TEXT,
  description TEXT -- memo
);

-- Card movements.
CREATE TABLE cardinout (
  id INTEGER PRIMARY KEY,
  cardid INTEGER,
  rq TEXT,
  runner TEXT,
  zjmoney REAL NOT NULL DEFAULT 0,
  jsmoney REAL NOT NULL DEFAULT 0,
  description TEXT, -- memo
  -- The document the move paid or topped up (maincheck.id); below 0 the
  -- mark of a document window whose document is not saved yet; NULL or 0
  -- for a move of no document.
  checkid INTEGER,
  -- 1 on the rows that gave back the moves of a document window whose
  -- document was never saved (its session ended, or the server was killed):
  -- no later save or move under that window's mark is taken.
  markback INTEGER
);

-- SMS log.
CREATE TABLE noteinout (
  id INTEGER PRIMARY KEY,
  sjnumber TEXT,
  way TEXT,
  content TEXT,
  customerid INTEGER,
  rq TEXT,
  sj TEXT,
  runner TEXT
);

-- Examination and prescription records of customers.
CREATE TABLE customerbl (
  id INTEGER PRIMARY KEY,
  customerid INTEGER,
  number TEXT,
  name TEXT,
  jcrq TEXT,
  ygsid INTEGER,
  bj TEXT,
  zxyd TEXT,
  jc TEXT,
  cc TEXT,
  lxj TEXT,
  rxj TEXT,
  jytj TEXT,
  radd TEXT,
  ztj TEXT,
  lpjgd TEXT,
  rpjgd TEXT,
  abc72 TEXT,
  abc73 TEXT,
  abc74 TEXT,
  abc75 TEXT,
  abc76 TEXT,
  abc77 TEXT,
  abc78 TEXT,
  abc79 TEXT,
  abc80 TEXT,
  abc81 TEXT,
  abc82 TEXT,
  abc83 TEXT,
  abc84 TEXT,
  abc85 TEXT,
  abc142 TEXT,
  abc143 TEXT,
  abc144 TEXT,
  abc145 TEXT,
  description TEXT -- memo
);

-- Customer notes.
CREATE TABLE customerbz (
  id INTEGER PRIMARY KEY,
  customerid INTEGER,
  runner TEXT,
  rq TEXT,
  zt TEXT,
  class TEXT,
  jsr TEXT,
  content TEXT
);

-- Customer affairs with their reminder text.
CREATE TABLE customersw (
  id INTEGER PRIMARY KEY,
  customerid INTEGER,
  runner TEXT,
  rq TEXT,
  txnr TEXT,
  ifwc TEXT,
  jsr TEXT,
  class TEXT
);

-- Last price and discount a customer got for a goods item.
CREATE TABLE customergoods (
  id INTEGER PRIMARY KEY,
  customerid INTEGER,
  goodsid INTEGER,
  price REAL NOT NULL DEFAULT 0,
  zk REAL NOT NULL DEFAULT 0
);

-- Goods lent out (jc) and borrowed in (jj), per counterpart and goods item.
CREATE TABLE goodsinout (
  id INTEGER PRIMARY KEY,
  customerid INTEGER,
  goodsid INTEGER,
  jcnumber REAL NOT NULL DEFAULT 0,
  jcmoney REAL NOT NULL DEFAULT 0,
  jjnumber REAL NOT NULL DEFAULT 0,
  jjmoney REAL NOT NULL DEFAULT 0,
  qcjcnumber REAL NOT NULL DEFAULT 0,
  qcjcmoney REAL NOT NULL DEFAULT 0,
  qcjjnumber REAL NOT NULL DEFAULT 0,
  qcjjmoney REAL NOT NULL DEFAULT 0
);

-- Settings, id counters ('标识') and number counters. Group and name match without regard to case.
CREATE TABLE systemset (
  id INTEGER PRIMARY KEY,
  mkey TEXT COLLATE NOCASE,
  name TEXT COLLATE NOCASE,
  f_value TEXT,
  f_param TEXT
);

-- Data-dictionary lists, in id order.
CREATE TABLE systemparam (
  id INTEGER PRIMARY KEY,
  mkey TEXT,
  pname TEXT,
  pvalue TEXT
);

-- Category trees, one row per tree.
CREATE TABLE t_blob (
  f_name TEXT PRIMARY KEY,
  f_value TEXT
);

-- Internal messages.
CREATE TABLE news (
  id INTEGER PRIMARY KEY,
  rq TEXT,
  sj TEXT,
  fsr TEXT,
  jsr TEXT,
  zt TEXT,
  content TEXT
);

-- Salary rows; pay and deduction items are user-defined columns.
CREATE TABLE pay (
  id INTEGER PRIMARY KEY,
  nf TEXT,
  yf TEXT,
  bm TEXT,
  employeename TEXT,
  yfmoney REAL NOT NULL DEFAULT 0,
  ykmoney REAL NOT NULL DEFAULT 0,
  sfmoney REAL NOT NULL DEFAULT 0,
  ABCYF1 REAL NOT NULL DEFAULT 0,
  ABCYF2 REAL NOT NULL DEFAULT 0,
  ABCYF3 REAL NOT NULL DEFAULT 0,
  ABCYF4 REAL NOT NULL DEFAULT 0,
  ABCYK1 REAL NOT NULL DEFAULT 0,
  ABCYK2 REAL NOT NULL DEFAULT 0,
  ABCYK3 REAL NOT NULL DEFAULT 0
);

-- SMS text templates.
CREATE TABLE note (
  id INTEGER PRIMARY KEY,
  number TEXT,
  content TEXT,
  class TEXT
);

-- Affair templates.
CREATE TABLE workmb (
  id INTEGER PRIMARY KEY,
  number TEXT,
  content TEXT,
  class TEXT
);

-- Documents taken in from another site's exchange package: the site they
-- came from (a branch by its store's id, the head office as 0), their id
-- there and their id here. The pair tells a document that came before from
-- one that only shares its number. A row of site -1 holds the highest id of
-- the documents held before origins were kept (an account set made before
-- the table, or an older installation's documents): a copy taken in then is
-- known by its number, type, date and amount. The imports also make the
-- table in an account set made before it.
CREATE TABLE checkorigin (
  storeid INTEGER NOT NULL,
  sourceid INTEGER NOT NULL,
  checkid INTEGER NOT NULL,
  PRIMARY KEY (storeid, sourceid)
);
-- Whether a document here was taken in (the packages leave such ones out).
CREATE INDEX IF NOT EXISTS checkorigin_checkid ON checkorigin (checkid);

-- Documents a year end took out of maincheck, with where they came from
-- (storeid and sourceid as in checkorigin; storeid -2 for this site's own,
-- sourceid then its id): the exchange counts them as here, so a closed
-- document never comes again. Goes into backups with the documents.
CREATE TABLE chainclosed (
  checkid INTEGER PRIMARY KEY,
  storeid INTEGER NOT NULL,
  sourceid INTEGER NOT NULL,
  rq TEXT
);

-- Drafts deleted here, by the site that made them (storeid, -2 for this
-- site's own before it named its store) and their id there: no package
-- brings them back, and a site's packages carry those of its own documents
-- so that the other sites delete their draft copies.
CREATE TABLE chaindropped (
  storeid INTEGER NOT NULL,
  sourceid INTEGER NOT NULL,
  PRIMARY KEY (storeid, sourceid)
);

-- The red-letter copies and the documents they reverse (checkid the copy,
-- originalid its original), written by the posting when it makes a copy:
-- a copy is known by this tie, never by its number or note, which a clerk
-- may change. An account set made before the table learns it from the
-- notes when a session first opens it.
CREATE TABLE redcopy (
  checkid INTEGER PRIMARY KEY,
  originalid INTEGER NOT NULL
);

-- Customers of other sites: the site that made them (a branch by its
-- store's id, the head office as 0) and their id there, with their id here
-- and their details as last taken (taken), so that only a change made there
-- moves them here. A row with matched 0 is a customer taken in from a
-- package (made there); matched 1 is this site's own customer found to be
-- that one by number and name (customers merged by number before
-- identities were kept), which keeps its own identity. A customer with no
-- matched-0 row is this site's own. The imports also make the table in an
-- account set made before it.
CREATE TABLE customerorigin (
  siteid INTEGER NOT NULL,
  sourceid INTEGER NOT NULL,
  customerid INTEGER NOT NULL,
  taken TEXT,
  matched INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (siteid, sourceid)
);

-- Field catalogue of the account set (the client reads its local copy).
CREATE TABLE databaseset (
  etname TEXT,
  cfname TEXT,
  efname TEXT,
  ftype TEXT,
  fsize INTEGER NOT NULL DEFAULT 0,
  wkind TEXT,
  ifkey TEXT
);

CREATE INDEX maincheck_type_rq_number ON maincheck (djtype, rq, number);
CREATE INDEX maincheck_number ON maincheck (number);
CREATE INDEX maincheck_rq ON maincheck (rq);
CREATE INDEX maincheck_customer_rq ON maincheck (customerid, rq);
CREATE INDEX detailcheck_checkid ON detailcheck (checkid);
CREATE INDEX detailcheck_goodsid ON detailcheck (goodsid);
CREATE INDEX customer_number ON customer (number);
CREATE INDEX customer_name ON customer (name);
CREATE INDEX customer_class ON customer (class);
CREATE INDEX customer_hykh ON customer (hykh);
CREATE INDEX customer_bp ON customer (bp);
CREATE INDEX customer_spelling ON customer (spelling);
CREATE INDEX goods_number ON goods (number);
CREATE INDEX goods_name ON goods (name);
CREATE INDEX goods_class ON goods (class);
CREATE INDEX storegoods_goods_store ON storegoods (goodsid, storeid);
CREATE INDEX storegoods_storeid ON storegoods (storeid);
CREATE INDEX subject_name ON subject (name);
CREATE INDEX subchange_check_sums ON subchange (checkid, subjectid, zjmoney, jsmoney);
CREATE INDEX subchange_subjectid ON subchange (subjectid);
CREATE INDEX submonth_month_subject ON submonth (monthid, subjectid);
CREATE INDEX employee_number ON employee (number);
-- At most one open month, also when two first audits race.
CREATE UNIQUE INDEX monthtable_one_open ON monthtable (yf) WHERE yf = '本月';
CREATE INDEX employee_qdkh ON employee (qdkh);
CREATE INDEX timebook_rq_employee ON timebook (rq, employeeid);
CREATE INDEX userinfo_name ON userinfo (name);
CREATE INDEX userright_user_right ON userright (userid, rightid);
CREATE INDEX card_number ON card (number);
CREATE INDEX cardinout_cardid ON cardinout (cardid);
CREATE INDEX cardinout_checkid ON cardinout (checkid);
CREATE INDEX maincheck_ddid ON maincheck (ddid);
CREATE INDEX customerbl_customerid ON customerbl (customerid);
CREATE INDEX customerbz_customerid ON customerbz (customerid);
CREATE INDEX customersw_customerid ON customersw (customerid);
CREATE INDEX customergoods_customer_goods ON customergoods (customerid, goodsid);
CREATE INDEX goodsinout_customer_goods ON goodsinout (customerid, goodsid);
CREATE INDEX goodsinout_goodsid ON goodsinout (goodsid);
CREATE INDEX systemset_mkey_name ON systemset (mkey, name);
CREATE INDEX systemparam_mkey_pname ON systemparam (mkey, pname);
CREATE INDEX databaseset_etname ON databaseset (etname);

-- Report indexes. The reports sum document lines reached from their headers
-- (covered, so the lines themselves are not read: their sale figures, and
-- the stock movements of the stock movement tables), stock by goods and
-- store, and find the documents that settle or fulfil another one. The server also
-- creates them when it opens an account set made before them, so each line
-- here is one statement that may run again.
CREATE INDEX IF NOT EXISTS detailcheck_check_sums ON detailcheck (checkid, goodsid, number, je, ml, tax, untaxje);
CREATE INDEX IF NOT EXISTS detailcheck_goods_sums ON detailcheck (goodsid, checkid, number, je, ml);
CREATE INDEX IF NOT EXISTS detailcheck_check_moves ON detailcheck (checkid, goodsid, rknumber, rkmoney, cknumber, ckmoney);
CREATE INDEX IF NOT EXISTS storegoods_goods_stock ON storegoods (goodsid, storeid, kcnumber, kcmoney);
CREATE INDEX IF NOT EXISTS maincheck_ysdjid ON maincheck (ysdjid);
CREATE INDEX IF NOT EXISTS maincheck_ddbh ON maincheck (ddbh);
-- End of report indexes.
