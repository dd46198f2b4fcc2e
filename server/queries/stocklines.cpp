#include "queries/stocklines.h"

#include "queries/exactsum.h"
#include "queries/snapshotreaders.h"
#include "sqlitehandle.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The columns of the table; the last three are the arguments.
enum Column { Phase, Key, Tag, IsOut, IsIn, RkNumber, RkMoney, CkNumber, CkMoney, InLines, OutLines, DocsArg, GoodsArg, StoresArg };
constexpr int kFigures = 4;

// A value of a select as SQLite holds it, kept to be handed back as it was.
struct Value {
    int type = SQLITE_NULL;
    sqlite3_int64 i = 0;
    double r = 0;
    std::string bytes;
};

// The values of one column, each kept once: a group names them by number.
class Values {
public:
    int Take(sqlite3_stmt* st, int c)
    {
        // The documents come in runs of a phase and a type: the value taken
        // last is tried first.
        if (m_last >= 0 && SameAs(m_values[size_t(m_last)], st, c))
            return m_last;
        Value v;
        v.type = sqlite3_column_type(st, c);
        std::string code(1, char(v.type));
        switch (v.type) {
        case SQLITE_INTEGER:
            v.i = sqlite3_column_int64(st, c);
            code.append(reinterpret_cast<const char*>(&v.i), sizeof v.i);
            break;
        case SQLITE_FLOAT:
            v.r = sqlite3_column_double(st, c);
            code.append(reinterpret_cast<const char*>(&v.r), sizeof v.r);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void* p = v.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st, c)) : sqlite3_column_blob(st, c);
            v.bytes.assign(static_cast<const char*>(p) ? static_cast<const char*>(p) : "", size_t(sqlite3_column_bytes(st, c)));
            code += v.bytes;
            break;
        }
        default:
            break;
        }
        return Keep(std::move(code), std::move(v));
    }
    // The number of another set's value i here.
    int Take(const Values& other, int i) { return Keep(other.m_codes[size_t(i)], other.m_values[size_t(i)]); }
    const Value& At(int i) const { return m_values[size_t(i)]; }
    size_t Size() const { return m_values.size(); }

private:
    static bool SameAs(const Value& v, sqlite3_stmt* st, int c)
    {
        const int type = sqlite3_column_type(st, c);
        if (type != v.type)
            return false;
        switch (type) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(st, c) == v.i;
        case SQLITE_FLOAT: {
            const double r = sqlite3_column_double(st, c);
            return std::memcmp(&r, &v.r, sizeof r) == 0;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void* p = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st, c)) : sqlite3_column_blob(st, c);
            const size_t n = size_t(sqlite3_column_bytes(st, c));
            return n == v.bytes.size() && (n == 0 || std::memcmp(p, v.bytes.data(), n) == 0);
        }
        default:
            return true;
        }
    }
    int Keep(std::string code, Value v)
    {
        const auto [it, added] = m_index.try_emplace(code, int(m_values.size()));
        if (added) {
            m_values.push_back(std::move(v));
            m_codes.push_back(std::move(code));
        }
        m_last = it->second;
        return it->second;
    }
    int m_last = -1;
    std::unordered_map<std::string, int> m_index;
    std::vector<Value> m_values;
    std::vector<std::string> m_codes;
};

