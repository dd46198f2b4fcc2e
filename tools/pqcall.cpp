// pqcall: calls the application server from the command line.
//
//   pqcall HOST PORT METHOD [ARG...]          a method by name; prints its answer
//   pqcall HOST PORT --sql "SELECT ..."       prints the rows, tab separated,
//                                             under a line of column names
//   pqcall HOST PORT --exec "UPDATE ..."      prints the rows affected
//   --provider N (1-6, default 1) picks the data provider for --sql/--exec.
//   --user NAME and --password TEXT: the login (default 超级用户 without a
//   password). The server answers nothing but a few calls before a login;
//   for those (getzt, Isactive, …) pqcall does not log in unless told to.
//
// In rows a NULL prints as \N, a blob as x'hex'; tab, newline and backslash
// inside a value print as \t, \n and \\. Exit status: 0 done, 1 the server
// answered with an error or refused the login, 2 no link, 3 wrong usage.
#include "numtext.h"
#include "vaviravo.h"
#include "wire.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace {

QTextStream& Out()
{
    static QTextStream out(stdout);
    return out;
}

QTextStream& Err()
{
    static QTextStream err(stderr);
    return err;
}

int Usage()
{
    Err() << "用法：pqcall HOST PORT [--user 用户 --password 密码] METHOD [ARG...]\n"
             "      pqcall HOST PORT [--user 用户 --password 密码] [--provider N] --sql \"SELECT ...\"\n"
             "      pqcall HOST PORT [--user 用户 --password 密码] [--provider N] --exec \"UPDATE ...\"\n";
    Err().flush();
    return 3;
}

QString Cell(const QVariant& v)
{
    if (!v.isValid())
        return QStringLiteral("\\N");
    switch (v.metaType().id()) {
    case QMetaType::Double:
        return NumberText(v.toDouble());
    case QMetaType::QByteArray:
        return QStringLiteral("x'") + QString::fromLatin1(v.toByteArray().toHex()) + QLatin1Char('\'');
    default:
        break;
    }
    QString text = v.toString();
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 3)
        return Usage();
    const QString host = args.takeFirst();
    bool portOk = false;
    const uint port = args.takeFirst().toUInt(&portOk);
    if (!portOk || port == 0 || port > 65535)
        return Usage();

    int provider = 1;
    QString sql, statement, method;
    QString user = QStringLiteral("超级用户"), password;
    bool loginAsked = false;
    QStringList callArgs;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (method.isEmpty() && a == QLatin1String("--user") && !args.isEmpty()) {
            user = args.takeFirst();
            loginAsked = true;
        } else if (method.isEmpty() && a == QLatin1String("--password") && !args.isEmpty()) {
            password = args.takeFirst();
            loginAsked = true;
        } else if (method.isEmpty() && a == QLatin1String("--provider") && !args.isEmpty()) {
            bool ok = false;
            provider = args.takeFirst().toInt(&ok);
            if (!ok)
                return Usage();
        } else if (method.isEmpty() && a == QLatin1String("--sql") && !args.isEmpty()) {
            sql = args.takeFirst();
        } else if (method.isEmpty() && a == QLatin1String("--exec") && !args.isEmpty()) {
            statement = args.takeFirst();
        } else if (method.isEmpty() && sql.isEmpty() && statement.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            method = a;
        } else if (!method.isEmpty()) {
            callArgs.append(a);
        } else {
            return Usage();
        }
    }
    if (int(!method.isEmpty()) + int(!sql.isEmpty()) + int(!statement.isEmpty()) != 1)
        return Usage();
    if (!method.isEmpty()) {
        const Vaviravo::MethodInfo* info = Vaviravo::Find(method);
        if (!info) {
            Err() << "没有名为 " << method << " 的方法\n";
            return 3;
        }
        if (callArgs.size() != info->argCount()) {
            Err() << "方法 " << info->name << " 需要 " << info->argCount() << " 个参数（" << info->params.join(QStringLiteral(", "))
                  << "），给了 " << callArgs.size() << " 个\n";
            return 3;
        }
    }

    WireClient client;
    QString error;
    if (!client.connectTo(host, quint16(port), 5000, &error)) {
        Err() << "无法连接应用服务器 " << host << ":" << port << "：" << error << "\n";
        return 2;
    }
    try {
        if (loginAsked || method.isEmpty() || !Vaviravo::OpenBeforeLogin(method)) {
            const QString reply = client.call(QStringLiteral("login"), { user, password });
            if (reply != QLatin1String("true")) {
                Err() << "登录被拒绝：" << reply << "\n";
                return 1;
            }
        }
        if (!method.isEmpty()) {
            Out() << client.call(method, callArgs) << "\n";
        } else if (!statement.isEmpty()) {
            Out() << client.exec(provider, statement) << "\n";
        } else {
            const Wire::RowSet set = client.open(provider, sql);
            QStringList header;
            for (const Wire::Column& c : set.columns)
                header.append(c.name);
            Out() << header.join(QLatin1Char('\t')) << "\n";
            for (const QVariantList& row : set.rows) {
                QStringList cells;
                for (const QVariant& v : row)
                    cells.append(Cell(v));
                Out() << cells.join(QLatin1Char('\t')) << "\n";
            }
        }
    } catch (const ServerError& e) {
        Err() << "服务器报错：" << e.text() << "\n";
        return 1;
    } catch (const LinkError& e) {
        Err() << e.text() << "\n";
        return 2;
    }
    return 0;
}
