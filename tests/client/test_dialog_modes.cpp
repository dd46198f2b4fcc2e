// Every mode of the input dialog that the client opens anywhere is known to
// the dialog from the start and builds a window with something to fill in.
// The modes are read from the client's sources: each place that opens the
// dialog (AskDialog, RunQueryDialog, a DialogMode set) names its mode as a
// text, or the table below says where the mode it passes comes from. The
// dialogs are then opened in a fresh process of this program that has
// opened no other window, so a mode that only another window registers is
// caught.
#include "clientfixture.h"
#include "onetestprocess.h"
#include "shell/Udialog.h"
#include "reports/framework/resultsort.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <map>

namespace {

const QString kClientDir = QStringLiteral(PQ_SOURCE_DIR "/client/");

// ---------------------------------------------------------------- the sources

struct Source {
    QString path; // below client/
    QString text;
};

const QList<Source>& Sources()
{
    static const QList<Source> sources = [] {
        QList<Source> all;
        QDirIterator it(kClientDir, { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                all.append({ path.mid(kClientDir.size()), QString::fromUtf8(f.readAll()) });
        }
        return all;
    }();
    return sources;
}

const QString& TextOf(const QString& path)
{
    static const QString none;
    for (const Source& s : Sources())
        if (s.path == path)
            return s.text;
    return none;
}

// The string literals of a piece of source, in order.
QStringList Literals(const QString& code)
{
    static const QRegularExpression literal(QStringLiteral(R"re(u?"((?:[^"\\]|\\.)*)")re"));
    QStringList out;
    for (auto it = literal.globalMatch(code); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

// A mode written as a text: a literal, or a choice between two.
bool IsModeText(const QString& expression)
{
    static const QRegularExpression text(QStringLiteral(
        R"re(^(?:[^"?]*\?\s*)?(?:QStringLiteral|S|U|QString::fromUtf8)\(u?"[^"]*"\)(?:\s*:\s*(?:QStringLiteral|S|U|QString::fromUtf8)\(u?"[^"]*"\))?$)re"));
    return text.match(expression.trimmed()).hasMatch();
}

// The text from from up to the first top-level character of stops.
QString TakeUntil(const QString& code, qsizetype from, const QString& stops)
{
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = from; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = true;
        else if (depth == 0 && stops.contains(c))
            return code.mid(from, i - from).simplified();
        else if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']'))
            --depth;
    }
    return code.mid(from).simplified();
}

// The argument index of each call of function in code.
QStringList Arguments(const QString& code, const QString& function, int index)
{
    QStringList out;
    const QRegularExpression call(QStringLiteral(R"(\b%1\()").arg(function));
    for (auto it = call.globalMatch(code); it.hasNext();) {
        qsizetype at = it.next().capturedEnd();
        for (int skip = 0; skip < index; ++skip)
            at += TakeUntil(code, at, QStringLiteral(",)")).size() + 1;
        out << TakeUntil(code, at, QStringLiteral(",)"));
    }
    return out;
}

// The modes of the arguments of a function that passes its argument on.
QStringList ForwardedModes(const QString& path, const QString& function, int index)
{
    QStringList modes;
    for (const QString& argument : Arguments(TextOf(path), function, index))
        if (IsModeText(argument))
            modes << Literals(argument);
    return modes;
}

// The texts a function returns.
QStringList ReturnedModes(const QString& path, const QString& function)
{
    const QString& code = TextOf(path);
    const qsizetype start = code.indexOf(QRegularExpression(QStringLiteral(R"(\nQString %1\()").arg(function)));
    const qsizetype end = code.indexOf(QStringLiteral("\n}\n"), start);
    QStringList modes;
    static const QRegularExpression returned(QStringLiteral(R"(return\s+([^;]*);)"));
    for (auto it = returned.globalMatch(code.mid(start, end - start)); it.hasNext();)
        modes << Literals(it.next().captured(1));
    return modes;
}

// The texts given to a name (a field or a constant) anywhere in path.
QStringList AssignedModes(const QString& path, const QString& name)
{
    QStringList modes;
    const QRegularExpression assigned(QStringLiteral(R"(\b%1\s*=(?!=)\s*([^;]*);)").arg(name));
    for (auto it = assigned.globalMatch(TextOf(path)); it.hasNext();)
        modes << Literals(it.next().captured(1));
    return modes;
}

// The mode each report's sort asks, from every report name the sort rules
// know.
QStringList SortModes()
{
    QStringList modes;
    for (const QString& report : Literals(TextOf(QStringLiteral("reports/framework/resultsort.cpp"))))
        for (const char* queryMode : { "常用一般查询", "自定义一般查询" })
            if (const auto plan = ResultSort::PlanOf(report, QString::fromUtf8(queryMode)))
                modes << plan->dialogMode;
    return modes;
}

// Where the places that pass a mode they did not write themselves get it:
// source file and argument -> the modes. No function: the place is an
// opener itself, whose callers are read.
const std::map<QString, std::function<QStringList()>>& ModeSources()
{
    static const std::map<QString, std::function<QStringList()>> sources {
        { QStringLiteral("shell/Udialog.cpp|mode"), nullptr },
        { QStringLiteral("pickers/pickerlinks.cpp|mode"), nullptr },
        { QStringLiteral("baseinfo/Ubaseinfo.cpp|info.queryMode"), [] { return AssignedModes(QStringLiteral("baseinfo/baselist.cpp"), QStringLiteral("queryMode")); } },
        { QStringLiteral("baseinfo/Ubaseinfo.cpp|mode"), [] { return ReturnedModes(QStringLiteral("baseinfo/baselist.cpp"), QStringLiteral("SortDialogMode")); } },
        { QStringLiteral("pickers/Uchoose.cpp|mode"), [] { return ReturnedModes(QStringLiteral("pickers/choosesql.cpp"), QStringLiteral("ChooseQueryDialogMode")); } },
        { QStringLiteral("browser/Ubegininfo_edit.cpp|mode"),
          [] {
              const QString path = QStringLiteral("browser/Ubegininfo_edit.cpp");
              QStringList modes = ForwardedModes(path, QStringLiteral("Ask"), 1);
              static const QRegularExpression spec(QStringLiteral(R"re(Spec \{ QStringLiteral\("([^"]+)"\))re"));
              for (auto it = spec.globalMatch(TextOf(path)); it.hasNext();)
                  modes << it.next().captured(1);
              return modes;
          } },
        { QStringLiteral("shell/Umain_login.cpp|fields.value(QStringLiteral(\"DialogMode\"))"),
          [] {
              QStringList modes;
              static const QRegularExpression field(QStringLiteral(R"re(\("DialogMode"\)\s*,\s*(?:S|QStringLiteral)\("([^"]+)"\))re"));
              for (const Source& s : Sources())
                  for (auto it = field.globalMatch(s.text); it.hasNext();)
                      modes << it.next().captured(1);
              return modes;
          } },
        { QStringLiteral("shell/Umain_commands.cpp|mode"), [] { return ForwardedModes(QStringLiteral("shell/Umain_commands.cpp"), QStringLiteral("CardCommand"), 1); } },
        { QStringLiteral("entry/Uwcheck_card.cpp|mode"), [] { return ForwardedModes(QStringLiteral("entry/Uwcheck_card.cpp"), QStringLiteral("MoveCard"), 1); } },
        { QStringLiteral("printing/Utmprintset.cpp|kItemNameMode"), [] { return AssignedModes(QStringLiteral("printing/Utmprintset.cpp"), QStringLiteral("kItemNameMode")); } },
        { QStringLiteral("printing/Uprintset.cpp|kItemNameMode"), [] { return AssignedModes(QStringLiteral("printing/Uprintset.cpp"), QStringLiteral("kItemNameMode")); } },
        { QStringLiteral("reports/actions/Uquery_history.cpp|mode"), [] { return ForwardedModes(QStringLiteral("reports/actions/Uquery_history.cpp"), QStringLiteral("Choose"), 0); } },
        { QStringLiteral("reports/actions/Uquery_terms.cpp|S(s.mode)"),
          [] {
              QStringList modes;
              static const QRegularExpression row(QStringLiteral(R"re(\n\s*\{\s*"\w+",\s*"([^"]+)")re"));
              for (auto it = row.globalMatch(TextOf(QStringLiteral("reports/actions/Uquery_terms.cpp"))); it.hasNext();)
                  modes << it.next().captured(1);
              return modes;
          } },
        { QStringLiteral("reports/framework/Uquery_sort.cpp|plan->dialogMode"), SortModes },
    };
    return sources;
}

struct Scan {
    QStringList modes;      // every mode, once, in the order found
    QStringList unresolved; // openers whose mode the scan cannot tell
    QStringList empty;      // sources that gave no mode
};

Scan ScanOpeners()
{
    Scan scan;
    auto add = [&scan](const QStringList& modes) {
        for (const QString& m : modes)
            if (!scan.modes.contains(m))
                scan.modes << m;
    };
    static const QRegularExpression opener(QStringLiteral(R"(\b(?:AskDialog\(|RunQueryDialog\(|DialogMode\s*=(?!=)))"));
    for (const Source& s : Sources()) {
        for (auto it = opener.globalMatch(s.text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const bool assigned = m.captured().endsWith(QLatin1Char('='));
            const QString mode = TakeUntil(s.text, m.capturedEnd(), assigned ? QStringLiteral(";") : QStringLiteral(",)"));
            if (mode.startsWith(QStringLiteral("const QString&")))
                continue; // the declaration or definition of an opener
            if (IsModeText(mode)) {
                add(Literals(mode));
                continue;
            }
            const QString key = s.path + QLatin1Char('|') + mode;
            const auto source = ModeSources().find(key);
            if (source == ModeSources().end()) {
                scan.unresolved << key;
                continue;
            }
            if (!source->second)
                continue;
            const QStringList modes = source->second();
            if (modes.isEmpty())
                scan.empty << key;
            add(modes);
        }
    }
    return scan;
}

// ---------------------------------------------------------------- the dialogs

// The input controls of a built dialog that a clerk can see.
int VisibleInputs(const TFdialog& d)
{
    int n = 0;
    for (QWidget* w : d.findChildren<QWidget*>())
        if (w->isVisible()
            && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)
                || qobject_cast<QPlainTextEdit*>(w)))
            ++n;
    return n;
}

class DialogModes : public ClientFixture { };

// The fresh process: the modes come in a file named by the environment,
// the server's port too.
void CheckInThisProcess(const QString& listFile, quint16 port, Tdata& module, Captured& captured)
{
    QFile list(listFile);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QStringList modes = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(modes.isEmpty());
    // Known before any window was opened, and so before any family could
    // have been registered by another window on its way.
    QStringList unknown;
    for (const QString& mode : modes)
        if (!DialogModeAvailable(mode))
            unknown << mode;
    EXPECT_TRUE(unknown.isEmpty()) << "modes the dialog does not know: " << unknown.join(QStringLiteral(", ")).toStdString();

    ASSERT_NO_FATAL_FAILURE(ConnectLoggedIn(module, port));
    for (const QString& mode : modes) {
        captured.shown.clear();
        TFdialog d;
        d.DialogMode = mode;
        d.Inputs = QStringList(8, QString());
        d.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(d.GroupBox1->isVisible()) << mode.toStdString();
        EXPECT_GT(VisibleInputs(d), 0) << mode.toStdString() << ": nothing to fill in";
        EXPECT_TRUE(captured.shown.isEmpty()) << mode.toStdString() << ": " << captured.shown.value(0).text.toStdString();
        d.Timer1.stop();
        d.hide();
    }
}

} // namespace

TEST_F(DialogModes, EveryModeTheClientOpensIsKnownAndBuildsInAFreshProcess)
{
    const QString listFile = qEnvironmentVariable("PQ_DIALOG_MODE_LIST");
    if (!listFile.isEmpty()) {
        CheckInThisProcess(listFile, quint16(qEnvironmentVariableIntValue("PQ_DIALOG_MODE_PORT")), *m_module, *m_captured);
        return;
    }

    const Scan scan = ScanOpeners();
    EXPECT_TRUE(scan.unresolved.isEmpty()) << "openers whose mode the scan cannot tell (name where it comes from in ModeSources): "
                                           << scan.unresolved.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(scan.empty.isEmpty()) << "mode sources that gave nothing: " << scan.empty.join(QStringLiteral("; ")).toStdString();
    // The scan finds the openers of every family, the batch entry's too.
    for (const char* mode : { "用户登录", "度数范围录入", "型号颜色范围录入", "镜片数量价格录入", "商品查询", "职员签到", "往来期限",
                              "打印项目名称", "商品销售排行", "期初应收应付款", "储值卡充值", "客户备注排序" })
        EXPECT_TRUE(scan.modes.contains(QString::fromUtf8(mode))) << mode;

    ServerProcess server;
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    QFile list(m_dir.filePath(QStringLiteral("modes.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(scan.modes.join(QLatin1Char('\n')).toUtf8());
    list.close();

    QProcess fresh;
    QProcessEnvironment env = OneTestEnvironment();
    env.insert(QStringLiteral("PQ_DIALOG_MODE_LIST"), list.fileName());
    env.insert(QStringLiteral("PQ_DIALOG_MODE_PORT"), QString::number(server.port));
    fresh.setProcessEnvironment(env);
    fresh.setProcessChannelMode(QProcess::MergedChannels);
    fresh.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--gtest_filter=DialogModes.EveryModeTheClientOpensIsKnownAndBuildsInAFreshProcess") });
    ASSERT_TRUE(fresh.waitForFinished(240000));
    const QString output = QString::fromUtf8(fresh.readAll());
    EXPECT_EQ(fresh.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(fresh.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}