void Result(sqlite3_context* ctx, const Value& v)
{
    switch (v.type) {
    case SQLITE_INTEGER:
        sqlite3_result_int64(ctx, v.i);
        break;
    case SQLITE_FLOAT:
        sqlite3_result_double(ctx, v.r);
        break;
    case SQLITE_TEXT:
        sqlite3_result_text(ctx, v.bytes.data(), int(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    case SQLITE_BLOB:
        sqlite3_result_blob(ctx, v.bytes.data(), int(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    default:
        sqlite3_result_null(ctx);
    }
}

// A store id as the joins compare it: only an integer names a store.
struct StoreId {
    bool valid = false;
    sqlite3_int64 id = 0;
    bool Is(const StoreId& o) const { return valid && o.valid && id == o.id; }
};

StoreId StoreOf(sqlite3_stmt* st, int c)
{
    if (sqlite3_column_type(st, c) != SQLITE_INTEGER)
        return {};
    return { true, sqlite3_column_int64(st, c) };
}

// A truth value as a condition takes it: NULL is not true.
bool Truth(sqlite3_stmt* st, int c) { return sqlite3_column_type(st, c) != SQLITE_NULL && sqlite3_column_double(st, c) != 0; }

// A document's four stores by place.
enum StorePlace { InStore, OutStore, LensStore, FrameStore };

struct Doc {
    sqlite3_int64 ids[4] = { 0, 0, 0, 0 }; // the stores' ids, where valid
    int phase = -1, tag = -1;
    quint8 valid = 0;   // per place: the store is an id
    quint8 counted = 0; // per place: and one of the stores that count
    bool flagged = false, lensStore = false, frameStore = false;

    StoreId At(StorePlace place) const { return { bool(valid >> place & 1), ids[place] }; }
    bool Counted(StorePlace place) const { return counted >> place & 1; }
    void Set(StorePlace place, const StoreId& s)
    {
        ids[place] = s.id;
        if (s.valid)
            valid |= quint8(1u << place);
    }
};

struct Goods {
    int key = -1;
    bool lens = false, frame = false;
};

// Ids to their records: a table by id when the ids lie close together,
// as they do, a hash otherwise.
template <typename T>
class ById {
public:
    void Add(sqlite3_int64 id, const T& v) { m_pending.emplace_back(id, v); }
    void Seal()
    {
        if (m_pending.empty())
            return;
        auto [lo, hi] = std::minmax_element(m_pending.begin(), m_pending.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        m_min = lo->first;
        m_max = hi->first;
        const unsigned long long span = static_cast<unsigned long long>(m_max) - static_cast<unsigned long long>(m_min);
        m_dense = span < 4 * m_pending.size() + 4096;
        if (m_dense) {
            m_slot.assign(size_t(span) + 1, -1);
            m_items.reserve(m_pending.size());
            for (const auto& [id, v] : m_pending) {
                int& s = m_slot[size_t(id - m_min)];
                if (s < 0) { // the first row of an id stands, as a join would take either
                    s = int(m_items.size());
                    m_items.push_back(v);
                }
            }
        } else {
            m_hash.reserve(m_pending.size());
            for (const auto& [id, v] : m_pending)
                m_hash.try_emplace(id, v);
        }
        m_pending.clear();
        m_pending.shrink_to_fit();
    }
    const T* Find(sqlite3_int64 id) const
    {
        if (m_dense) {
            if (id < m_min || id > m_max)
                return nullptr;
            const int s = m_slot[size_t(id - m_min)];
            return s < 0 ? nullptr : &m_items[size_t(s)];
        }
        const auto it = m_hash.find(id);
        return it == m_hash.end() ? nullptr : &it->second;
    }
    bool Empty() const { return m_slot.empty() && m_hash.empty(); }

private:
    std::vector<std::pair<sqlite3_int64, T>> m_pending;
    bool m_dense = false;
    sqlite3_int64 m_min = 0, m_max = -1;
    std::vector<int> m_slot;
    std::vector<T> m_items;
    std::unordered_map<sqlite3_int64, T> m_hash;
};

// The figures of one group.
struct Group {
    int phase, key, tag;
    bool out, in;
    InlineSum sums[kFigures];
    unsigned seen = 0; // the figures some line gave a value
    sqlite3_int64 inLines = 0, outLines = 0;
};

// The groups of the lines read, with the values they name.
struct Sums {
    Values phases, keys, tags;
    std::vector<Group> groups;
    std::vector<ExactAdder> spills;
    // Per key its newest group, and per group its phase, type and store
    // case packed with the key's group made before it: a key has a few
    // groups, found in these small arrays without touching the others.
    std::vector<qint32> newest;
    std::vector<quint32> packed;
    std::vector<qint32> before;

    static quint32 Packed(int phase, int tag, bool out, bool in) { return quint32(phase) << 18 | quint32(tag) << 2 | (out ? 2u : 0u) | (in ? 1u : 0u); }
    Group& Of(int phase, int key, int tag, bool out, bool in)
    {
        if (size_t(key) >= newest.size())
            newest.resize(std::max(size_t(key) + 1, keys.Size()), -1);
        qint32& first = newest[size_t(key)];
        const quint32 code = Packed(phase, tag, out, in);
        for (qint32 i = first; i >= 0; i = before[size_t(i)])
            if (packed[size_t(i)] == code)
                return groups[size_t(i)];
        groups.push_back(Group { phase, key, tag, out, in, {}, 0, 0, 0 });
        packed.push_back(code);
        before.push_back(first);
        first = qint32(groups.size() - 1);
        return groups.back();
    }
    // The groups by key, then phase, type and store case: the rows of one
    // key come together.
    std::vector<quint32> Ordered() const
    {
        std::vector<quint32> order(groups.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = quint32(i);
        auto rank = [this](quint32 i) {
            const Group& g = groups[i];
            return std::make_tuple(g.key, g.phase, g.tag, g.out, g.in);
        };
        std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return rank(a) < rank(b); });
        return order;
    }
    bool Full() const { return keys.Size() >= (size_t(1) << 31) || tags.Size() >= (size_t(1) << 16) || phases.Size() >= (size_t(1) << 14); }
    // Takes in the groups of another part, figures added exactly.
    void Merge(const Sums& other)
    {
        // Each value of the other part named here once.
        auto names = [](Values& here, const Values& there) {
            std::vector<int> to(there.Size());
            for (size_t i = 0; i < to.size(); ++i)
                to[i] = here.Take(there, int(i));
            return to;
        };
        const std::vector<int> phaseTo = names(phases, other.phases), keyTo = names(keys, other.keys), tagTo = names(tags, other.tags);
        for (const Group& o : other.groups) {
            Group& g = Of(phaseTo[size_t(o.phase)], keyTo[size_t(o.key)], tagTo[size_t(o.tag)], o.out, o.in);
            for (int i = 0; i < kFigures; ++i)
                g.sums[i].Add(o.sums[i], other.spills, spills);
            g.seen |= o.seen;
            g.inLines += o.inLines;
            g.outLines += o.outLines;
        }
    }
};

struct Table : sqlite3_vtab {
    sqlite3* db = nullptr;
};

struct Cursor : sqlite3_vtab_cursor {
    Sums sums;
    std::vector<quint32> order;
    size_t at = 0;
};

// A select of an argument, prepared: one statement that only reads, with
// at least columns columns.
sqlite3_stmt* Prepare(sqlite3* db, const char* sql, int columns, const char* what, std::string* error)
{
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, &tail) != SQLITE_OK) {
        *error = std::string(what) + ": " + sqlite3_errmsg(db);
        sqlite3_finalize(st);
        return nullptr;
    }
    while (tail && *tail && std::strchr(" \t\r\n;", *tail))
        ++tail;
    if (!st || (tail && *tail) || !sqlite3_stmt_readonly(st) || sqlite3_column_count(st) < columns) {
        *error = std::string(what) + ": stocklines takes one select of " + std::to_string(columns) + " columns";
        sqlite3_finalize(st);
        return nullptr;
    }
    return st;
}

// Steps st to its end through row; false (with error) when a step fails.
template <typename F>
bool EachRow(sqlite3* db, sqlite3_stmt* st, const char* what, std::string* error, F row)
{
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        row(st);
    if (rc != SQLITE_DONE) {
        *error = std::string(what) + ": " + sqlite3_errmsg(db);
        return false;
    }
    return true;
}

struct Finalizer {
    sqlite3_stmt* st;
    ~Finalizer() { sqlite3_finalize(st); }
};

// Where stocklines_line hands the lines of the statement running on this
// thread: to the pass that runs it, or nowhere.
using LineSink = std::function<void(sqlite3_value** values)>;
thread_local const LineSink* t_sink = nullptr;

struct SinkScope {
    const LineSink* before;
    explicit SinkScope(const LineSink* sink) : before(t_sink) { t_sink = sink; }
    ~SinkScope() { t_sink = before; }
};

void LineFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (t_sink && argc == 6)
        (*t_sink)(argv);
    sqlite3_result_null(ctx);
}

// The three selects of a call.
struct Selects {
    std::string docs, goods, stores;
};

// The documents' ids a part reads: ranges of them, both ends in; all when
// there are none.
struct Range {
    sqlite3_int64 from = 0, to = 0;
};

// Adds the lines of the documents in the ranges (all without any) to sums.
bool Gather(sqlite3* db, const Selects& selects, const std::vector<Range>& ranges, Sums* cur, std::string* error)
{

    const char* const storesSql = selects.stores.c_str();
    const char* const goodsSql = selects.goods.c_str();
    // A part's documents: the select narrowed to each range of its ids, whose
    // column is the first ("id").
    const bool whole = ranges.empty();
    const std::string docsText = whole ? selects.docs : "select * from (" + selects.docs + ") where id between ?1 and ?2";
    const char* const docsSql = docsText.c_str();
    sqlite3_stmt* stores = Prepare(db, storesSql, 1, "stores", error);
    Finalizer f1 { stores };
    if (!stores)
        return false;
    std::vector<sqlite3_int64> storeIds;
    if (!EachRow(db, stores, "stores", error, [&](sqlite3_stmt* st) {
            if (sqlite3_column_type(st, 0) == SQLITE_INTEGER)
                storeIds.push_back(sqlite3_column_int64(st, 0));
        }))
        return false;
    std::sort(storeIds.begin(), storeIds.end());
    auto isStore = [&](const StoreId& s) { return s.valid && std::binary_search(storeIds.begin(), storeIds.end(), s.id); };

    sqlite3_stmt* goodsSt = Prepare(db, goodsSql, 4, "goods", error);
    Finalizer f2 { goodsSt };
    if (!goodsSt)
        return false;
    ById<Goods> goods;
    if (!EachRow(db, goodsSt, "goods", error, [&](sqlite3_stmt* st) {
            if (sqlite3_column_type(st, 0) == SQLITE_INTEGER)
                goods.Add(sqlite3_column_int64(st, 0), { cur->keys.Take(st, 1), Truth(st, 2), Truth(st, 3) });
        }))
        return false;
    goods.Seal();

    sqlite3_stmt* docsSt = Prepare(db, docsSql, 10, "docs", error);
    Finalizer f3 { docsSt };
    if (!docsSt)
        return false;
    ById<Doc> docs;
    std::vector<sqlite3_int64> docIds;
    // Per range read: the least and greatest id of its documents.
    std::vector<Range> spans;
    const size_t steps = whole ? 1 : ranges.size();
    for (size_t r = 0; r < steps; ++r) {
        if (!whole) {
            sqlite3_reset(docsSt);
            sqlite3_bind_int64(docsSt, 1, ranges[r].from);
            sqlite3_bind_int64(docsSt, 2, ranges[r].to);
        }
        const size_t before = docIds.size();
        if (!EachRow(db, docsSt, "docs", error, [&](sqlite3_stmt* st) {
                if (sqlite3_column_type(st, 0) != SQLITE_INTEGER || sqlite3_column_type(st, 1) == SQLITE_NULL)
                    return;
                Doc d;
                d.phase = cur->phases.Take(st, 1);
                d.tag = cur->tags.Take(st, 2);
                d.flagged = Truth(st, 3);
                d.Set(InStore, StoreOf(st, 4));
                d.Set(OutStore, StoreOf(st, 5));
                d.Set(LensStore, StoreOf(st, 6));
                d.lensStore = Truth(st, 7);
                d.Set(FrameStore, StoreOf(st, 8));
                d.frameStore = Truth(st, 9);
                for (const StorePlace place : { InStore, OutStore, LensStore, FrameStore })
                    if (isStore(d.At(place)))
                        d.counted |= quint8(1u << place);
                docs.Add(sqlite3_column_int64(st, 0), d);
                docIds.push_back(sqlite3_column_int64(st, 0));
            }))
            return false;
        if (docIds.size() > before) {
            const auto [lo, hi] = std::minmax_element(docIds.begin() + qsizetype(before), docIds.end());
            spans.push_back({ *lo, *hi });
        }
    }
    docs.Seal();
    if (docs.Empty() || goods.Empty() || storeIds.empty())
        return true;
    if (cur->Full()) {
        *error = "stocklines: too many kinds of documents";
        return false;
    }

    // The lines through the index by document: those of each range read in
    // one pass, or, where the documents are few in their ranges (the
    // documents of one store), each document's own.
    std::sort(docIds.begin(), docIds.end());
    docIds.erase(std::unique(docIds.begin(), docIds.end()), docIds.end());
    qint64 span = 0;
    for (const Range& r : spans)
        span += r.to - r.from;
    const bool sparse = qint64(docIds.size()) * 2 < span;
    // Each line goes to the function as SQLite reads it, without a step and
    // a lock per value.
    sqlite3_stmt* lines = Prepare(db,
                                  sparse ? "select count(stocklines_line(checkid,goodsid,rknumber,rkmoney,cknumber,ckmoney)) from detailcheck "
                                           "where checkid=?1"
                                         : "select count(stocklines_line(checkid,goodsid,rknumber,rkmoney,cknumber,ckmoney)) from detailcheck "
                                           "where checkid between ?1 and ?2",
                                  1, "lines", error);
    Finalizer f4 { lines };
    if (!lines)
        return false;
    // Room for a few groups per goods item at once, rather than growing by
    // copies of all of them.
    const size_t room = cur->groups.size() + std::min<size_t>(cur->keys.Size() * 4 + 1024, size_t(1) << 20);
    cur->groups.reserve(room);
    cur->packed.reserve(room);
    cur->before.reserve(room);
    sqlite3_int64 lastCheck = 0;
    const Doc* doc = nullptr;
    bool haveLast = false;
    const LineSink line = [&](sqlite3_value** values) {
        sqlite3_value* const checkValue = values[0];
        sqlite3_value* const goodsValue = values[1];
        if (sqlite3_value_type(checkValue) != SQLITE_INTEGER || sqlite3_value_type(goodsValue) != SQLITE_INTEGER)
            return;
        const sqlite3_int64 check = sqlite3_value_int64(checkValue);
        if (!haveLast || check != lastCheck) {
            doc = docs.Find(check);
            lastCheck = check;
            haveLast = true;
        }
        if (!doc)
            return;
        const Goods* g = goods.Find(sqlite3_value_int64(goodsValue));
        if (!g)
            return;
        // The stores the line counts in.
        const StorePlace leftAt = doc->lensStore && g->lens ? LensStore : doc->frameStore && g->frame ? FrameStore : OutStore;
        const StoreId in = doc->At(InStore), left = doc->At(leftAt), out = doc->At(OutStore);
        const bool inRow = doc->Counted(InStore);
        const bool outRow = doc->Counted(leftAt) && !left.Is(in);
        if (!inRow && !outRow)
            return;
        // The line's figures, and whether it has an in part and an out part
        // as "x<>0 or y<>0" reads them (a text is never 0).
        double v[kFigures];
        unsigned seen = 0;
        bool nonzero[kFigures];
        for (int i = 0; i < kFigures; ++i) {
            sqlite3_value* const value = values[2 + i];
            const int type = sqlite3_value_type(value);
            if (type == SQLITE_NULL) {
                nonzero[i] = false;
                continue;
            }
            v[i] = sqlite3_value_double(value);
            seen |= 1u << i;
            nonzero[i] = type == SQLITE_TEXT || type == SQLITE_BLOB || v[i] != 0;
        }
        auto add = [&](bool out, bool isIn) {
            Group& gr = cur->Of(doc->phase, g->key, doc->tag, doc->flagged && out, doc->flagged && isIn);
            for (int i = 0; i < kFigures; ++i)
                if (seen & (1u << i))
                    gr.sums[i].Add(v[i], cur->spills);
            gr.seen |= seen;
            gr.inLines += nonzero[0] || nonzero[1];
            gr.outLines += nonzero[2] || nonzero[3];
        };
        if (inRow)
            add(out.Is(in), true);
        if (outRow)
            add(out.Is(left), false);
    };
    const SinkScope scope(&line);
    const auto none = [](sqlite3_stmt*) {};
    if (!sparse) {
        for (const Range& r : spans) {
            sqlite3_reset(lines);
            sqlite3_bind_int64(lines, 1, r.from);
            sqlite3_bind_int64(lines, 2, r.to);
            if (!EachRow(db, lines, "lines", error, none))
                return false;
        }
        return true;
    }
    for (const sqlite3_int64 id : docIds) {
        sqlite3_bind_int64(lines, 1, id);
        if (!EachRow(db, lines, "lines", error, none))
            return false;
        sqlite3_reset(lines);
    }
    return true;
}

int Connect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**)
{
    const int rc = sqlite3_declare_vtab(db, "create table x(phase,key,tag,isout,isin,rknumber,rkmoney,cknumber,ckmoney,inlines,outlines,"
                                            "docs hidden,goods hidden,stores hidden)");
    if (rc != SQLITE_OK)
        return rc;
    auto* t = new Table;
    std::memset(static_cast<sqlite3_vtab*>(t), 0, sizeof(sqlite3_vtab));
    t->db = db;
    *out = t;
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* t)
{
    delete static_cast<Table*>(t);
    return SQLITE_OK;
}

