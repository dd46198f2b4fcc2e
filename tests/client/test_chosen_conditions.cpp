// What a clerk chooses in a report's condition is what is matched: a store
// by its whole name in every shipped report, a class with the classes below
// it and never its look-alikes, a record chosen from its list by the whole
// chosen value (typed text is still looked for as a part).
#include "reports/computed/computedengine.h"
#include "reports/framework/standardquery.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QTextStream>

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese report, table and value names in this file
// compare equal to what the report code builds.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The "查询表名" and "查询条件" rows of the shipped report definitions, by
// report.
struct Definition {
    // Every "查询表名" row of a report adds its etname here, in the order the files list them.
    QStringList tables;
    // Only "查询条件" rows whose ifr is exactly "true" are kept. Their fields are copied one for one
    // into a ReadsetRow.
    QList<ReadsetRow> conditions;
};

// Rows with the same rname in different files merge into one Definition. out[] creates an empty
// entry the first time a name is seen, so a report with neither kind of row still gets an entry.
QMap<QString, Definition> ShippedDefinitions()
{
    QMap<QString, Definition> out;
    for (const char* file : { "78-readset-reports.tsv", "79-readset-computed.tsv", "79-readset-details.tsv" }) {
        QFile f(QStringLiteral(PQ_SOURCE_DIR "/data/seed/local/") + QLatin1String(file));
        // EXPECT rather than ASSERT: a file that will not open records a failure without ending
        // the test.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        QTextStream in(&f);
        in.setEncoding(QStringConverter::Utf8);
        // The header is taken per file: the first line of each file that is neither blank nor a
        // '#' comment. Files may therefore order their columns differently.
        QStringList header;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line.startsWith(QLatin1Char('#')) || line.isEmpty())
                continue;
            const QStringList cells = line.split(QLatin1Char('\t'));
            if (header.isEmpty()) {
                header = cells;
                continue;
            }
            // Looks a cell up by column name in this file's header. An unknown column gives index
            // -1, and QStringList::value then answers an empty string, as it does for a short row.
            auto cell = [&](const char* name) { return cells.value(header.indexOf(QLatin1String(name))); };
            Definition& d = out[cell("rname")];
            if (cell("setname") == S("查询表名")) {
                d.tables.append(cell("etname"));
            } else if (cell("setname") == S("查询条件") && cell("ifr") == QStringLiteral("true")) {
                ReadsetRow r;
                r.rname = cell("rname");
                r.ord = cell("ord").toInt();
                r.etname = cell("etname");
                r.efname = cell("efname");
                r.cfname = cell("cfname");
                r.wobject = cell("wobject");
                r.xzname = cell("xzname");
                r.content = cell("content");
                r.qstring = cell("qstring");
                r.ifr = cell("ifr");
                d.conditions.append(r);
            }
        }
    }
    return out;
}

// The statement of the report with one edit filled.
QString Composed(const QString& report, const Definition& d, int ord, const QString& text, bool chosen)
{
    StandardQuery::Input in;
    in.report = report;
    in.selectList = QStringLiteral("1");
    in.tables = d.tables;
    in.conditions = d.conditions;
    in.value = [&](int o) {
        StandardQuery::ControlValue v;
        if (o == ord) {
            v.exists = true;
            v.text = text;
            v.chosen = chosen;
        }
        return v;
    };
    return StandardQuery::Compose(in).statement;
}

} // namespace

TEST(ChosenConditions, AStoreIsNamedWholeInEveryShippedReport)
{
    const QMap<QString, Definition> shipped = ShippedDefinitions();
    int stores = 0;
    for (auto it = shipped.cbegin(); it != shipped.cend(); ++it) {
        for (const ReadsetRow& r : it->conditions) {
            // Only conditions on store.name are checked. Each is composed both as chosen from the
            // list and as typed.
            if (r.efname != QStringLiteral("store.name"))
                continue;
            SCOPED_TRACE(it.key().toStdString());
            ++stores;
            for (const bool chosen : { true, false }) {
                const QString st = Composed(it.key(), *it, r.ord, S("总店"), chosen);
                EXPECT_TRUE(st.contains(S("store.name='总店'"))) << st.toStdString();
                // A '%' before the name would mean a like pattern, which would also match any
                // store whose name merely contains the chosen one.
                EXPECT_FALSE(st.contains(S("%总店"))) << st.toStdString();
            }
            EXPECT_EQ(Computed::RuleCondition(r, S("总店"), {}), S("store.name='总店'"));
        }
    }
    // A floor on how many store conditions were found. If the seed path or a header were wrong,
    // the loop would find nothing and the test would otherwise pass with no checks at all.
    EXPECT_GE(stores, 50) << "every report that takes a store";
}

TEST(ChosenConditions, ClassesAndChosenRecordsMatchWhatWasChosen)
{
    ReadsetRow cls;
    cls.efname = QStringLiteral("goods.class");
    cls.xzname = S("商品类别");
    ReadsetRow goods;
    goods.efname = QStringLiteral("goods.name");
    goods.xzname = S("商品选择");
    ReadsetRow customers;
    customers.efname = QStringLiteral("customer.class");
    customers.xzname = S("零售客户类别");
    // row is a reference to the locals above. The array must not outlive them.
    const struct {
        const char* name;
        const ReadsetRow& row;
        const char* value;
        bool chosen;
        const char* expected;
    } cases[] = {
        { "a class and what lies below it", cls, "/镜片/树脂", true, "(goods.class='/镜片/树脂' or substr(goods.class,1,7)='/镜片/树脂/')" },
        { "a class typed as a path", cls, "/镜片/树脂", false, "(goods.class='/镜片/树脂' or substr(goods.class,1,7)='/镜片/树脂/')" },
        { "a class typed as a part", cls, "树脂", false, "goods.class like '%树脂%'" },
        { "a customer class", customers, "/零售客户/A", true, "(customer.class='/零售客户/A' or substr(customer.class,1,8)='/零售客户/A/')" },
        { "a chosen goods item", goods, "镜架A", true, "goods.name='镜架A'" },
        { "a typed part of a name", goods, "镜架", false, "goods.name like '%镜架%'" },
    };
    // Worked number: the 7 in substr is the length of '/镜片/树脂/' (slash, two characters, slash, two
    // characters, slash), and the 8 is the length of '/零售客户/A/'. Comparing that prefix matches the
    // class itself and its subclasses, but not a sibling whose name only begins the same way. A
    // typed value starting with '/' is treated like a chosen class. A typed value without '/'
    // becomes a like on a part of the text.
    for (const auto& c : cases)
        EXPECT_EQ(Computed::RuleCondition(c.row, S(c.value), {}, c.chosen), S(c.expected)) << c.name;
}
