#pragma once
#include <QString>
#include <QStringList>

// Which reports the report window treats alike, by name: the computed ones,
// the matrices, the locally sorted sales rankings, the reports that read
// the cost right, and the per-report layout of the window.
namespace ReportNames {

// The nineteen reports a single select cannot give (BuildComputedReport).
bool IsComputed(const QString& report);
// The nine matrix reports (frames by model and colour, lenses by power).
bool IsMatrix(const QString& report);
// The eight lens matrices.
bool IsLensMatrix(const QString& report);
inline const QString kFrameMatrix = QStringLiteral("镜架库存查询");
// The nine sales reports sorted locally after the server's answer.
bool IsLocallySorted(const QString& report);
// Reports whose costs follow the right "查看成本及毛利权限".
bool ReadsCostRight(const QString& report);
// The category tree a report loads: "商品类别", "客商类别", "科目类别" or "".
QString ClassTreeKind(const QString& report);
// Reports whose edit conditions compare exactly (lens and frame reports).
bool ComparesExactly(const QString& report);
// How an edit condition of the wage reports matches: a year or month as a
// number (2013 and 1 are not 12013 or 10), a department by its whole name;
// None for the others, which match as their report says.
enum class WholeMatch { None, Number, Text };
WholeMatch WageCondition(const QString& report, const QString& column);
// The goods reports whose by-class runs narrow on goods.class.
bool IsGoodsByClass(const QString& report);

// ReportName less its last two characters, then the suffix.
QString Stem(const QString& report);
inline QString CustomReportName(const QString& report) { return Stem(report) + QStringLiteral("自定义查询"); }
inline QString ByClassReportName(const QString& report) { return Stem(report) + QStringLiteral("按类查询"); }

// The window's layout for a report, rows of the layout table applied in
// order.
struct Layout {
    bool customTabOff = false;
    bool commonTabOff = false;
    bool byClassOff = false;       // SpeedButton7
    bool customByClassOff = false; // SpeedButton12
    bool totalsOff = false;
    bool conditionsOff = false;
    bool run = false;
    bool runCustom = false;
    bool popupMenu = false;        // 往来客商查询's "隐藏客户"
    bool customTabActive = false;
};
// reportParam and oneTraderOnly decide the rows that depend on them.
Layout LayoutOf(const QString& report, const QString& reportParam, bool oneTraderOnly);

// Reports whose window caption carries the hint on printing a region.
bool ShowsRegionHint(const QString& report);
inline const QString kRegionHint = QStringLiteral("       【提示：打印时可按住鼠标左键选择一个区域进行打印。】");

} // namespace ReportNames