// The three arguments are wanted, in order, as equal constraints.
int BestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    int at[3] = { -1, -1, -1 };
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.iColumn >= DocsArg && c.iColumn <= StoresArg) {
            if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
                return SQLITE_CONSTRAINT;
            at[c.iColumn - DocsArg] = i;
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (at[k] < 0)
            return SQLITE_CONSTRAINT;
        info->aConstraintUsage[at[k]].argvIndex = k + 1;
        info->aConstraintUsage[at[k]].omit = 1;
    }
    info->estimatedCost = 1e6;
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    auto* c = new Cursor;
    std::memset(static_cast<sqlite3_vtab_cursor*>(c), 0, sizeof(sqlite3_vtab_cursor));
    *out = c;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* c)
{
    delete static_cast<Cursor*>(c);
    return SQLITE_OK;
}

int Filter(sqlite3_vtab_cursor* base, int, const char*, int argc, sqlite3_value** argv)
{
    auto* cur = static_cast<Cursor*>(base);
    auto* table = static_cast<Table*>(base->pVtab);
    cur->sums = Sums();
    cur->order.clear();
    cur->at = 0;
    std::string error;
    const char* sql[3] = {};
    for (int i = 0; i < 3 && i < argc; ++i)
        sql[i] = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
    if (argc != 3 || !sql[0] || !sql[1] || !sql[2])
        error = "stocklines takes three selects: docs, goods, stores";
    else
        Gather(table->db, Selects { sql[0], sql[1], sql[2] }, {}, &cur->sums, &error);
    if (error.empty()) {
        cur->order = cur->sums.Ordered();
        return SQLITE_OK;
    }
    sqlite3_free(table->zErrMsg);
    table->zErrMsg = sqlite3_mprintf("%s", error.c_str());
    cur->sums = Sums();
    cur->order.clear();
    return SQLITE_ERROR;
}

