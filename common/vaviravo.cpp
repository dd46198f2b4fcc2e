/*
 * Holds a fixed table of the automation methods the client calls by name, each with its dispatch
 * id, argument names and out-parameter name, and turns it on first use into MethodInfo records
 * plus an index of names in any case. Methods gives the records in table order, which is not
 * dispid order; Find looks a name up in the index. OpenBeforeLogin checks its own short list of
 * names that a session may call before logging in. The table is built once, in a function-local
 * static, and lives until the program ends, so pointers that Find returns stay valid.
 */
#include "vaviravo.h"

#include <QHash>

namespace Vaviravo {

namespace {

struct Entry {
    int dispid;
    const char* name;
    // Names separated by commas without blanks, split as they stand; an empty string means no
    // arguments.
    const char* params; // comma separated
    // Empty for a method that answers nothing; MethodInfo::hasResult reads this.
    const char* result;
};

// Declaration order of the interface.
constexpr Entry kEntries[] = {
    { 1, "writeBaseinfo", "wname,dotype,key,data1,ifautonumber", "returnstring" },
    { 2, "writebegininfo", "wname,dotype,key,data1,pstring", "returnstring" },
    { 3, "writecheckinfo", "wname,dotype,key,data1,data2,ifautonumber,ifkhautonumber", "returnstring" },
    { 4, "shcheck", "djtype,key,dotype,pstring", "returnstring" },
    { 5, "makejhd_query", "pstring,cxname", "returnstring" },
    { 6, "makeskd_query", "pstring", "retunstring" },
    { 7, "makemb_query", "pstring", "returnstring" },
    { 8, "pypk_qdetail", "pstring", "returnstring" },
    { 9, "yjc", "pstring", "returnstring" },
    { 10, "njc", "", "returnstring" },
    { 11, "xtcj", "pstring", "returnstring" },
    { 12, "setparam", "pstring", "returnstring" },
    { 13, "xtpz", "pstring", "returnstring" },
    { 14, "writeuserinfo", "dotype,pstring", "returnstring" },
    { 15, "userright", "pstring1,pstring2,pstring3,pstring4", "returnstring" },
    { 16, "khclear", "", "returnstring" },
    { 17, "copygz", "pstring", "returnstring" },
    { 18, "zyqd", "pstring", "returnstring" },
    { 20, "makejhd_checkinfo", "pstring", "returnstring" },
    { 21, "drbeforedata", "pstring,backuptype", "returnstring" },
    { 22, "dckqdata", "pstring", "returnstring" },
    { 23, "dcalldata", "pstring", "returnstring" },
    { 24, "dralldata", "", "returnstring" },
    { 25, "fdtozb", "pstring", "returnstring" },
    { 26, "drfddata", "", "returnstring" },
    { 27, "makexsd_checkinfo", "pstring", "returnstring" },
    { 28, "makeywdj_checkinfo", "pstring", "resturnstring" },
    { 29, "makejhdd_main", "", "returnstring" },
    { 19, "backup", "", "returnstring" },
    { 31, "restore", "pstring", "returnstring" },
    { 30, "makedbd_query", "pstring,cxname", "returnstring" },
    { 33, "closedatabase", "", "" },
    { 34, "getzt", "", "returnstring" },
    { 35, "setzt", "ztname", "returnstring" },
    { 36, "Isactive", "", "" },
    { 301, "makexsdd_query", "pstring", "returnstring" },
    { 302, "makejhdd_query", "pstring", "returnstring" },
    { 37, "makefkd_query", "pstring", "retunstring" },
    { 38, "maketjd_query", "pstring", "returnstring" },
    { 39, "fyj", "", "returnstring" },
    { 40, "updatenewsid", "newsid", "" },
    { 41, "ifgetnews", "", "returnstring" },
    { 42, "errorcl", "", "returnstring" },
    { 43, "writeinfo", "wname,dotype,data1", "returnstring" },
    { 44, "copyqx", "sname,dname", "returnstring" },
    { 45, "xsddtojhdd_checkinfo", "pstring", "returnstring" },
    { 46, "cardinout", "data1", "returnstring" },
    { 47, "getnowtime", "", "returnstring" },
    { 48, "copydj", "djid,djtype", "resturnstring" },
    { 49, "makejhthd_query", "pstring,cxname", "returnstring" },
    // The login the server checks: a session may call little else before it.
    { 50, "login", "username,password", "returnstring" },
    { 51, "loginusers", "", "returnstring" },
    { 52, "changepassword", "oldpassword,newpassword", "returnstring" },
    { 53, "userpassword", "userid,username,password", "returnstring" },
    // The points reset of the listed customers, each reset recorded.
    { 54, "resetpoints", "pstring", "returnstring" },
    // A category tree saved with the records that keep its paths.
    { 55, "writeclasstree", "treekind,readtext,treetext,moves", "returnstring" },
    // The server's date and time of one reading: a sign-in's stamp.
    { 56, "getnowdatetime", "", "returnstring" },
    // A document saved and audited together: one call, one transaction.
    { 57, "writeshcheck", "wname,dotype,key,data1,data2,ifautonumber,ifkhautonumber,djtype,pstring", "returnstring" },
    // Head office: a branch taken in under the wrong store goes under its own.
    { 58, "fdgck", "fromstore,tostore,mode", "returnstring" },
};

struct Table {
    QList<MethodInfo> methods;
    // Keys are lower-cased names so that Find matches any case; if a name appeared twice, only the
    // last index would be kept.
    QHash<QString, qsizetype> byName; // lower-case name -> index
    Table()
    {
        for (const Entry& e : kEntries) {
            MethodInfo m;
            m.dispid = e.dispid;
            m.name = QString::fromLatin1(e.name);
            const QString params = QString::fromLatin1(e.params);
            // The guard is needed because splitting an empty text gives one empty piece, which
            // would count as an argument.
            if (!params.isEmpty())
                m.params = params.split(QLatin1Char(','));
            m.resultName = QString::fromLatin1(e.result);
            // The index is recorded before the append, so it equals the new record's position.
            byName.insert(m.name.toLower(), methods.size());
            methods.append(m);
        }
    }
};

const Table& TheTable()
{
    // Built on the first call and, under the C++ rules for local statics, only once even if
    // threads race to it; every later call shares it.
    static const Table table;
    return table;
}

} // namespace

const QList<MethodInfo>& Methods() { return TheTable().methods; }

const MethodInfo* Find(const QString& name)
{
    const Table& t = TheTable();
    const auto it = t.byName.constFind(name.toLower());
    // A pointer into the static list, valid for the program's life.
    return it == t.byName.constEnd() ? nullptr : &t.methods.at(*it);
}

bool OpenBeforeLogin(const QString& name)
{
    // Each of six names is compared in turn, ignoring case; this list is kept apart from the table
    // and is not looked up there.
    for (const char* open : { "login", "loginusers", "getzt", "setzt", "Isactive", "getnowtime" })
        if (name.compare(QLatin1String(open), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace Vaviravo
