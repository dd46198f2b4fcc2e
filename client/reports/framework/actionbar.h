#pragma once
// The buttons of a report's action bar: which ones a report shows, in
// which order, how wide, and the handler each one calls (looked up by name
// in ReportActions). Plain data; the window places and wires them.
#include <QList>
#include <QString>

namespace ActionBar {

struct Button {
    QString caption; // with its accelerator, "明细帐(&D)"
    QString handler; // ReportActions name
    int width = 77;
};

// Every button of the bar is this high.
inline constexpr int kHeight = 22;

// The handler of the closing button.
inline const QString kCloseWindow = QStringLiteral("CloseWindow");
// Mode of the by-class browsing.
inline const QString kByClass = QStringLiteral("按类");

// The buttons of the report, left to right. mode is empty for the ordinary
// query or "按类" while the window browses by class, which drops the
// buttons that only make sense per goods row. A report of no row (the name
// compared exactly) gets no buttons at all.
QList<Button> ButtonsOf(const QString& report, const QString& mode);

// A button and where it stands on the bar.
struct Placed {
    Button button;
    int left = 0;
    int top = 0;
};
// The buttons laid out from (left, top), each starting at the right edge of
// the one before; no wrapping.
QList<Placed> Layout(const QString& report, const QString& mode, int top, int left);

} // namespace ActionBar