int Next(sqlite3_vtab_cursor* c)
{
    ++static_cast<Cursor*>(c)->at;
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* c)
{
    const auto* cur = static_cast<Cursor*>(c);
    return cur->at >= cur->order.size();
}

// The value of a result column of group g.
Value CellOf(const Sums& sums, const Group& g, int column)
{
    Value v;
    switch (column) {
    case Phase:
        return sums.phases.At(g.phase);
    case Key:
        return sums.keys.At(g.key);
    case Tag:
        return sums.tags.At(g.tag);
    case IsOut:
    case IsIn:
    case InLines:
    case OutLines:
        v.type = SQLITE_INTEGER;
        v.i = column == IsOut ? g.out : column == IsIn ? g.in : column == InLines ? g.inLines : g.outLines;
        return v;
    case RkNumber:
    case RkMoney:
    case CkNumber:
    case CkMoney:
        // No line with a value: NULL, as sum() gives.
        if (g.seen & (1u << (column - RkNumber))) {
            v.type = SQLITE_FLOAT;
            v.r = g.sums[column - RkNumber].Value(sums.spills);
        }
        return v;
    default:
        return v;
    }
}

int ColumnValue(sqlite3_vtab_cursor* c, sqlite3_context* ctx, int column)
{
    const auto* cur = static_cast<Cursor*>(c);
    const Sums& sums = cur->sums;
    const Group& g = sums.groups[cur->order[cur->at]];
    switch (column) {
    case Phase:
        Result(ctx, sums.phases.At(g.phase));
        break;
    case Key:
        Result(ctx, sums.keys.At(g.key));
        break;
    case Tag:
        Result(ctx, sums.tags.At(g.tag));
        break;
    default:
        Result(ctx, CellOf(sums, g, column));
    }
    return SQLITE_OK;
}

int Rowid(sqlite3_vtab_cursor* c, sqlite3_int64* id)
{
    *id = sqlite3_int64(static_cast<Cursor*>(c)->at);
    return SQLITE_OK;
}

const sqlite3_module& Module()
{
    static const sqlite3_module module = [] {
        sqlite3_module m;
        std::memset(&m, 0, sizeof m);
        m.xConnect = Connect;
        m.xBestIndex = BestIndex;
        m.xDisconnect = Disconnect;
        m.xOpen = Open;
        m.xClose = Close;
        m.xFilter = Filter;
        m.xNext = Next;
        m.xEof = Eof;
        m.xColumn = ColumnValue;
        m.xRowid = Rowid;
        return m;
    }();
    return module;
}

} // namespace

bool InstallStockLines(QSqlDatabase db)
{
    sqlite3* connection = SqliteHandle(db);
    return connection && sqlite3_create_module(connection, "stocklines", &Module(), nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(connection, "stocklines_line", 6, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, LineFunction, nullptr, nullptr,
                                      nullptr)
        == SQLITE_OK;
}

namespace StockLines {

namespace {

// The slices of the documents' ids each part reads.
constexpr int kSlicesPerPart = 8;

const char* const kColumnNames[] = { "phase", "key", "tag", "isout", "isin", "rknumber", "rkmoney", "cknumber", "ckmoney", "inlines", "outlines" };

// The selects of a plain call and the columns it asks for, in its order.
bool Parse(const QString& sql, Selects* selects, QList<int>* columns)
{
    static const QRegularExpression call(QStringLiteral("^\\s*select\\s+([\\w\\s,*]+?)\\s+from\\s+stocklines\\s*\\(\\s*'((?:[^']|'')*)'\\s*,"
                                                        "\\s*'((?:[^']|'')*)'\\s*,\\s*'((?:[^']|'')*)'\\s*\\)\\s*;?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = call.match(sql);
    if (!m.hasMatch())
        return false;
    auto text = [&](int i) { return m.captured(i).replace(QStringLiteral("''"), QStringLiteral("'")).toStdString(); };
    *selects = { text(2), text(3), text(4) };
    columns->clear();
    for (const QString& part : m.captured(1).split(QLatin1Char(','))) {
        const QString name = part.trimmed().toLower();
        if (name == QStringLiteral("*")) {
            for (int c = Phase; c <= OutLines; ++c)
                columns->append(c);
            continue;
        }
        int found = -1;
        for (int c = Phase; c <= OutLines; ++c)
            if (name == QLatin1String(kColumnNames[c]))
                found = c;
        if (found < 0)
            return false;
        columns->append(found);
    }
    return !columns->isEmpty();
}

QVariant VariantOf(const Value& v)
{
    switch (v.type) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(v.i));
    case SQLITE_FLOAT:
        return QVariant(v.r);
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(v.bytes.data(), qsizetype(v.bytes.size())));
    case SQLITE_BLOB:
        return QVariant(QByteArray(v.bytes.data(), qsizetype(v.bytes.size())));
    default:
        return QVariant();
    }
}

} // namespace

bool Run(QSqlDatabase session, const QString& sql, ParallelGroup::Result* result, qint64 minimumSpan)
{
    if (!sql.contains(QLatin1String("stocklines"), Qt::CaseInsensitive))
        return false;
    Selects selects;
    QList<int> columns;
    if (!Parse(sql, &selects, &columns) || SnapshotReaders::InTransaction(session))
        return false;
    const int n = SnapshotReaders::Parts();
    if (n < 2)
        return false;
    qint64 low = 0, high = 0;
    {
        QSqlQuery q(session);
        if (!q.exec(QStringLiteral("select min(checkid), max(checkid) from detailcheck")) || !q.next() || q.value(0).isNull())
            return false;
        low = q.value(0).toLongLong();
        high = q.value(1).toLongLong();
    }
    if (high - low < minimumSpan)
        return false;
    // The ids in slices dealt out in turn, so that each part has early and
    // late documents alike: the late ones, of the period, make more groups
    // and cost more.
    const int slices = n * kSlicesPerPart;
    std::vector<std::vector<Range>> rangesOf(static_cast<size_t>(n));
    for (int i = 0; i < slices; ++i) {
        Range r;
        r.from = i == 0 ? low : low + (high - low) * i / slices + 1;
        r.to = i == slices - 1 ? high : low + (high - low) * (i + 1) / slices;
        rangesOf[size_t(i % n)].push_back(r);
    }
    std::vector<Sums> parts(static_cast<size_t>(n));
    const bool ran = SnapshotReaders::Run(session, n, [&](QSqlDatabase reader, int p) {
        sqlite3* db = SqliteHandle(reader);
        std::string error;
        return db && Gather(db, selects, rangesOf[size_t(p)], &parts[size_t(p)], &error);
    });
    if (!ran)
        return false;
    Sums& all = parts.front();
    for (size_t p = 1; p < parts.size(); ++p) {
        all.Merge(parts[p]);
        if (all.Full())
            return false;
    }
    result->record = QSqlRecord();
    for (int c : columns)
        result->record.append(QSqlField(QLatin1String(kColumnNames[c])));
    result->rows.clear();
    result->rows.reserve(qsizetype(all.groups.size()));
    // The phases, keys and types each made a value once, shared by the rows.
    auto variants = [](const Values& values) {
        std::vector<QVariant> out;
        out.reserve(values.Size());
        for (size_t i = 0; i < values.Size(); ++i)
            out.push_back(VariantOf(values.At(int(i))));
        return out;
    };
    const std::vector<QVariant> phases = variants(all.phases), keys = variants(all.keys), tags = variants(all.tags);
    for (const quint32 i : all.Ordered()) {
        const Group& g = all.groups[i];
        QVariantList row;
        row.reserve(columns.size());
        for (int c : columns)
            row.append(c == Phase ? phases[size_t(g.phase)] : c == Key ? keys[size_t(g.key)] : c == Tag ? tags[size_t(g.tag)] : VariantOf(CellOf(all, g, c)));
        result->rows.append(std::move(row));
    }
    return true;
}

} // namespace StockLines
